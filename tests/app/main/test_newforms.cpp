// Creating documents of the catalogue's forms in a window: one form with its module
// checks and download offers, batches with their collected report, the chooser's
// road, the open documents' tabs and captions, the calculation queue and the
// SPECOUT output.
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"
#include "tests/support/waituntil.h"

#include "app/dialogs/updateprogress.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/documentrecords.h"
#include "app/main/errorpanel.h"
#include "app/main/mojdokument.h"
#include "interfaces/yearimporthost.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

using apptest::FormsWindowTest;

// The main window with its hooks opened up: it counts undo steps, keeps the short notices and
// replaces the loading of a record by a note of its ID, so the tests can see which road the window
// took.
class NewFormsWindow : public app::TFendoZUVForm
{
public:
    NewFormsWindow() : TFendoZUVForm(nullptr, true) { }
    using TDocumentsForm::FLastErrorText;
    using TFendoZUVForm::FFormsList;
    // Counts the steps that are really stored. Calls that come while a batch has storing suspended
    // are passed on to the base class but not counted.
    int UndoSteps = 0;
    QStringList FastInfos;
    QStringList Reloaded;
    // The base class is not called, so a reload leaves the open document's contents and dates as
    // they were. Tests that synchronise twice depend on that.
    void LoadFromDataDoc(app::IMojDokument*, interfaces::IFormularzeZUV_DataDoc* Record) override
    {
        Reloaded << Record->GetID();
    }
    // Steps stored while snapshots are not suspended.
    void OpenDocumentsUndoChanged() override
    {
        // The suspension is checked before the base class runs, so its handling of the change
        // cannot affect the count.
        if (!OpenDocuments().NoStoreUndo())
            ++UndoSteps;
        TFendoZUVForm::OpenDocumentsUndoChanged();
    }
    void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen) override
    {
        // The text is noted first and the notice is then shown as usual.
        FastInfos << Text;
        TFendoZUVForm::ShowFastInfo(Text, Ok, ATimeLen);
    }
};

class NewForms : public FormsWindowTest
{
protected:
    // Each call builds a new initialised window and hands out a plain pointer. Tests that look at
    // what happens once the window is gone, or that build one per table row, delete it themselves.
    NewFormsWindow* Window()
    {
        auto* form = new NewFormsWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    // The texts of the message boxes in the order shown. Comparing the whole list also catches a
    // box too many.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : ui.Boxes)
            texts << box.Text;
        return texts;
    }
};

// The message for a missing form, with %1 for its symbol. The offer below is appended just when a
// download may be proposed, so its absence is tested as well.
const QString kNotFound = QStringLiteral("Nie odnaleziono definicji formularza o symbolu: %1.");
const QString kOffer = QStringLiteral("\n\nCzy pobrać ten i inne formularze z internetu?");

// --- One form --------------------------------------------------------------------------------

TEST_F(NewForms, AFormOfTheCatalogueOpensOnTheRealEngine)
{
    NewFormsWindow* form = Window();
    // The pair is the form's symbol and a data ID; an empty ID asks for a new document rather than
    // a saved one.
    const auto document = form->AddNewFormul({symbol, QString()}, QString(), {});
    ASSERT_TRUE(document);
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    // Going down to the engine shows that the form's module was really loaded: a document made
    // from the catalogue entry alone would have no data fields.
    const auto engine = app::EngineDocOf(document.Get());
    ASSERT_TRUE(engine);
    EXPECT_GT(engine->DataFieldCount(), 0);
    EXPECT_EQ(engine->GetAppEvents().Get(), form->AppEvents().Get()) << "the window's events go with the document";
    ASSERT_TRUE(document->GetDefFormul());
    EXPECT_FALSE(document->GetShortCaption().isEmpty());
    EXPECT_TRUE(form->UserProfile()->HistoryOpenedForms()->Exists(symbol)) << "the form is among the recent ones";
    EXPECT_EQ(form->GetLastNewFormulError(), app::nfe_ok);
    EXPECT_TRUE(ui.Boxes.isEmpty());
}

// A refresh the user asks for ("Pobierz teraz", "Aktualizuj spis") goes online, with the
// question when the profile says to ask; the start-up refresh goes online only when the
// profile agreed without asking.
TEST_F(NewForms, AnAskedForRefreshGoesOnlineWithTheProfilesQuestion)
{
    NewFormsWindow* form = Window();
    const auto profile = form->UserProfile();
    ASSERT_TRUE(profile);
    // The profile allows the list download but not without asking. Both calls below run under the
    // same settings, so the difference comes from the second argument alone.
    profile->SetDownloadFormulList(true);
    profile->SetDownloadFormulListNotAsk(false);
    int asked = 0;
    // Counts just the question about loading the list and rejects it, so nothing is fetched. The
    // answer has to be queued before either call, because the question runs as a modal dialog
    // inside UpdateFormList.
    ui.ModalAnswers.append([&asked](QDialog* Dialog) {
        if (dynamic_cast<app::TLoadFormsListQueryForm*>(Dialog))
            ++asked;
        return int(QDialog::Rejected);
    });
    form->UpdateFormList(interfaces::ut_none, interfaces::ut_planned);
    EXPECT_EQ(asked, 0) << "the start-up refresh does not ask";
    form->UpdateFormList(interfaces::ut_none, interfaces::ut_now);
    EXPECT_EQ(asked, 1) << "the user's refresh reaches the question";
}

TEST_F(NewForms, TheWindowsEventsOpenOnlyAllowedAddressesAndPassBoxesOn)
{
    NewFormsWindow* form = Window();
    // The events object is held on its own and outlives the window deleted further down.
    const auto events = form->AppEvents();
    // One https address with parameters, one ftp address and one program name. The first alone
    // leads to an OpenUrl call, and that call carries the address without the parameters.
    events->OnOpenWWW(QStringLiteral("https://www.example.pl/pomoc"), QStringLiteral("--remote-debugging"));
    events->OnOpenWWW(QStringLiteral("ftp://example.pl/x"), QString());
    events->OnOpenWWW(QStringLiteral("xterm"), QStringLiteral("-e sh"));
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("OpenUrl")).size(), 1);
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("OpenUrl"))[0].Args, QStringList{u"https://www.example.pl/pomoc"_qs})
        << "the parameters never reach anything";
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenDocument")), 0);
    // The answer queued here must come back through the events unchanged, with the caption handed
    // on to the box.
    ui.BoxAnswers = {platform::IDNO};
    EXPECT_EQ(events->OnMessageBox(QStringLiteral("Pytanie modułu"), QStringLiteral("Moduł"), platform::MB_YESNO),
              platform::IDNO);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("Moduł"));
    EXPECT_NE(events->OnGetAppHandle(), 0);
    EXPECT_EQ(events->OnSaveFormuls(false, 0), interfaces::TOnSaveFormulsResult::sfr_NoSave);
    delete form;
    EXPECT_EQ(events->OnGetAppHandle(), 0) << "nothing once the window is gone";
    // There is no result to check: the call must simply return although the window it would
    // refresh no longer exists.
    events->OnRefreshUserinterface(true);
}

// One row of the table below: how the catalogue entry is prepared, which switches are on, which
// buttons are pressed, and the boxes, error and number of downloads that must follow.
struct TSingleCase
{
    const char* Name;
    // Receives the fresh entry and the path of a module that exists. When it is null no entry is
    // added and the unknown symbol XYZ is asked for.
    std::function<void(apptest::TFakeFormParam&, const QString& Existing)> Setup;
    bool ProfileMissing;
    bool NoDownload;
    // Given to the boxes in order, one for each box that asks. A box with no offer needs no answer
    // here.
    QList<int> Answers;
    QStringList Boxes; // %1 is the symbol
    app::TNewFormulError Error;
    // Used twice: as the expected number of downloads and as the number of download windows that
    // get an answer.
    int Downloads;
};

TEST_F(NewForms, OneFormOfAFakeCatalogue)
{
    // A real module file, so in the two version rows the file is found and the version verdict is
    // the sole reason for the refusal.
    const QString existing = QDir(forms).filePath(QStringLiteral("PDR1.Q3M"));
    const QString tooOld = QStringLiteral("Moduł formularza PDR1 jest nieaktualny w stosunku do wersji programu. "
                                          "Należy zaktualizować moduł formularza.");
    const QString appOld = QStringLiteral("Program jest nieaktualny w stosunku do versji formularza. Aby otworzyć "
                                          "formularz należy zaktualizować program.");
    // The entry stays in the catalogue while its file is gone. That differs from an unknown
    // symbol, for which no download is offered.
    const auto missing = [](apptest::TFakeFormParam& Entry, const QString&) {
        Entry.FFileName = QStringLiteral("/nonexistent/GONE.Q3M");
    };
    // In the second missing-module row Yes starts one download, the file is still absent, and the
    // box returns with the same offer and gets No: two boxes, one download. In the last row the
    // profile's switch puts the download first, so a single box follows it. NoDownload beats that
    // same switch and also removes the offer from the text.
    const TSingleCase cases[] = {
        {"unknown symbol", nullptr, false, false, {}, {kNotFound.arg(u"XYZ"_qs)}, app::nfe_ModuleNotExist, 0},
        {"module deleted, No",
         missing,
         false,
         false,
         {platform::IDNO},
         {kNotFound.arg(u"F1"_qs) + kOffer},
         app::nfe_ModuleNotExist,
         0},
        {"module deleted, Yes twice",
         missing,
         false,
         false,
         {platform::IDYES, platform::IDNO},
         {kNotFound.arg(u"F1"_qs) + kOffer, kNotFound.arg(u"F1"_qs) + kOffer},
         app::nfe_ModuleNotExist,
         1},
        {"module too old",
         [](apptest::TFakeFormParam& Entry, const QString& File) {
             Entry.FFileName = File;
             Entry.FVersion = interfaces::mva_modulNieaktualny;
         },
         false,
         false,
         {},
         {tooOld},
         app::nfe_ModuleVersion,
         0},
        {"program too old",
         [](apptest::TFakeFormParam& Entry, const QString& File) {
             Entry.FFileName = File;
             Entry.FVersion = interfaces::mva_ProgramNieaktualny;
         },
         false,
         false,
         {},
         {appOld},
         app::nfe_AppVersion,
         0},
        {"NoDownload never downloads nor offers",
         missing,
         true,
         true,
         {},
         {kNotFound.arg(u"F1"_qs)},
         app::nfe_ModuleNotExist,
         0},
        {"the profile's switch downloads first",
         missing,
         true,
         false,
         {platform::IDNO},
         {kNotFound.arg(u"F1"_qs) + kOffer},
         app::nfe_ModuleNotExist,
         1},
    };
    NewFormsWindow* form = Window();
    // Replaces the real forms manager by a fake whose entries and downloads the rows can set and
    // count.
    apptest::TFakeFormsManager& manager = UseFakeManager();
    for (const TSingleCase& row : cases) {
        SCOPED_TRACE(row.Name);
        manager.Entries.clear();
        manager.Downloads.clear();
        // An earlier Yes is remembered outside the window. Left set by the previous row, it would
        // start downloads without the question and shift the expected boxes.
        app::DownloadAccepted() = false;
        ui.Boxes.clear();
        ui.BoxAnswers = row.Answers;
        // Builds a list of that many copies of one answer, so a row with 0 downloads has no answer
        // ready for a download window.
        ui.ModalAnswers = QList<std::function<int(QDialog*)>>(row.Downloads, &apptest::RunDownloadWindow);
        QString wanted = QStringLiteral("XYZ");
        if (row.Setup) {
            // Add returns the entry itself, and the row's setup changes it in place before the
            // form is asked for.
            row.Setup(manager.Add(QStringLiteral("F1"), QStringLiteral("Formularz pierwszy")), existing);
            wanted = QStringLiteral("F1");
        }
        form->UserProfile()->SetDownloadFormMissing(row.ProfileMissing);
        // Held off for all rows, so the profile's say in a download comes from the missing-form
        // switch alone.
        form->UserProfile()->SetDownloadCurrentVersionForm(false);
        app::TNewFormulOptions options;
        options.NoDownload = row.NoDownload;
        EXPECT_FALSE(form->AddNewFormul_({wanted, QString()}, QString(), options));
        EXPECT_EQ(BoxTexts(), row.Boxes);
        for (const auto& box : ui.Boxes)
            EXPECT_TRUE(box.Flags & platform::MB_ICONERROR);
        EXPECT_EQ(manager.Downloads.size(), row.Downloads);
        // Reading the error also resets it, which the next line checks. The order of the two lines
        // therefore matters, and a further read before them would hide the value.
        EXPECT_EQ(form->GetLastNewFormulError(), row.Error);
        EXPECT_EQ(form->GetLastNewFormulError(), app::nfe_ok) << "read once";
    }
}

TEST_F(NewForms, AfterYesLaterMissingFormsDownloadWithoutTheQuestion)
{
    NewFormsWindow* form = Window();
    apptest::TFakeFormsManager& manager = UseFakeManager();
    app::DownloadAccepted() = false;
    // With the profile's switch off, the download without a question in the second half can come
    // just from the remembered Yes.
    form->UserProfile()->SetDownloadFormMissing(false);
    manager.Add(QStringLiteral("F1"), QStringLiteral("Jeden")).FFileName = QStringLiteral("/nonexistent/A.Q3M");
    manager.Add(QStringLiteral("F2"), QStringLiteral("Dwa")).FFileName = QStringLiteral("/nonexistent/B.Q3M");
    // Yes starts the download of F1; its file is still missing afterwards, so the offer comes a
    // second time and is declined.
    ui.BoxAnswers = {platform::IDYES, platform::IDNO};
    ui.ModalAnswers = {&apptest::RunDownloadWindow};
    EXPECT_FALSE(form->AddNewFormul_({QStringLiteral("F1"), QString()}, QString(), {}));
    EXPECT_TRUE(app::DownloadAccepted());
    ui.Boxes.clear();
    // Cleared between the two halves, so that the list checked below holds the second form's
    // download alone.
    manager.Downloads.clear();
    // One answer is enough now, since the first question is skipped: it declines the offer that
    // follows the unsuccessful download.
    ui.BoxAnswers = {platform::IDNO};
    ui.ModalAnswers = {&apptest::RunDownloadWindow};
    EXPECT_FALSE(form->AddNewFormul_({QStringLiteral("F2"), QString()}, QString(), {}));
    EXPECT_EQ(manager.Downloads, QStringList{QStringLiteral("F2")}) << "downloaded before any question";
    // The entry of F2, added second, is the one marked for download.
    EXPECT_TRUE(manager.Entries[1]->FForDownload);
}

TEST_F(NewForms, WithoutAManagerTheFailureIsReportedWithItsText)
{
    NewFormsWindow* form = Window();
    // Takes away the service through which the window gets its forms manager. Even the fixture's
    // own form is then not found, and the box carries no download offer because there is nothing
    // to download with.
    platform::ResetService<app::FormsManagerGetterService>();
    EXPECT_FALSE(form->AddNewFormul_({symbol, QString()}, QString(), {}));
    EXPECT_EQ(BoxTexts(), QStringList{kNotFound.arg(symbol)});
    EXPECT_EQ(form->GetLastNewFormulError(), app::nfe_ModuleNotExist);
    // A silent call shows no box and leaves the message to the caller. The text is handed over
    // once and is empty on the next read, like the error code.
    app::TNewFormulOptions silent;
    silent.Silent = true;
    ui.Boxes.clear();
    EXPECT_FALSE(form->AddNewFormul_({symbol, QString()}, QString(), silent));
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_EQ(form->GetLastErrorText(), kNotFound.arg(symbol));
    EXPECT_EQ(form->GetLastErrorText(), QString()) << "read once";
}

// --- Batches -----------------------------------------------------------------------------------

TEST_F(NewForms, ABatchWithAnUnknownFormAsksAndNoRemovesTheOpenedOnes)
{
    NewFormsWindow* form = Window();
    // The unknown form stands between two good ones, so the batch has to go on past it before it
    // can ask whether to keep the rest.
    const QStringList symbols{symbol, QStringLiteral("XYZ"), symbol};
    ui.BoxAnswers = {platform::IDNO};
    EXPECT_TRUE(form->AddNewFormuls(symbols, QString(), false).empty());
    EXPECT_EQ(
        BoxTexts(),
        QStringList{QStringLiteral("Nie odnaleziono formularza: XYZ.\n\nCzy otworzyć pozostałe dostępne formularze?")});
    // Both good documents were already created when the question came, so No has to take them
    // back. The one tab left is "Razem".
    EXPECT_EQ(form->MojeDokumentyCount(), 0) << "No removes both new documents";
    EXPECT_EQ(form->TabBar()->count(), 1);

    ui.Boxes.clear();
    ui.BoxAnswers = {platform::IDYES};
    // The same batch answered with Yes: two documents from three symbols, and three tabs, as
    // "Razem" precedes the documents' own.
    const app::TMojeDokumenty opened = form->AddNewFormuls(symbols, QString(), false);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(form->MojeDokumentyCount(), 2);
    ASSERT_EQ(form->TabBar()->count(), 3);
    EXPECT_EQ(form->TabBar()->tabText(0), QStringLiteral("Razem"));
    // Opening must not count as an edit, or closing an untouched document would ask to save it.
    for (const auto& document : opened)
        EXPECT_FALSE(document->GetDaneDokumentu()->GetIsModified());
}

TEST_F(NewForms, ABatchWhereNothingOpensReportsOnceWithoutAQuestion)
{
    NewFormsWindow* form = Window();
    // Two failures give one box, with the plural wording and the symbols joined by a comma. The
    // question about the remaining forms is left out, as none remain.
    EXPECT_TRUE(form->AddNewFormuls({QStringLiteral("XYZ"), QStringLiteral("ABC")}, QString(), false).empty());
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Nie odnaleziono formularzy: XYZ, ABC."));
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    EXPECT_TRUE(ui.Boxes[0].Flags & platform::MB_ICONWARNING);
}

TEST_F(NewForms, AStoppingBatchLeavesNothingOpen)
{
    NewFormsWindow* form = Window();
    app::TNewFormulOptions options;
    // The good form comes first and the unknown one second, so the first document has to be
    // dropped again when the second fails. There is no choice to make: the box merely says the
    // others will not open either.
    options.StopOnError = true;
    EXPECT_TRUE(
        form->AddNewFormuls(app::TRFormSymbolAndDataIDs{{symbol, {}}, {QStringLiteral("XYZ"), {}}}, QString(), options)
            .empty());
    EXPECT_EQ(form->MojeDokumentyCount(), 0);
    ASSERT_FALSE(ui.Boxes.isEmpty());
    EXPECT_EQ(ui.Boxes[0].Text,
              kNotFound.arg(u"XYZ"_qs) + QStringLiteral("\nTakże pozostałe formularze nie zostaną otwarte."));
}

TEST_F(NewForms, ABatchKeepsTheFormBufferAt100AndRestoresIt)
{
    NewFormsWindow* form = Window();
    apptest::TFakeFormsManager& manager = UseFakeManager();
    form->AddNewFormuls({QStringLiteral("XYZ")}, QString(), false);
    // The fake notes each buffer size it is given: 100 for the time of the batch, then the former
    // 7. The size is put back although the one form asked for could not be opened.
    EXPECT_EQ(manager.BufferHistory, (std::vector<int32_t>{100, 7}));
}

// --- The chooser's road ------------------------------------------------------------------------

struct TCountCase
{
    int Count;
    bool Confirmation;
    bool WaitNotice;
};

TEST_F(NewForms, ManyChosenFormsAskFirstAndMoreThanThreeShowTheWaitNotice)
{
    // The rows sit on both sides of the two limits: 3 and 4 for the wait notice, 25 and 26 for the
    // question. The last row expects no notice because the No comes before the opening starts.
    const TCountCase cases[] = {{3, false, false}, {4, false, true}, {25, false, true}, {26, true, false}};
    for (const TCountCase& row : cases) {
        SCOPED_TRACE(row.Count);
        NewFormsWindow* form = Window();
        form->PrepareFormsChooser();
        // One shared list goes to the window and to the chooser. Both have to hold the same
        // object, as ticks made in one are read in the other.
        auto list = std::make_shared<app::TFormsList>();
        // The same form is listed over and over, already ticked, so a single real module is enough
        // for any count.
        for (int i = 0; i < row.Count; ++i)
            list->push_back({pdr, true});
        form->FFormsList = list;
        app::FormsChooser()->SetFormsList(list);
        ui.Boxes.clear();
        // Queued for all rows, although just the last one shows a box. In the others an unexpected
        // question would be caught by the check for an empty box list.
        ui.BoxAnswers = {platform::IDNO};
        form->OpenChosenForms();
        if (row.Confirmation) {
            ASSERT_EQ(ui.Boxes.size(), 1);
            // Compared by its ending, so that the text before the question may vary while the
            // number of forms has to be right.
            EXPECT_TRUE(ui.Boxes[0].Text.endsWith(
                QStringLiteral("Czy rzeczywiście chcesz otworzyć na raz %1 formularzy?").arg(row.Count)));
            EXPECT_EQ(form->MojeDokumentyCount(), 0) << "No stops";
        } else {
            EXPECT_TRUE(ui.Boxes.isEmpty());
            EXPECT_EQ(form->MojeDokumentyCount(), row.Count);
            // Each document changes the set of open ones, but storing is suspended during the
            // opening. One step counted means that a single undo takes back the whole batch.
            EXPECT_EQ(form->UndoSteps, 1) << "one undo step for the whole opening";
        }
        EXPECT_EQ(form->FastInfos.contains(QStringLiteral("Proszę czekać")), row.WaitNotice);
        delete form;
    }
}

TEST_F(NewForms, TheChooserCreatesTheDocumentTypedSearchSpaceAndTworzNowe)
{
    NewFormsWindow* form = Window();
    // Runs while the chooser's modal loop would run and plays the user: it types, ticks and
    // presses OK. NewForms goes on when it returns.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborFormularzyForm*>(Dialog);
        EXPECT_NE(chooser, nullptr);
        chooser->show();
        // The first three letters of the title are typed in lower case, so the search must ignore
        // case to find the form.
        QTest::keyClicks(chooser->EditFind, pdr->Title().left(3).toLower());
        // The search waits for a timer after the last key. Calling its handler directly applies
        // the filter at once and spares the test the delay.
        chooser->EditFindTimerTimer();
        EXPECT_EQ(chooser->FormsListBox->count(), 1);
        chooser->FormsListBox->setCurrentRow(0);
        // The key goes to the search field, not to the list: Space there ticks the selected row
        // and must not end up in the text.
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        EXPECT_EQ(chooser->FormsListBox->item(0)->checkState(), Qt::Checked);
        EXPECT_TRUE(form->FormsList()[0].Checked) << "the tick is the list's";
        EXPECT_EQ(chooser->EditFind->text(), pdr->Title().left(3).toLower()) << "Space was not typed";
        // OK closes the dialog and sets its result, which the next line returns as the outcome of
        // the modal call.
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        return int(Dialog->result());
    };
    form->NewForms(QString(), true);
    // The chooser's OK repeats once its modal loop has ended.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 2000));
    EXPECT_EQ(form->TabBar()->count(), 2);
    EXPECT_TRUE(form->TabBar()->tabText(1).startsWith(QStringLiteral("1) ")));
    EXPECT_FALSE(app::FormsChooser()->isVisible());
    EXPECT_TRUE(form->menuBar()->isEnabled());
}

TEST_F(NewForms, ADoubleClickInTheChooserOpensTheForm)
{
    NewFormsWindow* form = Window();
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborFormularzyForm*>(Dialog);
        chooser->show();
        // The row's rectangle and the mouse positions below are meaningful once the window is on
        // the screen and laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
        QListWidget* list = chooser->FormsListBox;
        EXPECT_EQ(list->count(), 1);
        list->setCurrentRow(0);
        const QRect rect = list->visualItemRect(list->item(0));
        // A user's double click reaches the list as a press first and a double click after it, so
        // both are sent. The row must end up ticked and not toggled back by the second event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        // OK was not pressed: the result comes from the double click alone, which has to accept
        // the dialog by itself.
        return int(Dialog->result());
    };
    form->NewForms(QString(), true);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 2000));
}

TEST_F(NewForms, CancellingTheChooserOpensNothingAndEnablesTheMenu)
{
    NewFormsWindow* form = Window();
    ui.ModalAnswers << [](QDialog* Dialog) {
        Dialog->show();
        // Escape rejects the dialog. NewForms then returns false, and the menu it had switched off
        // must be usable again on this road too.
        QTest::keyClick(Dialog, Qt::Key_Escape);
        return int(Dialog->result());
    };
    EXPECT_FALSE(form->NewForms(QString(), true));
    EXPECT_EQ(form->MojeDokumentyCount(), 0);
    EXPECT_TRUE(form->menuBar()->isEnabled());
}

// The window's own controls are off while either chooser is up, and on again after.
TEST_F(NewForms, TheChoosersDisableTheMenuAndBothPanelsWhileTheyAreUp)
{
    // Names a road and the call that starts it, so that both choosers go through the same checks.
    struct TChooserRoad
    {
        const char* Name;
        void (*Run)(NewFormsWindow*);
    };
    const TChooserRoad roads[] = {
        {"forms", [](NewFormsWindow* Form) { Form->NewForms(QString(), true); }},
        {"documents", [](NewFormsWindow* Form) { Form->OpenForms(); }},
    };
    for (const TChooserRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        NewFormsWindow* form = Window();
        QWidget* errorRow = form->ErrorPanel().ErrorStatusPanel;
        QWidget* testPanel = testsupport::Named<QFrame>(form, "TestInfoPanel");
        // Without this flag a road that opened no chooser would pass, since the checks inside the
        // answer would not have run at all.
        bool asked = false;
        ui.ModalAnswers << [&](QDialog* Dialog) {
            asked = true;
            EXPECT_FALSE(form->menuBar()->isEnabled());
            EXPECT_FALSE(errorRow->isEnabled());
            EXPECT_FALSE(testPanel->isEnabled());
            EXPECT_TRUE(form->statusBar()->isEnabled()) << "the wait notice shows there";
            // The dialog has to be shown first so that it can take the Escape key sent next.
            Dialog->show();
            QTest::keyClick(Dialog, Qt::Key_Escape);
            return int(Dialog->result());
        };
        road.Run(form);
        EXPECT_TRUE(asked);
        // Checked after a cancelled chooser, when no document was opened that could have refreshed
        // the window's controls in passing.
        EXPECT_TRUE(form->menuBar()->isEnabled());
        EXPECT_TRUE(errorRow->isEnabled());
        EXPECT_TRUE(testPanel->isEnabled());
        delete form;
    }
}

// Each open-mode item of the menu and of the start page's open-by menu opens the
// documents chooser in its own mode; plain "Otwórz" afterwards is back to opening.
TEST_F(NewForms, TheOpenModeItemsOpenTheDocumentsChooserInTheirModes)
{
    NewFormsWindow* form = Window();
    auto* fileMenu = form->findChild<QMenu*>(QStringLiteral("mFormularz"));
    auto* openBy = form->findChild<QMenu*>(QStringLiteral("pmOpenBy"));
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_NE(openBy, nullptr);
    struct TOpenItemCase
    {
        QMenu* Menu;
        const char* Name;
        QString Text;
        app::TOpenMode Mode;
    };
    const QString dataLinks = QStringLiteral("\"dane stałe\"");
    // The plain "Otwórz" entries come after other modes in each menu, so a mode that stuck from
    // the item before would show up there.
    const TOpenItemCase cases[] = {
        {fileMenu, "mOpenAs", QStringLiteral("Użyj dane"), app::om_OpenAs},
        {fileMenu, "mOpenAsOnlyDataLinks", QStringLiteral("Użyj tylko ") + dataLinks, app::om_OpenAsOnlyDataLinks},
        {fileMenu, "mOpenAsNewWithoutData", QStringLiteral("Nie pobieraj danych"), app::om_OpenNew},
        {fileMenu, "mDeleteSelected", QStringLiteral("Usuwanie zapisanych"), app::om_Delete},
        {fileMenu, "mOpen", QStringLiteral("Otwórz"), app::om_Open},
        {openBy, "MenuItem20", QStringLiteral("Otwórz nowy - użyj dane"), app::om_OpenAs},
        {openBy, "MenuItem21", QStringLiteral("Otwórz nowy - użyj ") + dataLinks, app::om_OpenAsOnlyDataLinks},
        {openBy, "MenuItem22", QStringLiteral("Otwórz nowy - pusty (nie pobieraj danych)"), app::om_OpenNew},
        {openBy, "pmOpenByOpen", QStringLiteral("Otwórz zapisany"), app::om_Open},
    };
    for (const TOpenItemCase& row : cases) {
        SCOPED_TRACE(row.Name);
        QAction* item = nullptr;
        // The item is looked for under its own menu first, and the whole window is searched if it
        // is not found there, since an action placed in a menu need not be its child.
        for (QAction* action : row.Menu->findChildren<QAction*>(QString::fromLatin1(row.Name)))
            item = action;
        if (!item)
            item = form->findChild<QAction*>(QString::fromLatin1(row.Name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), row.Text);
        bool shown = false;
        // Starts with a value that is itself expected in two rows. The separate flag for the
        // chooser being shown is what keeps those rows from passing when nothing opened.
        app::TOpenMode mode = app::om_Open;
        ui.ModalAnswers << [&](QDialog* Dialog) {
            if (auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog)) {
                shown = true;
                mode = chooser->OpenMode();
            }
            // Rejecting keeps each row free of opened documents, so the next item starts from the
            // same state.
            Dialog->reject();
            return int(Dialog->result());
        };
        item->trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(mode, row.Mode);
    }
    // "Otwórz jako nowy" follows "Otwórz"; "Usuwanie zapisanych" follows the export.
    const QList<QAction*> items = fileMenu->actions();
    // Gives the position of an entry by object name. A submenu is represented by an action that
    // may have no name of its own, so the menu's name is compared too. The cast on the last return
    // keeps both returns of one type, which the lambda needs.
    const auto at = [&items](const char* Name) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String(Name)
                || (items[i]->menu() && items[i]->menu()->objectName() == QLatin1String(Name)))
                return i;
        return qsizetype(-1);
    };
    EXPECT_EQ(at("mOpenAsNew"), at("mOpen") + 1);
    EXPECT_EQ(at("mDeleteSelected"), at("mSaveToFile") + 1);
    delete form;
}

TEST_F(NewForms, TheOpenByButtonPopsItsMenuUpUnderItself)
{
    NewFormsWindow* form = Window();
    // Positions are compared below, so the window needs a definite size and has to be shown before
    // its layout gives the buttons their places.
    form->resize(800, 600);
    form->show();
    auto* button = form->findChild<QToolButton*>(QStringLiteral("bOpenBy"));
    auto* open = form->findChild<QPushButton*>(QStringLiteral("bOpen"));
    auto* menu = form->findChild<QMenu*>(QStringLiteral("pmOpenBy"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([button] { return button->isVisible(); }));
    EXPECT_EQ(button->geometry().top(), open->geometry().top()) << "beside Otwórz zapisany";
    EXPECT_GT(button->geometry().left(), open->geometry().right());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([menu] { return menu->isVisible(); }));
    // The button's lower left corner in screen coordinates, since a popup menu is a window of its
    // own and is not placed relative to the button.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    // The menu is closed before its window is deleted, so no popup is open at that moment.
    menu->hide();
    delete form;
}

// --- Tabs and captions ----------------------------------------------------------------------

TEST(TabTexts, CutTo40AndEqualOnesNumbered)
{
    const QString fifty(50, u'A');
    const QString cut = QString(40, u'A') + QStringLiteral("...");
    // Cutting comes first and numbering second: captions that become equal through the cut are
    // numbered as well. A lone caption gets no number, B between two A stays plain while they get
    // 1 and 2, and 40 characters exactly are not cut.
    const struct
    {
        QStringList Captions;
        QStringList Texts;
    } cases[] = {
        {{fifty, fifty, fifty}, {cut + u"(...1)"_qs, cut + u"(...2)"_qs, cut + u"(...3)"_qs}},
        {{u"1) PDR-1"_qs}, {u"1) PDR-1"_qs}},
        {{}, {}},
        {{u"A"_qs, u"B"_qs, u"A"_qs}, {u"A(...1)"_qs, u"B"_qs, u"A(...2)"_qs}},
        {{QString(40, u'x')}, {QString(40, u'x')}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(app::NumberedTabTexts(row.Captions), row.Texts);
}

TEST_F(NewForms, TabsFollowTheOpenDocuments)
{
    NewFormsWindow* form = Window();
    form->UpdateAll(nullptr);
    EXPECT_EQ(form->TabBar()->count(), 1) << "no document: only \"Razem\"";
    // isHidden tells what the code has set on the widget itself. isVisible would be false here in
    // any case, as the window is not shown.
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("TabControl"))->isHidden());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("bNew"))->isHidden());

    ASSERT_TRUE(form->AddNewFormul({symbol, QString()}, QString(), {}));
    form->UpdateAll(nullptr);
    ASSERT_EQ(form->TabBar()->count(), 2);
    EXPECT_EQ(form->TabBar()->tabText(1), QStringLiteral("1) ") + form->GetMojeDokumenty(0)->GetShortCaption());
    // The first document swaps the two: the tabs appear and the start page's button goes away.
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("TabControl"))->isHidden());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("bNew"))->isHidden());
    EXPECT_EQ(form->PagesViewerCount(), 1);

    // Tab 0 is "Razem", so the first document has tab 1 while its viewer has index 0.
    form->TabBar()->setCurrentIndex(1);
    EXPECT_EQ(form->ActivePagesViewer(), 0);
    EXPECT_EQ(form->SelectFormulsToDelete({0}).size(), 1u) << "the tab's family";
    // The selection just checked left its marks on the document. They are cleared so that the
    // closing below makes its own selection.
    form->ClearDeletedMarks();
    // The action is merely noted here and carried out later from the event loop, so the count has
    // to be waited for.
    form->StartDeferredAction(app::TDocumentsForm::da_Close);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 0; }, 2000));
    EXPECT_EQ(form->MojeDokumentyCount(), 0) << "\"Zamknij\" closed the tab's document";
    EXPECT_EQ(form->TabBar()->count(), 1);
}

TEST_F(NewForms, TheTabMenuClosesTheOtherTabs)
{
    NewFormsWindow* form = Window();
    ASSERT_EQ(form->AddNewFormuls({symbol, symbol, symbol}, QString(), false).size(), 3u);
    QAction* remove = form->findChild<QAction*>(QStringLiteral("TabControlPopupMenuRemove"));
    QAction* others = form->findChild<QAction*>(QStringLiteral("pmCloseAllOthers"));
    ASSERT_TRUE(remove && others);
    form->TabBar()->setCurrentIndex(0);
    // Called directly in place of opening the menu: this is the step that sets the texts and the
    // visibility for the tab selected at the time.
    form->TabcontrolPopupMenuBeforePopup();
    EXPECT_EQ(remove->text(), QStringLiteral("Zamknij wszystko")) << "\"Razem\" shows every document";
    EXPECT_FALSE(others->isVisible());
    // Tab 2 belongs to the document with index 1, the middle one of three. Keeping it shows that
    // documents on both sides of the selected tab are closed.
    form->TabBar()->setCurrentIndex(2);
    form->TabcontrolPopupMenuBeforePopup();
    EXPECT_EQ(remove->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(others->isVisible());
    // Held by reference and not by index, because its index changes from 1 to 0 once the first
    // document is gone.
    const auto kept = form->GetMojeDokumenty(1);
    others->trigger();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 2000));
    EXPECT_EQ(form->GetMojeDokumenty(0), kept);
    EXPECT_EQ(form->TabBar()->count(), 2);
}

// The close button beside the tabs closes what the selected tab shows: its document,
// or on "Razem" every document.
TEST_F(NewForms, TheTabsCloseButtonClosesTheSelectedTabsDocuments)
{
    NewFormsWindow* form = Window();
    auto* close = form->findChild<QToolButton*>(QStringLiteral("bCloseTab"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isEnabled()) << "nothing open";
    ASSERT_EQ(form->AddNewFormuls({symbol, symbol, symbol}, QString(), false).size(), 3u);
    // Selects the middle document, so the check can tell it from its neighbours: the first keeps
    // its place and the third moves up from index 2 to 1.
    form->TabBar()->setCurrentIndex(2);
    ASSERT_TRUE(close->isEnabled());
    const auto first = form->GetMojeDokumenty(0);
    const auto third = form->GetMojeDokumenty(2);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([form] { return form->MojeDokumentyCount() == 2; }, 2000));
    EXPECT_EQ(form->GetMojeDokumenty(0), first);
    EXPECT_EQ(form->GetMojeDokumenty(1), third);
    EXPECT_EQ(form->TabBar()->count(), 3);
    // Selected explicitly, so the second half does not depend on which tab the window chose after
    // the closing.
    form->TabBar()->setCurrentIndex(0);
    ASSERT_TRUE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([form] { return form->MojeDokumentyCount() == 0; }, 2000));
    EXPECT_FALSE(close->isEnabled());
    delete form;
}

TEST_F(NewForms, AUserCaptionEqualToTheDefaultUpToBlanksIsCleared)
{
    NewFormsWindow* form = Window();
    const auto document = form->AddNewFormul({symbol, QString()}, QString(), {});
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    const QString standard = dane->GetFormularzeZUV_Doc()->DefaultCaption(true);
    app::TViewerDocument shown{document->GetDefFormul(), dane, 0, QString(), QString()};
    // The default caption with blanks around it. It has to count as equal, or the document would
    // keep a caption of its own that looks just like the default.
    dane->SetUserCaption(QStringLiteral("  ") + standard + QStringLiteral(" "));
    // The call does more than build a text: it also clears the stored user caption, which the next
    // line reads. It therefore has to run before that check.
    EXPECT_EQ(form->MakeLabelCaption(&shown), document->GetShortCaption());
    EXPECT_EQ(dane->UserCaptionReal(), QString());
    dane->SetUserCaption(QStringLiteral("Zeznanie Kowalskiego"));
    EXPECT_EQ(form->MakeLabelCaption(&shown), QStringLiteral("Zeznanie Kowalskiego"));
    // Without a document there is a neutral text, so callers need not check for null first.
    EXPECT_EQ(form->MakeLabelCaption(nullptr), QStringLiteral("Dokument"));
    shown.FLP = 0;
    EXPECT_EQ(form->MakeTabCaption(&shown, QStringLiteral("dotychczasowy")), QStringLiteral("dotychczasowy"))
        << "without an ordinal the caller's value stays";
}

// --- Saved documents from the documents chooser ----------------------------------------------

TEST(OpenModes, TheOpenModeTable)
{
    // "*" stands for everything in a list of exclusions or of permitted sections, while an empty
    // list sets no limit.
    const QStringList all{u"*"_qs};
    // The save question follows the source: it is required in the rows opened from a file. The
    // identifiers are kept in one case alone, a saved document opened for what it is from the
    // database.
    const struct
    {
        app::TOpenMode Mode;
        bool FromFile;
        bool AsNew;
        QStringList ExcludeExt, ExcludeSections, OnlySections;
        bool SaveQuery, ClearIDs;
    } cases[] = {
        {app::om_Open, false, false, {}, {}, {}, false, false},
        {app::om_Open, true, false, {}, {}, {}, true, true},
        {app::om_OpenAs, false, true, all, {u"EDEKLARACJE"_qs, u"DATAWYPEL"_qs}, {}, false, true},
        {app::om_OpenAsOnlyDataLinks,
         true,
         true,
         all,
         {u"EDEKLARACJE"_qs, u"DATADEKLAR"_qs, u"DATAWYPEL"_qs},
         all,
         true,
         true},
        {app::om_OpenNew, false, true, all, all, all, false, true},
    };
    for (const auto& row : cases) {
        // Mode and source packed into one number: the last digit is 1 for a file, the rest is the
        // mode.
        SCOPED_TRACE(int(row.Mode) * 10 + int(row.FromFile));
        const app::TOpenModeOptions options = app::OpenModeOptions(row.Mode, row.FromFile);
        EXPECT_EQ(options.AsNew, row.AsNew);
        EXPECT_EQ(options.ExcludeExtData, row.ExcludeExt);
        EXPECT_EQ(options.ExcludeDataLinkSections, row.ExcludeSections);
        EXPECT_EQ(options.OnlyDataLinkSections, row.OnlySections);
        EXPECT_EQ(options.SaveQueryRequired, row.SaveQuery);
        EXPECT_EQ(options.ClearIDs, row.ClearIDs);
    }
}

TEST_F(NewForms, SavedDocumentsOpenOnceAndAsNewWithoutTheirIdentifiers)
{
    NewFormsWindow* form = Window();
    const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
    ASSERT_TRUE(file);
    // A saved record to choose from, stored before the window is asked for it.
    file->NewDataDoc(QStringLiteral("ZAPIS-1"), symbol)->SetUserCaption(QStringLiteral("Zapisane"));
    ASSERT_TRUE(file->Post(false)) << file->GetErrors().toStdString();
    // The second entry is not ticked and has no record behind it. It must be skipped, and so it
    // does not show in the count of opened documents.
    const app::TDatasList chosen{{QStringLiteral("ZAPIS-1"), true}, {QStringLiteral("INNY"), false}};

    form->OpenChosenDocuments(chosen, app::om_Open, false);
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(form->GetMojeDokumenty(0)->GetDaneDokumentu()->GetID(), QStringLiteral("ZAPIS-1"));
    EXPECT_EQ(form->LoadedIDs(), QStringLiteral("ZAPIS-1"));
    form->OpenChosenDocuments(chosen, app::om_Open, false);
    EXPECT_EQ(form->MojeDokumentyCount(), 1) << "a document already open is not opened twice";

    // The record is already open, but as a source for a new document it may be used again: the
    // check for open documents applies to opening it as itself.
    form->OpenChosenDocuments(chosen, app::om_OpenAs, true);
    ASSERT_EQ(form->MojeDokumentyCount(), 2);
    const auto copy = form->GetMojeDokumenty(1)->GetDaneDokumentu();
    EXPECT_NE(copy->GetID(), QStringLiteral("ZAPIS-1")) << "saving makes a new record";
    EXPECT_TRUE(copy->GetSaveQueryRequired()) << "offered from a file";
}

TEST_F(NewForms, TheDocumentsChoosersFormsListRequestShowsTheFormsChooserAfterwards)
{
    NewFormsWindow* form = Window();
    bool shown = false;
    // The type of the dialog is noted and not just that one appeared, as the documents chooser is
    // a modal dialog too.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        shown = qobject_cast<app::TWyborFormularzyForm*>(Dialog) != nullptr;
        Dialog->reject();
        return int(Dialog->result());
    };
    // Calls the chooser's call-back directly, with no documents chooser open. The request is
    // stored and acted on by the event loop, so the forms chooser appears after the call has
    // returned.
    form->WyborDanychUserAction(nullptr, app::ua_OpenListForms);
    EXPECT_FALSE(shown) << "not from inside the documents chooser's call-back";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 2000));
    EXPECT_TRUE(form->menuBar()->isEnabled());
}

// --- Synchronisation with records saved elsewhere --------------------------------------------

TEST_F(NewForms, ANewerRecordReloadsOrClosesAndReopensTheDocument)
{
    NewFormsWindow* form = Window();
    const auto document = form->AddNewFormul({symbol, QString()}, QString(), {});
    ASSERT_TRUE(document);
    form->UpdateAll(nullptr);
    const auto dane = document->GetDaneDokumentu();
    const platform::TDateTime loaded = platform::EncodeDate(2026, 3, 1);
    // A fresh document has no record behind it. Setting both dates makes it look loaded, so the
    // later modification date below is what decides.
    dane->SetDateCreate(loaded); // as loaded from the database
    dane->SetDateModify(loaded);
    const QString id = dane->GetID();
    const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
    ASSERT_TRUE(file);
    const auto record = file->NewDataDoc(id, symbol);
    // The record gets the document's own data. The two then differ in the modification date alone,
    // and the reload cannot be put down to other contents.
    record->SetData(dane->GetAsString({}, {}));
    record->SetDateCreate(loaded);
    // Later than the date the document carries, which makes the saved record the newer one.
    record->SetDateModify(loaded + 1);
    ASSERT_TRUE(file->Post(true)) << file->GetErrors().toStdString();

    form->SynchronizeDokumenty();
    // Filled by the overridden loading method above. One entry also means that the document was
    // not reloaded twice.
    EXPECT_EQ(form->Reloaded, QStringList{id}) << "the same attachments: reloaded in place";
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_FALSE(dane->GetIsModified());
    EXPECT_TRUE(form->MojeDokumentyForCalculate().empty());

    // Other attachments: closed and queued for reopening.
    form->Reloaded.clear();
    // The document is put back to the older date, so that the same record is newer than it once
    // more and the next synchronisation has something to do.
    dane->SetDateModify(loaded);
    // A changed list of attachments cannot be taken over in place, so this time the document has
    // to be closed and opened anew.
    record->SetChildDataDocsID(QStringLiteral("INNY"));
    ASSERT_TRUE(file->Post(true));
    form->SynchronizeDokumenty();
    EXPECT_TRUE(form->Reloaded.isEmpty());
    EXPECT_EQ(form->MojeDokumentyCount(), 0);
    // Symbol and data ID are all that is kept of the closed document. They are checked at once,
    // before the event loop empties the queue.
    ASSERT_EQ(form->FDokumentyDoWczytania.size(), 1u);
    EXPECT_EQ(form->FDokumentyDoWczytania[0].FormSymbol, symbol);
    EXPECT_EQ(form->FDokumentyDoWczytania[0].DataID, id);
    // The reopening runs from the event loop, so the count goes from 0 back to 1 here and the
    // queue is empty afterwards.
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 2000)) << "reopened";
    EXPECT_TRUE(form->FDokumentyDoWczytania.empty());
}

// --- The year import's host -----------------------------------------------------------------

TEST_F(NewForms, TheMainWindowHostsTheYearImport)
{
    NewFormsWindow* form = Window();
    // The host the windows' start-up installed hands the calls to the main window.
    interfaces::IYearImportHost* host = platform::Service<interfaces::IYearImportHost>();
    ASSERT_NE(host, nullptr);
    // The host reaches the window through this global accessor, so the test makes sure that it
    // gives the window just created.
    ASSERT_EQ(app::FendoZUVForm(), form);
    // The given identifier is put on the new document. The window does not keep the document: the
    // returned reference is what holds it from here on.
    const auto imported = host->OpenImportDocument(symbol, QString(), QStringLiteral("ID-2019"));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->GetID(), QStringLiteral("ID-2019"));
    EXPECT_TRUE(imported->EngineDocument());
    EXPECT_EQ(form->MojeDokumentyCount(), 0) << "nothing stays open in the window";
    EXPECT_FALSE(host->FormShortCaption(symbol).isEmpty());
    // An unknown form gives an empty result and no message box, so the import itself decides what
    // to report.
    EXPECT_FALSE(host->OpenImportDocument(QStringLiteral("XYZ"), QString(), QString()));
    EXPECT_TRUE(ui.Boxes.isEmpty()) << "silent";

    const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
    const auto record = file->NewDataDoc(QStringLiteral("ID-2019"), symbol);
    imported->SetUserCaption(QStringLiteral("Zeznanie za 2019"));
    // Carries the document's data and its user caption over to the record, both of which are read
    // back from the record below.
    host->SaveToDataDoc(imported.Get(), record.Get(), true);
    EXPECT_FALSE(record->GetData().isEmpty());
    EXPECT_EQ(record->GetUserCaption(), QStringLiteral("Zeznanie za 2019"));
    delete form;
    // Without a main window there is no host to open documents in.
    EXPECT_FALSE(host->OpenImportDocument(symbol, QString(), QStringLiteral("ID-2020")));
    EXPECT_TRUE(host->FormShortCaption(symbol).isEmpty());
}

// --- The SPECOUT output ------------------------------------------------------------------

TEST_F(NewForms, TheSpecificationIsAppendedOnceForADocumentWithoutParent)
{
    const QString file = root.filePath(QStringLiteral("spec.xml"));
    // The same parameter twice in different case: the first is recognised although it is in lower
    // case, and the second is ignored.
    app::SpecOutCommandLine() = {QStringLiteral("/specout=") + file,
                                 QStringLiteral("/SPECOUT=") + root.filePath(QStringLiteral("other.xml"))};
    // The list of written identifiers is shared by the whole program. An ID left by another test
    // could keep this document from being written.
    app::SpecOutWrittenIDs().clear();
    NewFormsWindow* form = Window();
    {
        auto document = form->AddNewFormul_({symbol, QString()}, QString(), {});
        ASSERT_TRUE(document);
        // The specification is written when the document is released, not when it is opened.
        // Dropping the reference here makes the file ready for the check that follows.
        document = nullptr;
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    written.close();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"WINDOWS-1250\"?>\r\n"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("other.xml")))) << "only the first parameter counts";
    EXPECT_EQ(app::SpecOutWrittenIDs().size(), 1);
    // A document whose identifier was written writes nothing.
    {
        auto again = form->AddNewFormul_({symbol, QString()}, QString(), {});
        ASSERT_TRUE(again);
        // The ID must be changed while the document is still held, as it is compared at the
        // release that ends this block.
        again->GetDaneDokumentu()->SetID(app::SpecOutWrittenIDs().first());
    }
    // The same size as the text read before shows that nothing was appended.
    EXPECT_EQ(QFileInfo(file).size(), text.size());
    // The parameters are global too; left in place, they would make later tests write
    // specifications.
    app::SpecOutCommandLine().clear();
}

TEST_F(NewForms, ASpecificationFileThatCannotBeReadIsLeftAsItWas)
{
    const QString file = root.filePath(QStringLiteral("spec.xml"));
    // A directory under the file's name: the existence check succeeds while reading fails, which
    // is the case where the old contents must not be replaced.
    ASSERT_TRUE(QDir().mkpath(file)); // exists, but cannot be read as a file
    app::SpecOutCommandLine() = {QStringLiteral("/SPECOUT=") + file};
    app::SpecOutWrittenIDs().clear();
    NewFormsWindow* form = Window();
    // The result is not kept, so the document is released at the end of this statement and the
    // failed write has been reported by the next one.
    form->AddNewFormul_({symbol, QString()}, QString(), {});
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_TRUE(ui.Boxes[0].Text.startsWith(QStringLiteral("Wystąpił błąd zapisu specyfikacji formularza(-y):\n\n")));
    EXPECT_TRUE(ui.Boxes[0].Text.endsWith(QStringLiteral("\n\nZmodyfikuj parametr /SPECOUT=nazwa_pliku")));
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA"));
    EXPECT_TRUE(QFileInfo(file).isDir());
    // A failed write does not mark the document as written, so its specification is not taken for
    // done.
    EXPECT_TRUE(app::SpecOutWrittenIDs().isEmpty());
    app::SpecOutCommandLine().clear();
}

} // namespace
