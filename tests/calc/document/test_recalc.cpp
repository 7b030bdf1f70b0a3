/*
 * Drives calculation runs of a document against a scripted module and checks the order of its
 * calls, the field results and the errors left behind. A run calls the module's start, calculates
 * field 0 and then the queue, formats, tests, and ends with stop; the adapter logs each of these
 * calls. Scripts set by the tests act from inside a run through the call-back object: they write
 * results, post range commands, replace the queue, throw, or ask for another field first. Module,
 * queue and log are shared by all runs of a test, so the log is cleared between runs that are
 * compared.
 */
#include "calc/callback/polaformul.h"
#include "calc/document/recalc.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "core/files/fileutils.h"
#include "interfaces/errorobject.h"
#include "platform/runtime/exception.h"
#include "tests/calc/document/scriptedmodule.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;
using testsupport::TScriptedModule;

// The cast changes only the static type and takes no reference, so the result is good no longer
// than the argument.
interfaces::IPolaFormul* Slots(interfaces::IPolaFormulEx* Fields)
{
    return static_cast<interfaces::IPolaFormul*>(Fields);
}

// A document of amount fields bound to a scripted module; field 0 is built, the others
// are added by number.
class Recalc : public ::testing::Test
{
protected:
    // The document is declared after the module and so is released first. Scripts often capture
    // locals of a test by reference, so no run may be started once the test body has ended.
    IntfPtr<TScriptedModule> module{core::New<TScriptedModule>()};
    IntfPtr<TTecla3Fields> doc{core::New<TTecla3Fields>()};

    void SetUp() override
    {
        // Without this the adapter could not tell the passes apart and would log every test call
        // as "calc". Binding comes next, and only then is the call-back side with field 0 built.
        module->isTesting = [](interfaces::IPolaFormulEx* f) { return Slots(f)->GetCzyTest(); };
        doc->SetTecla3DLL(module.Get());
        doc->UpdatePolaFormul();
    }

    // The document's list keeps the field alive after the local pointer is gone; the raw pointer
    // is good until the field is removed.
    calc::TKwotaField* Amount(uint16_t Nr)
    {
        IntfPtr<calc::TKwotaField> f(core::New<calc::TKwotaField>(doc.Get()));
        f->SetnrPola(Nr);
        f->SetDec(2);
        doc->AddField(f.Get());
        return f.Get();
    }

    void Amounts(std::initializer_list<uint16_t> Numbers)
    {
        for (const uint16_t nr : Numbers)
            Amount(nr);
    }

    calc::TPolaFormul_implement& CallBack() { return *doc->PolaFormul(); }

    // Only the calculation calls, in order.
    QStringList Calculated() const
    {
        // Lines of the testing pass start with "test" and are left out. The prefix has five
        // characters, so "calc 12" gives "12".
        QStringList calc;
        for (const QString& line : module->log)
            if (line.startsWith(u"calc "))
                calc << line.mid(5);
        return calc;
    }

    // With all four switches off, a run does all three passes. Without a sender no field counts as
    // the changed one.
    void Run(calc::TTecla3Field* Sender = nullptr) { doc->Calculate(Sender, false, false, false, false); }
};

// --- The three passes ----------------------------------------------------------------

TEST_F(Recalc, ARunCalculatesFormatsAndTestsTheQueueBetweenStartAndStop)
{
    Amounts({5, 7});
    // The 0 in the middle adds nothing: field 0 is calculated and formatted once, ahead of the
    // queue, and the entry is passed over.
    module->queue = {5, 0, 7};
    Run();
    EXPECT_EQ(module->log,
              (QStringList{u"start"_qs, u"calc 0"_qs, u"calc 5"_qs, u"calc 7"_qs, u"format 0"_qs, u"format 5"_qs,
                           u"format 7"_qs, u"test 5"_qs, u"test 7"_qs, u"stop"_qs}));
    EXPECT_FALSE(doc->TrwajaObliczenia());
    EXPECT_EQ(doc->GetTrwajaObliczeniaCount(), 0);
    EXPECT_EQ(doc->CalculateLevel(), 0);
}

TEST_F(Recalc, FormatOnlyAndTestOnlyLeaveOutTheirPasses)
{
    Amounts({5, 7});
    module->queue = {5, 7};
    // The fourth argument leaves out the calculation, while formatting and testing still follow.
    doc->Calculate(nullptr, false, false, true, false);
    EXPECT_EQ(module->log,
              (QStringList{u"start"_qs, u"format 0"_qs, u"format 5"_qs, u"format 7"_qs, u"test 5"_qs, u"test 7"_qs,
                           u"stop"_qs}));
    module->log.clear();
    // The second argument leaves only the testing pass. Here field 0 is tested too, unlike in a
    // full run, where testing covers just the queue.
    doc->Calculate(nullptr, true, false, false, false);
    EXPECT_EQ(module->log, (QStringList{u"start"_qs, u"test 0"_qs, u"test 5"_qs, u"test 7"_qs, u"stop"_qs}));
}

TEST_F(Recalc, ResultsReachTheFieldsAndTheFirstRunEndsTheCreationState)
{
    calc::TKwotaField* a = Amount(1);
    calc::TKwotaField* sum = Amount(2);
    module->queue = {2};
    module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 2)
            Slots(f)->SetWynikKwota(Slots(f)->GetKwota(1) * 2);
        return true;
    };
    doc->SetTrwaWpisywanieDanych(true);
    ASSERT_TRUE(doc->HasState(calc::document::fs_TworzenieFormularza));
    // The script doubles field 1 into field 2: 21.5 * 2 = 43.0. The values have exact binary
    // forms, so they can be compared for equality.
    a->SetAsKwota(21.5L);
    Run(a);
    EXPECT_EQ(double(sum->GetAsKwota()), 43.0);
    EXPECT_TRUE(sum->GetWynikowe());
    EXPECT_FALSE(doc->HasState(calc::document::fs_TworzenieFormularza));
    EXPECT_TRUE(doc->HasState(calc::document::fs_WpisywanieDanych));
}

TEST_F(Recalc, TheSendersNumberIsTheChangedFieldAndCanStartTheQueueWalk)
{
    Amounts({5, 10, 11, 12});
    module->queue = {5, 10, 11, 12};
    std::map<uint16_t, uint16_t> changed;
    module->calculate = [&](uint16_t nr, uint16_t ch, interfaces::IPolaFormulEx* f, uint16_t&) {
        // The testing pass calls the same script, so it is kept out of the record.
        if (!Slots(f)->GetCzyTest())
            changed[nr] = ch;
        return true;
    };
    calc::TTecla3Field* sender = CallBack().FieldByNrPola(11, 0, false);
    Run(sender);
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"5"_qs, u"10"_qs, u"11"_qs, u"12"_qs}));
    EXPECT_EQ(changed[5], 11);

    module->log.clear();
    // The walk now begins at the sender's place in the queue, so 5 and 10 are skipped and 11 and
    // 12 remain; field 0 is still calculated first.
    doc->ObliczeniaOdPolaNadawcy = true;
    Run(sender);
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"11"_qs, u"12"_qs}));
    // A sender the queue does not hold: field 0 alone.
    module->log.clear();
    // The switch set above is still on. Field 99 joins the document but not the queue, so there is
    // no place to start from.
    Run(Amount(99));
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs}));
}

TEST_F(Recalc, ChangingASingleSwitchSendsItsGroup)
{
    // The group and its single switch share number 8, and only the group is added to the document.
    // A run sent by the switch has to go on with the group as its sender.
    IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
    group->SetnrPola(8);
    IntfPtr<calc::TPrzelacznikField> box(core::New<calc::TPrzelacznikField>(doc.Get()));
    box->SetnrPola(8);
    group->AddBit(box.Get());
    doc->AddField(group.Get());
    Amounts({9});
    module->queue = {9};
    uint16_t changed = 0;
    module->calculate = [&](uint16_t nr, uint16_t ch, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 9 && !Slots(f)->GetCzyTest())
            changed = ch;
        return true;
    };
    calc::TTecla3Field* sender = nullptr;
    box->SetInputText(u"1"_qs);
    // The sender is cleared when the run ends, so it has to be picked up during the run; the
    // format call is a convenient moment.
    module->format = [&](uint16_t, interfaces::IPolaFormulEx*) { sender = CallBack().FpoleNadawca; };
    Run(box.Get());
    EXPECT_EQ(changed, 8);
    EXPECT_EQ(sender, group.Get());
    EXPECT_EQ(CallBack().FpoleNadawca, nullptr) << "no sender after the run";
}

TEST_F(Recalc, ASecondRunWhileOneIsInProgressIsIgnored)
{
    Amounts({5});
    module->queue = {5};
    int inner = 0;
    // The counter lets the script start an inner run just once, so the test ends even if that run
    // were not ignored. An inner run that took place would log a second "start".
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx*, uint16_t&) {
        if (nr == 5 && inner++ == 0)
            doc->Calculate(nullptr, false, false, false, false);
        return true;
    };
    Run();
    EXPECT_EQ(module->log.count(u"start"_qs), 1);
}

// --- Commands --------------------------------------------------------------------------

TEST_F(Recalc, ARangeCommandCalculatesItsFieldsRightAfterThePostingField)
{
    Amounts({5, 10, 11, 12, 13});
    module->queue = {5, 10, 11, 12, 13};
    module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        // Posted only while calculating, since the testing pass runs the same script.
        if (nr == 5 && !Slots(f)->GetCzyTest())
            Slots(f)->ObliczajPola(10, 12);
        return true;
    };
    Run();
    // The command puts 10, 11 and 12 directly after field 5. The queue then goes on where it was,
    // so the three are calculated again before 13.
    EXPECT_EQ(Calculated(),
              (QStringList{u"0"_qs, u"5"_qs, u"10"_qs, u"11"_qs, u"12"_qs, u"10"_qs, u"11"_qs, u"12"_qs, u"13"_qs}));
}

TEST_F(Recalc, ConsecutiveRangeCommandsCalculateEachFieldOnceInQueueOrder)
{
    Amounts({5, 10, 11, 12, 13});
    // The queue runs from high to low, so the ranges are read by position and not by size: 12 to
    // 10 means 12, 11, 10.
    module->queue = {5, 13, 12, 11, 10};
    module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 0) {
            Slots(f)->ObliczajPola(12, 10); // 12, 11, 10
            Slots(f)->ObliczajPola(13, 11); // 13, 12, 11
            Slots(f)->ObliczajPola(99, 5); // not in the queue: nothing
        }
        return true;
    };
    module->queue = {5, 13, 12, 11, 10};
    doc->Calculate(nullptr, false, false, false, false);
    const QStringList calc = Calculated();
    ASSERT_GE(calc.size(), 5);
    // The two ranges overlap in 12 and 11. Joined and put in queue order they give 13, 12, 11, 10,
    // each once, all before the queue's first entry, because they were posted at field 0. Only
    // these first five calls are compared; the queue's own walk follows them.
    EXPECT_EQ(calc.mid(0, 5), (QStringList{u"0"_qs, u"13"_qs, u"12"_qs, u"11"_qs, u"10"_qs}));
}

TEST_F(Recalc, ANewQueueServesTheRestOfThePassWhichThenGetsItsOwnBack)
{
    Amounts({5, 6});
    module->queue = {5};
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 5 && !Slots(f)->GetCzyTest()) {
            // The new queue has to be in place before the document is told of the change. Field 6
            // is then reached in the same pass, while 5, already done, is not repeated.
            module->queue = {5, 6};
            static_cast<interfaces::IPolaFormulEx*>(f)->ZmianaKolObliczen();
        }
        return true;
    };
    Run();
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"5"_qs, u"6"_qs}));
    // The calculation pass puts back the queue it began with once it is over, although the module
    // by now answers with 5 and 6.
    EXPECT_EQ(CallBack().Kolejki().FKolejkaObliczen, (std::vector<uint16_t>{5}));
    // Taken again while testing, the new queue stays.
    module->log.clear();
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 5 && Slots(f)->GetCzyTest())
            static_cast<interfaces::IPolaFormulEx*>(f)->ZmianaKolObliczen();
        return true;
    };
    Run();
    // The change was announced during the testing pass this time, and nothing puts the former
    // queue back afterwards.
    EXPECT_EQ(CallBack().Kolejki().FKolejkaObliczen, (std::vector<uint16_t>{5, 6}));
}

TEST_F(Recalc, CommandsPostedWhileTheModuleIsLockedAreDropped)
{
    Amounts({5, 6});
    module->queue = {5, 6};
    // The command is posted at field 0 in both runs. Only the module's command lock decides
    // whether the extra calculation of 6 takes place.
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (nr == 0)
            Slots(f)->ObliczajPola(6, 6);
        return true;
    };
    // A forced run locks commands during field 0.
    doc->Calculate(nullptr, false, false, false, false, true, false);
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"5"_qs, u"6"_qs}));
    EXPECT_FALSE(module->commandLock);
    module->log.clear();
    // An ordinary run does not lock, so the same command gives 6 right after field 0 and once more
    // in its own place in the queue.
    Run();
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"6"_qs, u"5"_qs, u"6"_qs}));
}

// --- The movement order after a run ------------------------------------------------------

// The movement indexes of the fields by number, in the order the numbers are given.
std::vector<int32_t> MovementIndexes(TTecla3Fields& Doc, std::initializer_list<uint16_t> Numbers)
{
    // A number without a field gives -1, so a missing field shows up as a difference in the
    // comparison instead of a null access.
    std::vector<int32_t> indexes;
    for (const uint16_t nr : Numbers) {
        calc::TTecla3Field* f = Doc.PolaFormul()->FieldByNrPola(nr, 0, false);
        indexes.push_back(f ? f->GetKolPorIndex() : -1);
    }
    return indexes;
}

TEST_F(Recalc, TheMovementOrderIsSetAgainWhenTheTabQueueOrTheFieldListChanges)
{
    Amounts({1, 2, 3});
    module->queue = {1, 2, 3};
    module->tabs = {3, 1, 2};
    Run();
    // Indexes count from 1. The numbers are passed in the expected tab order, so a correct result
    // reads 1, 2, 3 whatever the queue is.
    EXPECT_EQ(MovementIndexes(*doc, {3, 1, 2}), (std::vector<int32_t>{1, 2, 3}));

    // A run that changes neither leaves the order as it is: the tab queue is not asked.
    const int asked = module->tabsAsked;
    // The tab queue is changed without telling the document. A run that asked for it anyway would
    // be noticed twice, by the counter and by the new order.
    module->tabs = {2, 3, 1};
    Run();
    EXPECT_EQ(module->tabsAsked, asked);
    EXPECT_EQ(MovementIndexes(*doc, {3, 1, 2}), (std::vector<int32_t>{1, 2, 3}));
    doc->Calculate(nullptr, false, true, false, false);
    EXPECT_EQ(module->tabsAsked, asked) << "a test run neither";

    // The module says its tab queue changed: the order follows the new queue.
    module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        // The announcement is made in the calculation pass. Afterwards the order must follow the
        // queue left in place above, 2, 3, 1.
        if (nr == 2 && !Slots(f)->GetCzyTest())
            Slots(f)->ZmianaKolPoruszania();
        return true;
    };
    Run();
    EXPECT_GT(module->tabsAsked, asked);
    EXPECT_EQ(MovementIndexes(*doc, {2, 3, 1}), (std::vector<int32_t>{1, 2, 3}));

    // A field joins the list: the order is set again at the end of the run.
    module->calculate = nullptr;
    // No script announces anything now, so the new field alone has to cause the reordering. The
    // tab queue already names 4 before the field exists.
    module->tabs = {4, 1, 2, 3};
    Amount(4);
    Run();
    EXPECT_EQ(MovementIndexes(*doc, {4, 1, 2, 3}), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(doc->PolaFormul()->FieldByNrPola(4, 0, false)->GetTabStop());

    // A field leaves it: likewise.
    doc->RemoveField(doc->PolaFormul()->FieldByNrPola(1, 0, false));
    // The removed number is gone from the tab queue too, so the remaining three are numbered from
    // 1 without a gap.
    module->tabs = {3, 4, 2};
    Run();
    EXPECT_EQ(MovementIndexes(*doc, {3, 4, 2}), (std::vector<int32_t>{1, 2, 3}));
}

// --- Temporary fields ------------------------------------------------------------------

TEST_F(Recalc, ANumberWithoutAFieldIsCalculatedWithATemporaryTextField)
{
    // Neither number has a field in the document. While the module calculates one of them JestPole
    // still answers true, because a text field is made for the occasion; writing a result, as 41
    // does, is what keeps it.
    module->queue = {40, 41};
    std::map<uint16_t, bool> hadField;
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        hadField[nr] = Slots(f)->JestPole(nr);
        if (nr == 41)
            Slots(f)->SetWynikTekst(u"wynik");
        return true;
    };
    Run();
    EXPECT_TRUE(hadField[40]);
    EXPECT_EQ(CallBack().FieldByNrPola(40, 0, false), nullptr) << "nothing written: gone after the run";
    calc::TTecla3Field* kept = CallBack().FieldByNrPola(41, 0, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetAsTekst(), u"wynik"_qs);
}

// --- Failures --------------------------------------------------------------------------

TEST_F(Recalc, AnExceptionOfTheModuleBecomesAnOutsideErrorAndTheDocumentStaysUsable)
{
    Amounts({5});
    module->queue = {5};
    bool fail = true;
    QString folderDuringRun;
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx*, uint16_t&) {
        // A run switches to the program's folder and goes back afterwards. The test first moves to
        // a folder of its own, so that both the switch and the return can be seen.
        folderDuringRun = QDir::currentPath();
        if (nr == 5 && fail)
            throw platform::Exception(u"dzielenie przez zero"_qs);
        return true;
    };
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Run();
    // Both sides are made canonical because links and a trailing slash could make equal folders
    // differ as text.
    EXPECT_EQ(QDir(folderDuringRun).canonicalPath(), QDir(core::GetAppDir()).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    QDir::setCurrent(before);

    // A module error and an outside error, both of the highest range.
    ASSERT_EQ(doc->ErrorCount(), 2);
    EXPECT_EQ(doc->GetErrors(0)->Text(), u"Wystąpił błąd: \"dzielenie przez zero\" !"_qs);
    EXPECT_EQ(doc->GetErrors(1)->Text(), u"Wystąpił błąd: \"dzielenie przez zero\" !"_qs);
    EXPECT_EQ(doc->GetErrors(1)->Range(), interfaces::er_High);
    EXPECT_EQ(doc->ErrorRange(), interfaces::er_High);
    EXPECT_EQ(module->log.last(), u"stop"_qs);
    EXPECT_FALSE(doc->TrwajaObliczenia());
    // The field that threw must not stay the current one, or later errors would be put down to it.
    EXPECT_EQ(CallBack().obliczanePole.Get(), nullptr);

    // The script holds this flag by reference, so clearing it is enough to let the same script
    // succeed in the next run.
    fail = false;
    module->log.clear();
    Run();
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"5"_qs}));
}

TEST_F(Recalc, StopIsCalledOnceStartWasEvenWhenTheRunFailsBeforeThePasses)
{
    Amounts({5});
    // The adapter logs "start" before it calls this, so the log shows that the call was made
    // although it threw. No field is calculated, yet stop still follows.
    module->onStart = [] { throw platform::Exception(u"start"_qs); };
    Run();
    EXPECT_EQ(module->log, (QStringList{u"start"_qs, u"stop"_qs}));
    EXPECT_EQ(doc->GetErrors(0)->Text(), u"Wystąpił błąd: \"start\" !"_qs);
    EXPECT_EQ(doc->CalculateLevel(), 0);

    // A failing stop is logged; it neither escapes nor hides the run's own result.
    module->onStart = nullptr;
    // A standard exception instead of the platform's own, so the handling of stop must not depend
    // on one exception type.
    module->onStop = [] { throw std::runtime_error("stop"); };
    module->queue = {5};
    module->log.clear();
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"5"_qs}));
    EXPECT_EQ(doc->ErrorCount(), 1) << "the stop's failure is no outside error";
}

TEST_F(Recalc, NoFieldStaysTheOneBeingCalculatedAfterARun)
{
    Amounts({5});
    module->queue = {5, 40};
    calc::TTecla3Field* during = nullptr;
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx*, uint16_t&) {
        // The pointer is only compared with null after the run, since the temporary field may no
        // longer exist by then.
        if (nr == 40)
            during = CallBack().obliczanePole.Get();
        return true;
    };
    Run();
    EXPECT_NE(during, nullptr) << "the temporary field was the one being calculated";
    EXPECT_EQ(CallBack().obliczanePole.Get(), nullptr);
    EXPECT_EQ(CallBack().FObliczanePoleTempNrPola, 0);
    // A module error reported after the run goes to no field of the run.
    CallBack().DodajBlad(calc::rb_blad1, u"po obliczeniach"_qs);
    ASSERT_EQ(CallBack().ErrCount(), 1);
    // Number 0 means that no field of the queue, in particular not 40, is blamed for an error
    // reported after the run.
    EXPECT_EQ(CallBack().GetTRListaBledow(0).nrPola, 0);
}

// --- Answers "calculate another field first" -------------------------------------------

TEST_F(Recalc, AnotherFieldFirstIsCalculatedThenTheFieldAgain)
{
    Amounts({10, 20, 21});
    // Only 10 is in the queue, so 20 and 21 can be calculated solely because 10 asks for them.
    module->queue = {10};
    std::map<uint16_t, int> calls;
    module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t& first) {
        if (Slots(f)->GetCzyTest())
            return true;
        ++calls[nr];
        // 10 needs 20, then 21, one at a time.
        if (nr == 10 && calls[10] <= 2) {
            // On its first call 10 asks for 20, on the second for 21, and the third call succeeds.
            // That gives 0, 10, 20, 10, 21, 10, with a fresh attempt after every field it waited
            // for.
            first = calls[10] == 1 ? 20 : 21;
            return false;
        }
        return true;
    };
    Run();
    EXPECT_EQ(Calculated(), (QStringList{u"0"_qs, u"10"_qs, u"20"_qs, u"10"_qs, u"21"_qs, u"10"_qs}));
    EXPECT_EQ(CallBack().ErrCount(), 0);
}

TEST_F(Recalc, AModuleAnsweringInACycleStopsTheBranchWithAnErrorNamingTheField)
{
    const struct
    {
        const char* name;
        std::map<uint16_t, uint16_t> first; // answers "calculate this first"
        // The field whose request is refused, not the one that began the cycle. With 10, 20 and 30
        // in a ring, 30 asks for 10, which is still waiting, so the error belongs to 30.
        uint16_t erring;
    } cases[] = {
        {"two fields waiting for each other", {{10, 20}, {20, 10}}, 20},
        {"a field waiting for itself", {{10, 10}}, 10},
        {"three in a ring", {{10, 20}, {20, 30}, {30, 10}}, 30},
        // 20 is calculated for 10, and 10 asks for it again and again.
        {"the same field asked for again", {{10, 20}}, 10},
    };
    for (const auto& c : cases) {
        FZ_ROW(c.name);
        // A new document for each row keeps errors of earlier rows out of the search. The module
        // is shared, so its queue, log and script are set again below.
        IntfPtr<TTecla3Fields> d(core::New<TTecla3Fields>());
        d->SetTecla3DLL(module.Get());
        d->UpdatePolaFormul();
        module->queue = {10};
        module->log.clear();
        // Captures the row by reference and is good for this row only; the next one puts in its
        // own script before it runs.
        module->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t& first) {
            const auto it = c.first.find(nr);
            if (it == c.first.end() || Slots(f)->GetCzyTest())
                return true;
            first = it->second;
            return false;
        };
        d->Calculate(nullptr, false, false, false, false);
        calc::TPolaFormul_implement& pf = *d->PolaFormul();
        bool named = false;
        for (int i = 0; i < pf.ErrCount(); ++i) {
            // Other errors may stand in the list, so it is searched. The space after the number
            // keeps "Pole 10 " from matching a longer number such as 100.
            const calc::TRListaBledowPF e = pf.GetTRListaBledow(i);
            if (e.nrPola == c.erring && e.ranga == calc::rb_BladSysHigh
                && e.tresc.contains(QStringLiteral("Pole %1 ").arg(c.erring)))
                named = true;
        }
        EXPECT_TRUE(named);
        EXPECT_LT(module->log.size(), 40) << "the cycle was followed only a few steps";
        EXPECT_EQ(module->log.last(), u"stop"_qs);
    }
}

TEST_F(Recalc, TestingFollowsTheSameAnswersWithTheSameGuard)
{
    Amounts({10, 20});
    module->queue = {10};
    module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t& first) {
        // The calculation pass succeeds, so the requests and their refusals arise in the testing
        // pass alone.
        if (!Slots(f)->GetCzyTest())
            return true;
        first = nr == 10 ? 20 : 10;
        return false;
    };
    Run();
    // 20 waits for 10, which waits for 20: refused; 10 asking for 20 again: refused.
    EXPECT_EQ(module->log.filter(u"test"_qs), (QStringList{u"test 10"_qs, u"test 20"_qs, u"test 10"_qs}));
    EXPECT_EQ(CallBack().FieldByNrPola(20, 0, false)->ErrorCount(), 1);
    EXPECT_EQ(CallBack().FieldByNrPola(10, 0, false)->ErrorCount(), 1);
}

// A text a field could not take is that field's error even when the module calculates
// nothing there: a date that does not exist and letters in an amount, both outside the
// queue, are reported by the run and gone once corrected; the module is not asked
// about them.
TEST_F(Recalc, AFieldOutsideTheQueueReportsTheTextItCouldNotTake)
{
    Amounts({5});
    calc::TKwotaField* amount = Amount(6);
    IntfPtr<calc::TDataField> date(core::New<calc::TDataField>(doc.Get()));
    date->SetnrPola(8);
    date->SetFormatDaty(u"dd-mm-yyyy"_qs);
    date->SetSeparatorDaty(u'-');
    doc->AddField(date.Get());
    // Only field 5 is known to the module's queue; the date and the second amount can get their
    // errors from the run itself and from nowhere else.
    module->queue = {5};

    date->SetInputText(u"31-02-1985"_qs);
    amount->SetInputText(u"dwa"_qs);
    // The refused text is kept beside the value, which is how the run can still quote it.
    ASSERT_EQ(date->GetInvalidTextValue(), u"31-02-1985");
    Run(date.Get());
    ASSERT_EQ(date->ErrorCount(), 1);
    EXPECT_EQ(date->GetErrs(0).tx, u"Tekstu \"31-02-1985\" nie można przetłumaczyć na datę."_qs);
    EXPECT_GE(date->ErrorRange(), interfaces::er_Low);
    EXPECT_EQ(amount->ErrorCount(), 1);
    EXPECT_EQ(CallBack().FieldByNrPola(5, 0, false)->ErrorCount(), 0);
    // Looks for " 8" at the end of any kind of log line, so it covers calculating, formatting and
    // testing of the date field.
    EXPECT_TRUE(module->log.filter(u" 8"_qs).isEmpty()) << module->log.join(u' ').toStdString();

    // The same run again reports it once more, not twice.
    Run(date.Get());
    EXPECT_EQ(date->ErrorCount(), 1);

    // Accepted although the field is set to day first and a hyphen: the year comes first here and
    // the parts are separated by "~".
    date->SetInputText(u"1985~02~28"_qs);
    amount->SetInputText(u"2"_qs);
    Run(date.Get());
    EXPECT_EQ(date->ErrorCount(), 0);
    EXPECT_EQ(amount->ErrorCount(), 0);
    EXPECT_EQ(date->ErrorRange(), interfaces::er_none);
}

// --- Helpers ---------------------------------------------------------------------------

TEST(RecalcInProgress, AsksAreRefusedForCyclesAndRepeats)
{
    // Ask takes the field that asks and the field it wants first. It answers false when the wanted
    // field is the asker itself or already waits, or when the asker wanted it before.
    calc::document::TFieldsInProgress p;
    bool entered = false;
    EXPECT_FALSE(p.Ask(10, 10, entered));
    ASSERT_TRUE(p.Ask(10, 20, entered));
    EXPECT_TRUE(entered);
    EXPECT_FALSE(p.Ask(20, 10, entered)) << "10 waits for 20";
    ASSERT_TRUE(p.Ask(20, 30, entered));
    EXPECT_TRUE(entered);
    // Takes the latest waiting field, 20, off again. Each Ask that reported entered as true needs
    // one such call.
    p.Done();
    // Asked again by 10, once 20 was done: refused; another field is fine.
    EXPECT_FALSE(p.Ask(10, 20, entered));
    // 10 still waits from its first request, so nothing is added and entered is false. One Done is
    // therefore enough to empty the record, two in all for the two entries.
    EXPECT_TRUE(p.Ask(10, 21, entered));
    EXPECT_FALSE(entered) << "10 was waiting already";
    p.Done();
    EXPECT_TRUE(p.Empty());
}

TEST(RecalcText, TheOutsideErrorQuotesTheMessage)
{
    // The message stands in quotation marks, followed by a space and an exclamation mark, the same
    // form the failure tests expect.
    EXPECT_EQ(calc::document::CalculationErrorText(u"x"_qs), u"Wystąpił błąd: \"x\" !"_qs);
}

} // namespace
