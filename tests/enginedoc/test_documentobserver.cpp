// The engine document telling its observers what changed: the sample return of the
// form-showing tool in an engine document of the sample module PDR-1, watched while it
// is recalculated, loaded and saved.
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "interfaces/documentobserver.h"
#include "samples/forms/pdr1.h"
#include "tests/enginedoc/builtdocument.h"
#include "tests/enginedoc/samplereturnfixture.h"
#include "tests/support/logcapture.h"

#ifdef FZ_SHOWFORM_EXAMPLE
#include "samples/showform/exampledocument.h"

#include <QDir>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace observertest {

using namespace pdr1;
using calc::document::TTecla3Fields;
using interfaces::TDocumentChange;
using platform::IntfPtr;

// Keeps what it is told; Then runs on each notice after it is kept.
class TRecorder final : public interfaces::IDocumentObserver
{
public:
    // The notice is stored before Then runs, so a Then that throws, leaves or recalculates still
    // finds it counted, and nested notices are stored in the order they began.
    void DocumentChanged(interfaces::IFormularzeZUV_Doc& Document, const TDocumentChange& Change) override
    {
        documents.push_back(&Document);
        changes.push_back(Change);
        if (Then)
            Then(Change);
    }
    // Addresses only, with no reference taken: fit for comparing, not for use once the document
    // may be gone.
    std::vector<interfaces::IFormularzeZUV_Doc*> documents;
    std::vector<TDocumentChange> changes;
    // Left empty, a notice is only recorded. Tests set it to act from inside a notice.
    std::function<void(const TDocumentChange&)> Then;
};

QString Symbol(uint16_t nr)
{
    return QString::number(nr);
}

// Works on its own copy and keeps duplicates, so a field named twice in a notice still makes a
// comparison fail.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Adds the observable side of the sample document to the base fixture. A recorder lives on a
// test's stack while the document usually lives until TearDown, so each test takes its recorders
// out before it ends.
class DocumentObserver : public testsupport::SampleReturnFixture
{
protected:
    void SetUp() override
    {
        SampleReturnFixture::SetUp();
        // A failed assertion in the base only leaves the base's SetUp; without this check the
        // lines below would go on with a document that may not be there.
        if (HasFatalFailure())
            return;
        observable = interfaces::ObservableDocument(doc.Get());
        ASSERT_TRUE(observable);
    }
    void TearDown() override
    {
        // Lets go of this reference before the base takes its own things down. Resetting an
        // already empty pointer does nothing, which the test that drops the document itself relies
        // on.
        observable.Reset();
        SampleReturnFixture::TearDown();
    }

    // Types into row 1, the second line, of the table's column 0. The typing includes a
    // recalculation, so one call means one notice for an attached observer.
    void ChangeSecondIncome(long double amount)
    {
        ASSERT_TRUE(showform::TypeInto(*doc, Symbol(TableField(1, 0)), showform::AmountText(*doc, amount)));
    }

    IntfPtr<interfaces::IDocumentObservable> observable;
};

// Compares the fields named in the notice with those whose texts really differ before and after
// the run.
TEST_F(DocumentObserver, ARunIsToldOnceWithTheFieldsItChanged)
{
    TRecorder recorder;
    observable->AddObserver(&recorder);
    // Taken before the typing. The lookup with at() below throws on a symbol that is new after the
    // run, so the comparison counts on an unchanged field list.
    const std::map<QString, QString> before = Texts();
    ChangeSecondIncome(13800);
    const std::map<QString, QString> after = Texts();
    QStringList changedValues;
    for (const auto& [symbol, text] : after)
        if (before.at(symbol) != text)
            changedValues << symbol;

    ASSERT_EQ(recorder.changes.size(), 1u);
    const TDocumentChange& change = recorder.changes[0];
    EXPECT_EQ(change.Kind, interfaces::dek_Calculated);
    // The cast gives the address of the interface part, which is what the recorder stored.
    EXPECT_EQ(recorder.documents[0], static_cast<interfaces::IFormularzeZUV_Doc*>(doc.Get()));
    // The typed field and what depends on it: the line's income, the column sums, the
    // base, the tax, its rate, the tax due, the amount to pay and the 1.5%.
    EXPECT_EQ(Sorted(change.Fields), Sorted(changedValues));
    // A fixed count, so that two equally empty lists cannot pass for a match.
    EXPECT_EQ(change.Fields.size(), 10);
    EXPECT_TRUE(change.Fields.contains(Symbol(TableField(1, 0))));
    EXPECT_TRUE(change.Fields.contains(Symbol(fDoZaplaty)));
    EXPECT_FALSE(change.FieldListChanged);
    EXPECT_FALSE(change.ErrorsChanged);
    // The typing of the example had marked the document already.
    EXPECT_FALSE(change.ModifiedChanged);
    EXPECT_TRUE(change.Modified);
    observable->RemoveObserver(&recorder);
}

TEST_F(DocumentObserver, ObserversAreToldOnceTheRunHasGivenTheFolderBack)
{
    // A run works in the program's folder; a view is told in its own.
    const QString own = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    // Read back from the system and not taken from scratch, as the current path may be spelled
    // otherwise, for instance with links resolved.
    const QString here = QDir::currentPath();
    TRecorder recorder;
    QStringList folders;
    recorder.Then = [&](const TDocumentChange&) { folders << QDir::currentPath(); };
    observable->AddObserver(&recorder);
    ChangeSecondIncome(13800);
    // The engine's own entry, as a benchmark or a nested caller uses it.
    doc->Calculate(static_cast<calc::TTecla3Field*>(nullptr), false, false, false, false, false, false);
    // The current folder belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(own);
    // Two runs, two notices: one from the typing helper, one from the direct call.
    EXPECT_EQ(folders, (QStringList{here, here}));
    observable->RemoveObserver(&recorder);
}

// Changes made between runs are collected and told with the next run; a run that finds nothing new
// is still told, with an empty change.
TEST_F(DocumentObserver, TypingIsToldWithTheRunAfterIt)
{
    TRecorder recorder;
    observable->AddObserver(&recorder);
    const IntfPtr<interfaces::IFormularzeZUV_DataField> surname = doc->DataFieldBySymbol(Symbol(fNazwisko), false, 0);
    ASSERT_TRUE(surname);
    surname->SetInputText(QStringLiteral("Nowak"));
    EXPECT_TRUE(recorder.changes.empty()) << "typing alone is not a notice";

    // A run from no field changes nothing the module computes, but the typed name.
    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 1u);
    // The name was typed before the run and the run starts from no field, yet the notice names it:
    // what counts is the difference since the last notice.
    EXPECT_EQ(recorder.changes[0].Fields, QStringList{Symbol(fNazwisko)});

    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_TRUE(recorder.changes[1].Empty()) << recorder.changes[1].Fields.join(u',').toStdString();
    EXPECT_EQ(recorder.changes[1].Kind, interfaces::dek_Calculated);
    observable->RemoveObserver(&recorder);
}

// A field's own error is told by naming the field, while ErrorsChanged speaks of the document's
// error list alone.
TEST_F(DocumentObserver, AFieldsErrorsAndTheDocumentsErrorsAreTold)
{
    TRecorder recorder;
    observable->AddObserver(&recorder);
    // The last digit is wrong on purpose. With the PESEL weights 1 3 7 9 1 3 7 9 1 3 the first ten
    // digits add up to 106, so the check digit is 10 - 6 = 4 and not 5.
    ASSERT_TRUE(showform::TypeInto(*doc, Symbol(fPesel), QStringLiteral("85031512345")));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].Fields, QStringList{Symbol(fPesel)}) << "the value and its error";
    EXPECT_FALSE(recorder.changes[0].ErrorsChanged);

    doc->AddError(QStringLiteral("E1"), interfaces::er_High, QStringLiteral("Brak załącznika"), {}, {});
    // Adding or deleting a document error sends no notice by itself; the run after it does, hence
    // a Calculate after each.
    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_TRUE(recorder.changes[1].ErrorsChanged);
    EXPECT_TRUE(recorder.changes[1].Fields.isEmpty());

    doc->DeleteError(QStringLiteral("E1"));
    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_TRUE(recorder.changes[2].ErrorsChanged);
    observable->RemoveObserver(&recorder);
}

// A new decimal sign can alter how any field reads, so the next run names them all, and the run
// after that none.
TEST_F(DocumentObserver, NewFormatsNameEveryField)
{
    TRecorder recorder;
    observable->AddObserver(&recorder);
    doc->SetDecimalSeparator(QChar(u'.'));
    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 1u);
    // Each symbol once, in the document's field order. The lists are compared unsorted, so the
    // order of the notice is checked as well.
    QStringList symbols;
    for (int32_t i = 0; i < doc->FieldCount(); ++i)
        if (!symbols.contains(doc->Field(i)->Symbol()))
            symbols << doc->Field(i)->Symbol();
    EXPECT_EQ(recorder.changes[0].Fields, symbols);
    EXPECT_FALSE(recorder.changes[0].FieldListChanged);

    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_TRUE(recorder.changes[1].Fields.isEmpty());
    observable->RemoveObserver(&recorder);
}

// Clearing the flag is told at once, without a run, and under a kind of its own.
TEST_F(DocumentObserver, ASaveClearingTheFlagIsToldAndTheNextChangeSetsItAgain)
{
    TRecorder recorder;
    observable->AddObserver(&recorder);
    ASSERT_TRUE(doc->GetModifiedFlag());
    doc->SetModifiedFlag(false);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].Kind, interfaces::dek_Saved);
    EXPECT_TRUE(recorder.changes[0].ModifiedChanged);
    EXPECT_FALSE(recorder.changes[0].Modified);
    EXPECT_TRUE(recorder.changes[0].Fields.isEmpty());

    // Clearing a clear flag saves nothing.
    doc->SetModifiedFlag(false);
    EXPECT_EQ(recorder.changes.size(), 1u);

    ChangeSecondIncome(13800);
    ASSERT_EQ(recorder.changes.size(), 2u);
    // True here but false in the first test: there the flag was already set before the typing,
    // here it has just been cleared.
    EXPECT_TRUE(recorder.changes[1].ModifiedChanged);
    EXPECT_TRUE(recorder.changes[1].Modified);
    EXPECT_EQ(recorder.changes[1].Fields.size(), 10);
    observable->RemoveObserver(&recorder);
}

// Runs each way of loading on a fresh document and expects a single notice, however many fields
// the load fills.
TEST_F(DocumentObserver, EachLoadIsToldOnceWithTheFieldsItFilled)
{
    const QString text = doc->GetAsString(QString(), QString());
    struct TCase
    {
        const char* name;
        std::function<void(TTecla3Fields&)> load;
        // Whether the load leaves a value in the PESEL field; clearing a new document changes
        // nothing there, so that field must not be named.
        bool fillsPesel;
    };
    const std::vector<TCase> cases = {
        {"text form", [&](TTecla3Fields& d) { d.SetAsString(QString(), QString(), text); }, true},
        {"added text form", [&](TTecla3Fields& d) { d.AddAsString(text); }, true},
        {"outside data", [](TTecla3Fields& d) { d.LoadExtData(Symbol(fPesel) + QStringLiteral("=85031512344")); },
         true},
        {"every field cleared", [](TTecla3Fields& d) { d.DataFieldsClear(); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        IntfPtr<TTecla3Fields> other(core::New<TTecla3Fields>());
        other->SetTecla3DLL(adapter.Get());
        // Builds the field list before the observer is attached. Left to the load, the build would
        // be told too and FieldListChanged would be true, as the first-build test shows.
        other->UpdatePolaFormul();
        TRecorder recorder;
        other->AddObserver(&recorder);
        c.load(*other);
        ASSERT_EQ(recorder.changes.size(), 1u);
        const TDocumentChange& change = recorder.changes[0];
        EXPECT_EQ(change.Kind, interfaces::dek_Loaded);
        EXPECT_FALSE(change.FieldListChanged);
        EXPECT_EQ(change.Fields.contains(Symbol(fPesel)), c.fillsPesel);
        if (c.fillsPesel) {
            EXPECT_EQ(other->FieldBySymbol(Symbol(fPesel))->GetAsTekst(), QStringLiteral("85031512344"));
        }
        other->RemoveObserver(&recorder);
    }
    // The whole text form fills every field the return has.
    IntfPtr<TTecla3Fields> other(core::New<TTecla3Fields>());
    other->SetTecla3DLL(adapter.Get());
    other->UpdatePolaFormul();
    TRecorder recorder;
    other->AddObserver(&recorder);
    other->SetAsString(QString(), QString(), text);
    ASSERT_EQ(recorder.changes.size(), 1u);
    // The casts give all three entries the one type that the loop's list needs.
    for (const uint16_t nr : {uint16_t(fNazwisko), TableField(0, 0), uint16_t(fDoZaplaty)})
        EXPECT_TRUE(recorder.changes[0].Fields.contains(Symbol(nr))) << nr;
    other->RemoveObserver(&recorder);
}

// UpdatePolaFormul is left out on purpose: the observer is attached before there are fields, and
// the first run both builds and calculates them.
TEST_F(DocumentObserver, TheFirstBuildIsToldAsAChangedFieldList)
{
    IntfPtr<TTecla3Fields> other(core::New<TTecla3Fields>());
    other->SetTecla3DLL(adapter.Get());
    TRecorder recorder;
    other->AddObserver(&recorder);
    other->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_TRUE(recorder.changes[0].FieldListChanged);
    EXPECT_FALSE(recorder.changes[0].Fields.isEmpty());
    other->RemoveObserver(&recorder);
}

// With the three incomes typed, first hears only 13800, second hears 13800 and 14800, and third
// hears nothing, as first removes it before its turn.
TEST_F(DocumentObserver, SeveralObserversHearTheSameChangeAndOneMayLeaveWhileTold)
{
    TRecorder first, second, third;
    // The first leaves while it is told, and takes the third with it.
    first.Then = [&](const TDocumentChange&) {
        observable->RemoveObserver(&first);
        observable->RemoveObserver(&third);
    };
    observable->AddObserver(&first);
    observable->AddObserver(&second);
    // A second attachment of the same observer must not double its notices; the count of 1 below
    // checks this.
    observable->AddObserver(&second); // once only
    observable->AddObserver(&third);
    ChangeSecondIncome(13800);
    ASSERT_EQ(first.changes.size(), 1u);
    ASSERT_EQ(second.changes.size(), 1u);
    EXPECT_TRUE(third.changes.empty()) << "taken out before its turn";
    EXPECT_EQ(first.changes[0].Fields, second.changes[0].Fields);

    ChangeSecondIncome(14800);
    EXPECT_EQ(first.changes.size(), 1u);
    EXPECT_EQ(second.changes.size(), 2u);
    EXPECT_TRUE(third.changes.empty());
    observable->RemoveObserver(&second);
    observable->RemoveObserver(&second); // not attached: nothing

    // Without observers nothing is told, and a new one starts from what is there now.
    ChangeSecondIncome(15800);
    EXPECT_EQ(second.changes.size(), 2u);
    TRecorder late;
    observable->AddObserver(&late);
    // The 15800 was typed while nobody listened. The comparison starts from the state at
    // AddObserver, so this run has nothing to tell.
    doc->Calculate(nullptr, false, false, false, false);
    ASSERT_EQ(late.changes.size(), 1u);
    EXPECT_TRUE(late.changes[0].Empty());
    observable->RemoveObserver(&late);
}

// The list of those to be told is settled when a notice starts: after 13800 the counts are 1 and
// 0, after 14800 they are 2 and 1.
TEST_F(DocumentObserver, AnObserverAddedWhileOthersAreToldHearsTheNextNotice)
{
    TRecorder first, added;
    first.Then = [&](const TDocumentChange&) { observable->AddObserver(&added); };
    observable->AddObserver(&first);
    ChangeSecondIncome(13800);
    EXPECT_EQ(first.changes.size(), 1u);
    EXPECT_TRUE(added.changes.empty());
    // Stops the second notice from attaching the observer again, which leaves it to check delivery
    // alone.
    first.Then = nullptr;
    ChangeSecondIncome(14800);
    EXPECT_EQ(first.changes.size(), 2u);
    ASSERT_EQ(added.changes.size(), 1u);
    EXPECT_FALSE(added.changes[0].Fields.isEmpty());
    observable->RemoveObserver(&first);
    observable->RemoveObserver(&added);
}

// An exception from one observer must neither reach whoever typed the value nor cost the next
// observer its notice. The failing one is attached first so that the other comes after it.
TEST_F(DocumentObserver, AFailingObserverIsLoggedAndTheOthersAreStillTold)
{
    TRecorder failing, second;
    failing.Then = [](const TDocumentChange&) { throw std::runtime_error("widok nie odpowiada"); };
    observable->AddObserver(&failing);
    observable->AddObserver(&second);
    testsupport::LogCapture log;
    EXPECT_NO_THROW(ChangeSecondIncome(13800));
    EXPECT_EQ(failing.changes.size(), 1u);
    EXPECT_EQ(second.changes.size(), 1u);
    // Picks out the exception's own text, so other messages logged during the run do not disturb
    // the count.
    const QStringList logged = log.Texts("fz.core").filter(QStringLiteral("widok nie odpowiada"));
    EXPECT_EQ(logged.size(), 1);
    observable->RemoveObserver(&failing);
    observable->RemoveObserver(&second);
}

// The observer drops the test's references to the document in the middle of the document's own
// call, which still has to finish and return true.
TEST_F(DocumentObserver, AnObserverMayLetTheDocumentGoWhileItIsTold)
{
    TRecorder recorder;
    recorder.Then = [&](const TDocumentChange&) {
        observable->RemoveObserver(&recorder);
        observable.Reset();
        doc.Reset();
    };
    observable->AddObserver(&recorder);
    // Taken beforehand because doc is empty when the call returns. After that the pointer may lead
    // nowhere, so only the recorder and doc itself are checked.
    TTecla3Fields* raw = doc.Get();
    ASSERT_TRUE(showform::TypeInto(*raw, Symbol(TableField(1, 0)), showform::AmountText(*raw, 13800)));
    EXPECT_EQ(recorder.changes.size(), 1u);
    EXPECT_FALSE(doc);
}

// A notice may start a run whose own notice arrives before the first one has returned.
TEST_F(DocumentObserver, AnObserverMayRecalculateWhileItIsTold)
{
    TRecorder recorder;
    recorder.Then = [&](const TDocumentChange& change) {
        // Only the save starts a run. Without this condition each calculated notice would start
        // the next run, without end.
        if (change.Kind == interfaces::dek_Saved)
            doc->Calculate(nullptr, false, false, false, false);
    };
    observable->AddObserver(&recorder);
    doc->SetModifiedFlag(false);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0].Kind, interfaces::dek_Saved);
    EXPECT_EQ(recorder.changes[1].Kind, interfaces::dek_Calculated);
    observable->RemoveObserver(&recorder);
}

// A document of the scripted sample whose field 12 has two aliases, takes over field
// 40 through a third and has a sub-field 41 of its own.
class ObservedBuild : public enginedoctest::BuiltDocument
{
protected:
    // The doubled backslashes keep the whole answer for code 81 on one line of the script.
    TTecla3Fields& BuildWithAliases()
    {
        return Build(QStringLiteral("@1/3 PrzegladajTypyPol | 12 1 0 2 0 0 | 40 3 0 0 0 0\n"
                                    "81 = H:12=12\\r\\n12=12\\r\\n12=40\\r\\n12=41\\r\\nf41=1\\r\\nd41=3\n"
                                    "@1/0 RysujTekstyWPolach wys=40 | 12 100 300 100 500 1 0 0 0 | 40 100 300 100 600 1 0 "
                                    "0 0\n"));
    }
};

TEST_F(ObservedBuild, AliasesShowTheirFieldsChange)
{
    TTecla3Fields& d = BuildWithAliases();
    // Makes sure the second alias was built, so the list expected below does not fail for want of
    // the field.
    ASSERT_NE(d.FieldBySymbol(QStringLiteral("12~2")), nullptr);
    TRecorder recorder;
    d.AddObserver(&recorder);
    d.LoadExtData(QStringLiteral("12=150"));
    ASSERT_EQ(recorder.changes.size(), 1u);
    // One loaded value, three symbols: the aliases show the same content and have to be redrawn
    // with their field. Sorting puts 12 before 12~1 and 12~2.
    EXPECT_EQ(Sorted(recorder.changes[0].Fields),
              (QStringList{QStringLiteral("12"), QStringLiteral("12~1"), QStringLiteral("12~2")}));
    EXPECT_FALSE(recorder.changes[0].FieldListChanged);

    d.LoadExtData(QStringLiteral("41=2,5"));
    ASSERT_EQ(recorder.changes.size(), 2u);
    // The sub-field has a value of its own, so neither field 12 nor its aliases are named with it.
    EXPECT_EQ(recorder.changes[1].Fields, QStringList{QStringLiteral("41")});
    d.RemoveObserver(&recorder);
}

} // namespace observertest

#endif
