/*
 * Drives the import wizard for data of the old ZUV programs through its widgets and checks what
 * the user sees and what reaches the database. The fixture writes small old-format folders, puts
 * their path in the registry and builds the form with a fake import host, which records the saved
 * documents. Clicking bOK runs the whole import before click() returns, so a test can read
 * host_.saves and the report right after it. Message boxes and file dialogs go to ui_, which hands
 * out queued answers and records the calls. Answers must therefore be queued before the click that
 * needs them.
 */
#include "core/registry/reginifile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/text.h"
#include "store/dialogs/importwizard.h"
#include "tests/store/import/yearimport_fakes.h"
#include "tests/store/manager/manager_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using store::TImportFormulFromNLZUV_Form;
using namespace interfaces;

// The form gets plain pointers to db_, host_ and suppress_, so it must be gone before they are.
// TearDown sees to that for a form kept in form_; a test that opens a window elsewhere has to free
// it itself.
class ImportWizard : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        // The base comes first because Manager() and Path() belong to it.
        testsupport::ManagerTest::SetUp();
        db_ = Manager();
        old_ = Path(QStringLiteral("stare"));
        QDir().mkpath(old_);
        // Makes PIT/O known to the fake host, with one text field named 1. It is the form
        // WriteYear files its documents under.
        host_.forms[QStringLiteral("PIT/O")] = {{QStringLiteral("1"), vt_Text}};
    }
    void TearDown() override
    {
        // form_ is a QPointer, so it is null if the window has already been deleted, and deleting
        // null does nothing. The form goes before the base tears down what it works on.
        delete form_.data();
        testsupport::ManagerTest::TearDown();
    }

    // Writes an old program's text (Windows-1250, CR LF) below the old data folder.
    void WriteOld(const QString& relative, const QStringList& lines)
    {
        const QString file = old_ + u'/' + relative;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // ASSERT leaves this helper only; the calling test runs on, but is marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::EncodeCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // One document of the attachment form in a taxpayer's year.
    void WriteYear(const QString& taxpayer, int year, const QStringList& ids, const QStringList& sets = {})
    {
        // For DANE0001.OBS and 2018 the folder is DANE0001.OBS/ROK2018/. DANEFORM.FRI names the
        // data file of the form, ZAL.DAT, and that file lists the documents.
        const QString folder = taxpayer + QStringLiteral("/ROK%1/").arg(year);
        WriteOld(folder + QStringLiteral("DANEFORM.FRI"), {QStringLiteral("[spis]"), QStringLiteral("PIT/O=ZAL.DAT")});
        QStringList lines{QStringLiteral("[spis]")};
        // Each document gets 1 January of its year as its value, for example A18=20180101.
        for (const QString& id : ids)
            lines << id + QStringLiteral("=%1").arg(year) + QStringLiteral("0101");
        WriteOld(folder + QStringLiteral("ZAL.DAT"), lines);
        // ZESTFORM.DTA describes the sets and is left out when a test has none.
        if (!sets.isEmpty())
            WriteOld(folder + QStringLiteral("ZESTFORM.DTA"), sets);
    }

    // Writes the list of taxpayers. A test that leaves this out gets a folder the wizard treats as
    // the single data set of Fendo ZUV Ex.
    void Taxpayers()
    {
        WriteOld(QStringLiteral("sPodat.ini"),
                 {QStringLiteral("[nazwy]"), QStringLiteral("DANE0001.OBS=Jan Kowalski"),
                  QStringLiteral("DANE0002.OBS=Firma Sp. z o.o.")});
    }

    // The registry value has to be written before the form is built, since the form takes its
    // starting folder from there. The first context has an empty name and the caption (brak). The
    // form is owned through form_, and the reference is good until TearDown or a delete in the
    // test.
    TImportFormulFromNLZUV_Form& Open()
    {
        core::TRegistryIniFile registry(QStringLiteral("Software\\ZUVKO\\"));
        registry.WriteString(QStringLiteral("FENDOZUV32Params"), QStringLiteral("NLZUVDataPath"), old_);
        store::TImportWizardServices services;
        services.Contexts = [] { return QStringList{QStringLiteral("=(brak)"), QStringLiteral("OBSZAR=Obszar")}; };
        services.DBManager = db_.Get();
        services.Host = &host_;
        services.PopupSuppress = &suppress_;
        form_ = new TImportFormulFromNLZUV_Form(services);
        return *form_;
    }

    // A negative child selects the root, which the wizard takes as the first taxpayer. Otherwise
    // child is the position in the list, from 0.
    void SelectTaxpayer(TImportFormulFromNLZUV_Form& form, int child)
    {
        QTreeWidgetItem* root = form.tv_NL->topLevelItem(0);
        ASSERT_TRUE(root);
        form.tv_NL->setCurrentItem(child < 0 ? root : root->child(child));
    }

    // The two boxes push each other so that the start is not after the end. From 2024 to 2024,
    // asking for 2018 to 2020 first sets the end to 2020, which pulls the start to 2020, and then
    // the start to 2018.
    static void SelectYears(TImportFormulFromNLZUV_Form& form, int from, int to)
    {
        form.cb_ToYear->setCurrentText(QString::number(to));
        form.cb_FromYear->setCurrentText(QString::number(from));
    }

    static QStringList Report(TImportFormulFromNLZUV_Form& form) { return form.Memo1->toPlainText().split(u'\n'); }

    // A fixed date in June 2024 keeps the year list and the preset years the same whenever the
    // tests run.
    platform::ScopedClock clock_{platform::EncodeDateTime(2024, 6, 1, 12, 0, 0, 0)};
    platform::IntfPtr<store::TFormularzeZUV_DBManager> db_;
    testsupport::TFakeYearImportHost host_;
    QString old_;
    bool suppress_ = false;
    // Becomes null by itself when the window is deleted, so tests can check that a form still
    // exists.
    QPointer<TImportFormulFromNLZUV_Form> form_;
};

TEST(ListaKontekstow, TaxpayerNumbersFromTheDataArea)
{
    store::TListaKontekstow list;
    list.SetStrings({QStringLiteral("DANE0001.OBS=a"), QStringLiteral("dane0012.obs=b"), QStringLiteral("XYZ=c"),
                     QStringLiteral("DANEab12=d"), QStringLiteral("=brak"), QStringLiteral("dane0012.obs=e")});
    // The number is the digits after DANE, without regard to case: dane0012.obs gives 12. Other
    // names, an empty one and DANEab12 give -1.
    const int expected[] = {1, 12, -1, -1, -1, 12};
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.PodatnikIndex(i), expected[i]) << i;
    int index = -1;
    // Entries 1 and 5 share this data area.
    ASSERT_TRUE(list.FindByDataArea(QStringLiteral("DANE0012.OBS"), index));
    EXPECT_EQ(index, 1) << "the first in list order";
    EXPECT_EQ(list.Caption(index), QStringLiteral("b"));
    EXPECT_FALSE(list.FindByDataArea(QStringLiteral("DANE0099.OBS"), index));
}

TEST_F(ImportWizard, TheWindowAsTheUserSeesIt)
{
    Taxpayers();
    auto& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import danych ze \"starych\" programów ZUV"));
    EXPECT_EQ(form.Dir(), old_ + u'/');
    EXPECT_EQ(form.lDir->text(), old_ + u'/');
    EXPECT_EQ(form.Mode(), store::TImportMode::im_ToAnyPodmiot);
    // The form has not been shown, so isVisible() would be false for all its widgets. isHidden()
    // tells which ones were hidden on purpose.
    EXPECT_TRUE(form.rb_ToAnyPodmiot->isHidden());
    EXPECT_TRUE(form.bImportPodatnikow->isHidden());
    EXPECT_TRUE(form.tv_KP->isHidden());
    EXPECT_TRUE(form.Memo1->isHidden());
    EXPECT_FALSE(form.bRaportSave->isEnabled());
    EXPECT_EQ(form.bOK->text(), QStringLiteral("Importuj"));

    QTreeWidgetItem* root = form.tv_NL->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Podatnicy Nordy Lemki ZUV"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Firma Sp. z o.o."));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(form.tv_KP->topLevelItem(0)->text(0), QStringLiteral("Konteksty wszystkie"));
    EXPECT_EQ(form.tv_KP->topLevelItem(0)->childCount(), 2);

    // The list runs from 1996 to the current year of the fixed clock, 29 entries.
    EXPECT_EQ(form.cb_FromYear->count(), 2024 - 1996 + 1);
    EXPECT_EQ(form.cb_FromYear->itemText(0), QStringLiteral("1996"));
    EXPECT_EQ(form.YearFrom(), 2024);
    EXPECT_EQ(form.YearTo(), 2024);
    EXPECT_EQ(form.cb_FromYear->maxVisibleItems(), 20);
    // Choosing a start after the end moves the end, and the other way round.
    form.cb_ToYear->setCurrentText(QStringLiteral("2010"));
    // The end was set to 2010, before the start of 2024, so the start followed it down. Below, a
    // start of 2015 pulls the end up in the same way.
    EXPECT_EQ(form.YearFrom(), 2010);
    form.cb_FromYear->setCurrentText(QStringLiteral("2015"));
    EXPECT_EQ(form.YearTo(), 2015);
}

TEST_F(ImportWizard, AFolderWithOnlyTheSingleDataSetImportsTheYear2000)
{
    // Taxpayers() is not called, so there is no taxpayer list. Data for 2001 lies beside that for
    // 2000 to show that this mode leaves it alone.
    WriteYear(QStringLiteral("DANE0001.OBS"), 2000, {QStringLiteral("A1")});
    WriteYear(QStringLiteral("DANE0001.OBS"), 2001, {QStringLiteral("B1")});
    auto& form = Open();
    EXPECT_TRUE(form.TylkoFendoEx());
    ASSERT_EQ(form.ListaPodatnikowNL().Count(), 1);
    EXPECT_EQ(form.ListaPodatnikowNL().Caption(0), QStringLiteral("dane - Fendo ZUV Ex"));
    // The year is fixed in this mode, so the boxes are disabled and show no choice.
    EXPECT_FALSE(form.cb_FromYear->isEnabled());
    EXPECT_EQ(form.cb_FromYear->currentIndex(), -1);

    SelectTaxpayer(form, -1); // the root stands for the first taxpayer
    form.bOK->click();
    EXPECT_EQ(host_.saves, QStringList{QStringLiteral("A1")});
    const QStringList report = Report(form);
    EXPECT_TRUE(report.contains(QStringLiteral("  Import danych Fendo ZUV Ex"))) << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Import zakończony.")));
    EXPECT_FALSE(suppress_) << "the pop-up flag is restored";
    EXPECT_TRUE(form.bRaportSave->isEnabled());
}

TEST_F(ImportWizard, NothingSelectedStartsNothing)
{
    Taxpayers();
    auto& form = Open();
    form.bOK->click();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text, QStringLiteral("Nie wybrano podatnika."));
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("Import formularzy ze \"starych\" programów ZUV"));
    // The report stays hidden, which shows that the refusal comes before the import begins.
    EXPECT_TRUE(form.Memo1->isHidden());
    EXPECT_FALSE(form.bRaportSave->isEnabled());
}

TEST_F(ImportWizard, AMissingYearIsReportedAndTheOthersImported)
{
    Taxpayers();
    // 2019 is left out on purpose: the range below includes it.
    WriteYear(QStringLiteral("DANE0001.OBS"), 2018, {QStringLiteral("A18")});
    WriteYear(QStringLiteral("DANE0001.OBS"), 2020, {QStringLiteral("A20")});
    auto& form = Open();
    SelectTaxpayer(form, 0);
    SelectYears(form, 2018, 2020);
    form.bOK->click();
    EXPECT_EQ(host_.saves, (QStringList{QStringLiteral("A18"), QStringLiteral("A20")}));
    const QStringList report = Report(form);
    EXPECT_TRUE(report.contains(QStringLiteral("  Import z podatnika \"Jan Kowalski\" do kontekstu \"(brak)\".")))
        << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("  Import roku 2018.")));
    EXPECT_EQ(report.filter(QStringLiteral("W katalogu")).size(), 2) << "once as it happens, once in the summary";
    const QString stars(108, u'*');
    // The report ends with four lines: stars, the heading, the one error, stars. The size is
    // checked first because the lines are then addressed from the end.
    ASSERT_GE(report.size(), 4);
    EXPECT_EQ(report.last(), stars);
    EXPECT_EQ(report.at(report.size() - 4), stars);
    EXPECT_EQ(report.at(report.size() - 3), QStringLiteral("Import zakończony. Wystąpiły błędy:"));
    EXPECT_TRUE(report.at(report.size() - 2).startsWith(QStringLiteral("* W katalogu ")));
    EXPECT_TRUE(report.at(report.size() - 2)
                    .endsWith(QStringLiteral("brak danych z roku \"2019\" podatnika \"Jan "
                                             "Kowalski\"")))
        << report.at(report.size() - 2).toStdString();
}

TEST_F(ImportWizard, AStopEndsAfterTheYearAndClosingIsRefusedMeanwhile)
{
    Taxpayers();
    // The set of A18 names X17, kept in 2017, which is outside the chosen years. An import that
    // ran to its end would have a reason to ask about completing sets, so the empty list of boxes
    // below means something.
    WriteYear(QStringLiteral("DANE0001.OBS"), 2018, {QStringLiteral("A18"), QStringLiteral("B18")},
              {QStringLiteral("[ZESTAW_A18]"), QStringLiteral("X17=1"), QStringLiteral("!rok_X17=2017"),
               QStringLiteral("!podat_X17=1")});
    WriteYear(QStringLiteral("DANE0001.OBS"), 2019, {QStringLiteral("A19")});
    auto& form = Open();
    form.show();
    SelectTaxpayer(form, 0);
    SelectYears(form, 2018, 2019);
    // Starts as true so that the test fails if the callback never runs.
    bool closed = true;
    // Runs inside the outer bOK click, while the import is at work. It acts on A18 only, so the
    // stop is requested once.
    host_.onOpen = [&](const QString& id) {
        if (id != QStringLiteral("A18"))
            return;
        // During an import the same button serves as the stop button, and bClose is disabled.
        EXPECT_EQ(form.bOK->text(), QStringLiteral("Przerwij"));
        EXPECT_FALSE(form.bClose->isEnabled());
        closed = form.close();
        form.bOK->click(); // the stop request
    };
    form.bOK->click();
    ASSERT_TRUE(form_);
    EXPECT_FALSE(closed);
    // The stop came at A18, yet B18 of the same year is still saved; 2019 is not started, so A19
    // is missing.
    EXPECT_EQ(host_.saves, (QStringList{QStringLiteral("A18"), QStringLiteral("B18")})) << "the year ends";
    EXPECT_TRUE(ui_.Boxes.isEmpty()) << "no question about completing sets";
    EXPECT_TRUE(Report(form).contains(QStringLiteral("Import został przerwany przez użytkownika:")));
    EXPECT_TRUE(form.close()) << "closing is allowed again";
}

TEST_F(ImportWizard, SetsAreCompletedGroupByGroupFromOtherYearsAndTaxpayers)
{
    // In a set, C2=1 names a member, !rok_ gives the year it is kept in, !podat_ the number of its
    // taxpayer and !alias_ its alias. So C5 is looked for in DANE0002.OBS, year 2022.
    Taxpayers();
    // P1 of 2024 with C2 kept in 2023 and C5 in the second taxpayer's 2022.
    WriteYear(QStringLiteral("DANE0001.OBS"), 2024, {QStringLiteral("P1")},
              {QStringLiteral("[ZESTAW_P1]"), QStringLiteral("C2=1"), QStringLiteral("C5=1"),
               QStringLiteral("!rok_C2=2023"), QStringLiteral("!podat_C2=1"), QStringLiteral("!rok_C5=2022"),
               QStringLiteral("!podat_C5=2"), QStringLiteral("!alias_C5=Od firmy")});
    // INNY belongs to no set. It shows that completing takes the missing members and not the whole
    // year.
    WriteYear(QStringLiteral("DANE0001.OBS"), 2023, {QStringLiteral("C2"), QStringLiteral("INNY")});
    WriteYear(QStringLiteral("DANE0002.OBS"), 2022, {QStringLiteral("C5")});
    auto& form = Open();
    SelectTaxpayer(form, 0);
    // Yes to the question about completing the sets. The years are left at 2024, so C2 and C5 can
    // come in this way only.
    ui_.BoxAnswers = {platform::IDYES};
    form.bOK->click();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_TRUE(ui_.Boxes[0].Text.startsWith(QStringLiteral("Aby import formularzy w zestawach był pełen")));
    // The chosen year comes first, then one group for each pair of taxpayer and year.
    EXPECT_EQ(host_.saves, (QStringList{QStringLiteral("P1"), QStringLiteral("C2"), QStringLiteral("C5")}));
    const QStringList report = Report(form);
    EXPECT_TRUE(report.contains(QStringLiteral("Import dodatkowych formularzy brakujących w zestawach.")));
    EXPECT_TRUE(
        report.contains(QStringLiteral("  Import z podatnika \"Jan Kowalski\" z roku 2023 do kontekstu \"(brak)\".")))
        << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.contains(
        QStringLiteral("  Import z podatnika \"Firma Sp. z o.o.\" z roku 2022 do kontekstu \"(brak)\".")));
    // The attachment from the other taxpayer knows its parent from the sets of P1's year.
    auto c5 = db_->GetDataFile(QStringLiteral("PIT/O"), QString(), QString())->DataDocByID(QStringLiteral("C5"));
    // The folder of C5 has no set file of its own, so the parent and the alias checked here can
    // come only from the sets of 2024.
    ASSERT_TRUE(c5);
    EXPECT_EQ(c5->GetParentDataDocsID(), QStringLiteral("P1"));
    EXPECT_EQ(c5->GetAlias(), QStringLiteral("Od firmy"));
}

TEST_F(ImportWizard, TheReportIsSavedInWindows1250WithCRLF)
{
    WriteYear(QStringLiteral("DANE0001.OBS"), 2000, {QStringLiteral("A1")});
    auto& form = Open();
    SelectTaxpayer(form, 0);
    form.bOK->click();
    const QString file = Path(QStringLiteral("raport.txt"));
    // Answers for two dialogs, used in order: the first save succeeds, the second points into a
    // folder that does not exist.
    ui_.DialogAnswers = {QStringList{file}, QStringList{Path(QStringLiteral("brak/raport.txt"))}};
    form.bRaportSaveClick();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // 0xF1 is the letter ń in Windows-1250. The literal is split after it because the following c
    // is a hexadecimal digit and would be read as part of the escape.
    EXPECT_TRUE(bytes.contains("\r\nImport zako\xF1"
                               "czony.\r\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith(QByteArray(108, '*') + "\r\n"));
    const QList<testsupport::UICall> dialogs = ui_.CallsNamed(QStringLiteral("SaveFileDialog"));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].Args.value(1), QStringLiteral("Pliki tekstowe|*.txt"));

    form.bRaportSaveClick(); // a folder that does not exist
    // One box after two saves: the first one reported nothing.
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("Zapis raportu"));
    EXPECT_EQ(ui_.Boxes[0].Flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST_F(ImportWizard, AChosenFolderMustHoldOldData)
{
    Taxpayers();
    const QString other = Path(QStringLiteral("inne"));
    // Empty folders are enough here: the check goes by the names DANE0001.OBS and ROK2000, with no
    // data file inside.
    QDir().mkpath(other + QStringLiteral("/DANE0001.OBS/ROK2000"));
    QDir().mkpath(Path(QStringLiteral("pusty")));
    auto& form = Open();
    // An empty folder, then Cancel: the folder stays.
    ui_.DialogAnswers = {QStringList{Path(QStringLiteral("pusty"))}};
    ui_.BoxAnswers = {platform::IDCANCEL};
    form.bFolderSelectClick();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_TRUE(ui_.Boxes[0].Text.startsWith(QStringLiteral("Wybrany folder nie jest poprawnym katalogiem")));
    EXPECT_EQ(form.Dir(), old_ + u'/');
    // An empty folder, OK, then a folder of the single-user program.
    ui_.DialogAnswers = {QStringList{Path(QStringLiteral("pusty"))}, QStringList{other}};
    // OK opens the folder dialog again, which takes the second queued answer; Cancel above ended
    // the choice.
    ui_.BoxAnswers = {platform::IDOK};
    form.bFolderSelectClick();
    EXPECT_EQ(form.Dir(), other + u'/');
    EXPECT_TRUE(form.TylkoFendoEx());
    EXPECT_EQ(form.tv_NL->topLevelItem(0)->child(0)->text(0), QStringLiteral("dane - Fendo ZUV Ex"));
    core::TRegistryIniFile registry(QStringLiteral("Software\\ZUVKO\\"));
    // The default ? would come back if the value were absent, so this tells an absent value from
    // one that is present but empty.
    EXPECT_EQ(
        registry.ReadString(QStringLiteral("FENDOZUV32Params"), QStringLiteral("NLZUVDataPath"), QStringLiteral("?")),
        QString());
}

TEST_F(ImportWizard, OneWindowAtATime)
{
    Taxpayers();
    store::TImportWizardServices services;
    services.DBManager = db_.Get();
    QPointer<TImportFormulFromNLZUV_Form> first = store::OpenImportWizard(services);
    // The test holds this window itself, not in form_, so TearDown will not free it.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(store::OpenImportWizard(services), first.data());
    first->close();
    // Closing only schedules the deletion. No event loop runs in the test, so the deferred delete
    // has to be delivered by hand before the pointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "closing frees the window";
    // With the first window gone, a new one is made instead of the old one being returned.
    QPointer<TImportFormulFromNLZUV_Form> second = store::OpenImportWizard(services);
    ASSERT_TRUE(second);
    delete second.data();
}

TEST_F(ImportWizard, AssociatedModeKeepsBothTreesAlike)
{
    Taxpayers();
    auto& form = Open();
    store::TImportWizardServices services;
    // This mode shows taxpayers and contexts that belong together by data area and leaves out the
    // rest.
    form.SetMode(store::TImportMode::im_ToImportedPodmiotow);
    // Open() gives the contexts "" and OBSZAR: none is a taxpayer's data area.
    EXPECT_EQ(form.tv_NL->topLevelItemCount(), 0) << "a root without children is removed";
    // The contexts are handed over when the form is built, so another list needs another form.
    delete form_.data();

    core::TRegistryIniFile registry(QStringLiteral("Software\\ZUVKO\\"));
    registry.WriteString(QStringLiteral("FENDOZUV32Params"), QStringLiteral("NLZUVDataPath"), old_);
    // The contexts stand in the reverse order of the taxpayers, one of them in lower case. Twins
    // must therefore be found by data area, ignoring case, and not by position: taxpayer 0 belongs
    // to context 1.
    services.Contexts = [] {
        return QStringList{QStringLiteral("=(brak)"), QStringLiteral("dane0002.obs=Firma"),
                           QStringLiteral("DANE0001.OBS=Jan")};
    };
    form_ = new TImportFormulFromNLZUV_Form(services);
    form_->SetMode(store::TImportMode::im_ToImportedPodmiotow);
    QTreeWidgetItem* nl = form_->tv_NL->topLevelItem(0);
    QTreeWidgetItem* kp = form_->tv_KP->topLevelItem(0);
    ASSERT_TRUE(nl && kp);
    EXPECT_EQ(kp->text(0), QStringLiteral("Konteksty skojarzone (importowane)"));
    ASSERT_EQ(nl->childCount(), 2);
    ASSERT_EQ(kp->childCount(), 2);
    EXPECT_EQ(kp->child(0)->text(0), QStringLiteral("Firma"));

    // A taxpayer checks its twin context; the roots follow when all are checked.
    nl->child(0)->setCheckState(0, Qt::Checked); // Jan Kowalski, DANE0001.OBS
    EXPECT_EQ(kp->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(kp->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(nl->checkState(0), Qt::Unchecked);
    // The link works both ways: checking the context checks its taxpayer, and with both pairs
    // checked the two roots follow.
    kp->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(nl->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(nl->checkState(0), Qt::Checked);
    EXPECT_EQ(kp->checkState(0), Qt::Checked);
    // The check marks also reach the list behind the tree.
    EXPECT_TRUE(form_->ListaPodatnikowNL().Checked(0));
    // A root unchecks all.
    nl->setCheckState(0, Qt::Unchecked);
    for (QTreeWidgetItem* node : {nl->child(0), nl->child(1), kp->child(0), kp->child(1)})
        EXPECT_EQ(node->checkState(0), Qt::Unchecked);
    // Unchecking one root clears the other tree with its root too.
    EXPECT_EQ(kp->checkState(0), Qt::Unchecked);
    // Selecting a node selects the node at the same place in the other tree.
    form_->tv_NL->setCurrentItem(nl->child(1));
    // Selection goes by position, unlike the check marks: the second node on each side is
    // selected, although they are not twins.
    EXPECT_EQ(form_->tv_KP->currentItem(), kp->child(1));
}

TEST_F(ImportWizard, TheReloadMessageReadsTheContextsAgain)
{
    int reads = 0;
    store::TImportWizardServices services;
    // The second read gives one context more, so the count below shows that the new list was used
    // and not just fetched.
    services.Contexts = [&] {
        ++reads;
        return reads == 1 ? QStringList{QStringLiteral("=(brak)")}
                          : QStringList{QStringLiteral("=(brak)"), QStringLiteral("NOWY=Nowy")};
    };
    form_ = new TImportFormulFromNLZUV_Form(services);
    EXPECT_EQ(form_->ListaKontekstow().Count(), 1);
    QEvent reload(QEvent::Type(TImportFormulFromNLZUV_Form::kReloadContextsEvent));
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do,
    // and the result can be checked on the next line. A posted event would have to be on the heap.
    QCoreApplication::sendEvent(form_.data(), &reload);
    // One read when the form was built and one for the message.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(form_->ListaKontekstow().Count(), 2);
    // The tree is filled again along with the list.
    EXPECT_EQ(form_->tv_KP->topLevelItem(0)->childCount(), 2);
}

} // namespace
