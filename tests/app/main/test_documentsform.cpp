// The document window's life cycle on the real text database: the first
// initialisation and its database check, the profile's options and placement, the
// window list, the close query, and the windows made on demand.

#include "tests/app/windowfixture.h"

#include "app/main/editoroptions.h"
#include "app/main/pagesviewer.h"
#include "calc/document/tecla3document.h"
#include "core/ui/linkcommands.h"
#include "interfaces/userprofile.h"
#include "model/newer/documentdata.h"

#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

using apptest::TDatabaseMode;

// A main window that records what the later parts would do.
class RecordingMainForm final : public app::TFendoZUVForm
{
public:
    RecordingMainForm() : TFendoZUVForm(nullptr, true) { }
    // Counts the requests for the database page in place of opening it, so a test can check that
    // the failure path got there without a dialog on the screen.
    int DatabasePages = 0;
    QStringList Opened;
    // Read afresh at each close query, so a test can refuse a first close() and then allow a
    // second one on the same window.
    bool RefuseClose = false;
    // One entry for each document of each query, appended and not cleared between queries.
    std::vector<bool> MarksDuringQuery;
    // Appends the paths and opens nothing, so a second call for the same file would show as a
    // second entry.
    void OpenFormsFromFiles(const QStringList& Files) override { Opened << Files; }
    using TDocumentsForm::FormCloseQuery;

protected:
    void ShowDatabaseParamsForm() override { ++DatabasePages; }
    // Stands in for the question to the user: true lets the removal go on, false stops the close.
    bool RemoveDokumentyQuery(const app::TMojeDokumenty& ToDelete) override
    {
        // The marks are copied here because a refused close clears them again; after close()
        // returns it would be too late to see them.
        for (const auto& document : ToDelete)
            MarksDuringQuery.push_back(document->GetDeleted());
        return !RefuseClose;
    }
};

// The head of the message; the parameter rows put the database's own text or the library's name
// between it and the tail below.
const QString kDatabaseProblem = QStringLiteral("Wystąpił problem z otwarciem bazy danych: \n\n");
const QString kDatabaseProblemEnd =
    QStringLiteral("\n\nZostanie otwarte okno parametrów bazy danych.\nProszę ustawić właściwe parametry");

class DocumentsWindow : public apptest::WindowTest
{ };

TEST_F(DocumentsWindow, FirstInitialisationTakesTheProfilesAndShowsTheWindow)
{
    auto* form = new RecordingMainForm;
    EXPECT_FALSE(form->FormInitialized());
    EXPECT_FALSE(form->UserProfile());
    // The first argument shows the window and the second would leave the work to the start timer;
    // here everything is done before the call returns.
    form->FormInitialize(true, false, true);
    ASSERT_TRUE(form->FormInitialized());
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(form->UserProfile());
    ASSERT_TRUE(form->AppProfile());
    EXPECT_EQ(form->AppProfile()->AppSymbol(), QStringLiteral("VBS"));
    // The identifier is built again from the two profiles the window now holds, so this checks
    // that the settings were given the same pair. The next check fixes its beginning: the
    // application symbol, then a plus sign in percent encoding (%2B).
    EXPECT_EQ(settings->UniqueID(), app::MakeUniqueID(form->AppProfile().Get(), form->UserProfile().Get()));
    EXPECT_TRUE(settings->UniqueID().startsWith(QStringLiteral("VBS%2B")));
    EXPECT_TRUE(form->PagesViewer().Editing());
    EXPECT_FALSE(form->PagesViewer().ReadOnly());
    EXPECT_TRUE(app::FormListInitialized()) << "the start-up hook refreshed the catalogue once";
    EXPECT_TRUE(ui.Boxes.isEmpty());
}

TEST_F(DocumentsWindow, InitialisationRunsOnceAndByTheTimerWhenAsked)
{
    auto* form = new RecordingMainForm;
    form->FormInitialize(false, true, true);
    EXPECT_FALSE(form->FormInitialized()) << "only the timer was started";
    EXPECT_TRUE(form->TimerStart.isActive());
    // Zero calls show that the database check waits for the timer too, and not just the flag.
    EXPECT_EQ(apptest::TDatabaseFake::Calls, 0);
    // qWaitFor runs the event loop while it waits; without that the timer could not fire. It gives
    // up after 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 5000));
    EXPECT_FALSE(form->isVisible()) << "the timer keeps the show flag it was given";
    // The catalogue's refresh at start-up reads the database's data-stream defaults too.
    const int calls = apptest::TDatabaseFake::Calls;
    // A lower bound, since the number of calls the catalogue makes is not what is tested; the
    // exact count is kept for the comparison after the second call.
    EXPECT_GE(calls, 1);
    form->FormInitialize(true, false, true);
    EXPECT_EQ(apptest::TDatabaseFake::Calls, calls) << "a second initialisation does nothing";
}

// One way for the database check to fail, with the message box expected for it. The name serves
// both as the test's suffix and as its printed form.
struct DatabaseFailureRow
{
    const char* name;
    TDatabaseMode mode;
    QString text; // empty: no box
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type; without it a failing test would print the row as raw bytes.
void PrintTo(const DatabaseFailureRow& row, std::ostream* os)
{
    *os << row.name;
}

class DatabaseCheck : public apptest::WindowTest, public ::testing::WithParamInterface<DatabaseFailureRow>
{ };

TEST_P(DatabaseCheck, ReportsOpensTheDatabasePageAndClosesTheWindow)
{
    const DatabaseFailureRow& row = GetParam();
    // Has to come before FormInitialize, which is where the database is checked.
    UseDatabase(row.mode);
    // A QPointer turns null when the window is destroyed, so it can still be asked after Settle(),
    // when a plain pointer would dangle.
    QPointer<RecordingMainForm> form = new RecordingMainForm;
    form->FormInitialize(true, false, true);
    if (row.text.isEmpty()) {
        EXPECT_TRUE(ui.Boxes.isEmpty());
    } else {
        // ASSERT and not EXPECT: with no box the test must stop before Boxes[0] is read.
        ASSERT_EQ(ui.Boxes.size(), 1);
        EXPECT_EQ(ui.Boxes[0].Text, row.text);
        EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA!"));
        EXPECT_EQ(ui.Boxes[0].Flags, platform::MB_OK | platform::MB_ICONERROR);
    }
    // The window must outlive its own failed FormInitialize. It is still there when the call
    // returns, and gone after Settle() below.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DatabasePages, 1);
    EXPECT_FALSE(form->FormInitialized());
    // A failed check leaves the window without a user profile, as it was before the call.
    EXPECT_FALSE(form->UserProfile());
    Settle();
    EXPECT_FALSE(form) << "the window closed and went";
    EXPECT_EQ(app::DocumentsForms().Count(), 0);
}

// The raised error appears in quotation marks, the invalid database shows the library's file name,
// and the driver that is too old gives no box, though the database page is still asked for. The
// lambda's names must be unique and hold just letters, digits or underscores, as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(
    Failures, DatabaseCheck,
    ::testing::Values(DatabaseFailureRow{"Raises", TDatabaseMode::Raises,
                                         kDatabaseProblem + QStringLiteral("\"Brak dostępu do folderu danych\"")
                                             + kDatabaseProblemEnd},
                      DatabaseFailureRow{"Invalid", TDatabaseMode::Invalid,
                                         kDatabaseProblem + QStringLiteral("FendoDB.so") + kDatabaseProblemEnd},
                      DatabaseFailureRow{"TooOldDriver", TDatabaseMode::TooOld, QString()}),
    [](const ::testing::TestParamInfo<DatabaseFailureRow>& row) { return std::string(row.param.name); });

TEST_F(DocumentsWindow, EditorOptionsStartAtTheirDefaultsAndFollowTheProfile)
{
    // A reference, not a copy, so the checks below see what FormInitialize writes later.
    app::TEditorOptions& options = app::EditorOptions();
    EXPECT_EQ(options.DictionarySaveMinLengthWord, 4);
    EXPECT_TRUE(options.UseThousandSeparatorInEditing);
    EXPECT_TRUE(options.DictionaryAutoHint);
    EXPECT_FALSE(options.CurrencySeparatorsFromProfile);
    const auto installed = platform::Service<interfaces::EditingSettingsService>();
    ASSERT_TRUE(installed);
    EXPECT_FALSE(installed->UseSystemSeparators());

    // Without a profile nothing changes, either way.
    auto* form = new RecordingMainForm;
    // 7 differs from the default of 4, so a null profile that reset the options would be noticed.
    options.DictionarySaveMinLengthWord = 7;
    form->LoadApplicationParams(nullptr);
    form->SaveApplicationParams(nullptr);
    EXPECT_EQ(options.DictionarySaveMinLengthWord, 7);
    // Back to the default, so that the 6 expected below can have come from the profile alone.
    options.DictionarySaveMinLengthWord = 4;

    // The profile's values come in; separators from the profile when its source is 1.
    const auto profile = apptest::TDatabaseFake::Manager->GetUserProfile(QString());
    // The profile is filled before FormInitialize, because that call copies its values into the
    // options.
    profile->SetDictionarySaveMinLengthWord(6);
    profile->SetCurrencySeparatorsForEditingSource(interfaces::UPSD_OS);
    profile->SetDateSeparatorAndFormatForEditingSource(interfaces::UPSD_User);
    profile->SetUseThousandSeparatorInEditing(false);
    form->FormInitialize(false, false, false);
    EXPECT_EQ(options.DictionarySaveMinLengthWord, 6);
    EXPECT_TRUE(options.CurrencySeparatorsFromProfile);
    EXPECT_FALSE(options.DateFormatFromProfile) << "only the source 1 counts";
    EXPECT_FALSE(options.UseThousandSeparatorInEditing);
    EXPECT_TRUE(installed->UseSystemSeparators()) << "the editing settings are the same object";
    EXPECT_FALSE(installed->UseThousandSeparator());

    // Saving writes back all but the thousand separator.
    options.DictionaryNoSaveWord = true;
    // Set against the false held by the profile, so a save that wrote this option too would turn
    // the profile's value to true.
    options.UseThousandSeparatorInEditing = true;
    form->SaveApplicationParams(profile.Get());
    EXPECT_TRUE(profile->GetDictionaryNoSaveWord());
    EXPECT_FALSE(profile->GetUseThousandSeparatorInEditing());
    EXPECT_EQ(profile->GetCurrencySeparatorsForEditingSource(), interfaces::UPSD_OS);
    // The option is a plain flag and cannot tell the other sources apart: the profile held
    // UPSD_User, which loaded as false, and false is saved as UPSD_Form. A true flag goes back as
    // UPSD_OS.
    EXPECT_EQ(profile->GetDateSeparatorAndFormatForEditingSource(), interfaces::UPSD_Form);
}

TEST_F(DocumentsWindow, PlacementIsSavedOnDestructionAndRestoredByTheNextWindow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto* form = new RecordingMainForm;
        form->FormInitialize(false, false, true);
        // Counted from the corner of the available area, which need not be at 0,0 when a panel
        // takes up the top or left edge.
        form->move(screen.topLeft() + QPoint(30, 40));
        form->resize(640, 480);
        form->SetScale(QPointF(1.2, 1.2));
        // Deleted directly, without close(), to show that the destructor by itself writes the
        // placement.
        delete form;
    }
    const auto param =
        apptest::TDatabaseFake::Manager->GetUserProfile(QString())->GetWindowParam(QStringLiteral("FendoZUVForm"));
    EXPECT_EQ(param->GetSize(), QPoint(640, 480));
    EXPECT_EQ(param->GetPosition(), screen.topLeft() + QPoint(30, 40));
    EXPECT_FLOAT_EQ(param->GetControlsScale(), 1.2F);

    auto* again = new RecordingMainForm;
    again->FormInitialize(false, false, true);
    EXPECT_EQ(again->size(), QSize(640, 480));
    EXPECT_EQ(again->pos(), screen.topLeft() + QPoint(30, 40));
    // 1.2 kept in single precision comes back as about 1.20000005, which is off by some 5e-8; an
    // exact comparison of doubles would fail, and 1e-6 leaves room for it.
    EXPECT_NEAR(again->Scale().x(), 1.2, 1e-6) << "stored as a single";
}

TEST_F(DocumentsWindow, AStoredMinimisedWindowOpensNormal)
{
    {
        const auto param =
            apptest::TDatabaseFake::Manager->GetUserProfile(QString())->GetWindowParam(QStringLiteral("FendoZUVForm"));
        param->SetState(interfaces::wsMinimized);
        // Just the width is too small, yet the height of 400 is dropped with it: the expected size
        // is the designed 759 by 565 on both sides.
        param->SetSize(QPoint(99, 400));
    }
    auto* form = new RecordingMainForm;
    form->FormInitialize(false, false, true);
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(form->size(), QSize(759, 565)) << "a width of 99 keeps the designed size";
}

// A profile holding CtrlsScale=100000 (a scale of 1000) opens the window at its
// designed scale.
TEST_F(DocumentsWindow, AStoredScaleBeyondTheZoomRangeIsIgnored)
{
    {
        const auto param =
            apptest::TDatabaseFake::Manager->GetUserProfile(QString())->GetWindowParam(QStringLiteral("FendoZUVForm"));
        param->SetControlsScale(1000.0F);
    }
    auto* form = new RecordingMainForm;
    form->FormInitialize(false, false, true);
    // The value is dropped and not cut down to the nearest limit; a clamped scale would differ
    // from 1.0.
    EXPECT_EQ(form->Scale(), QPointF(1.0, 1.0));
}

// A placement stored at another scale or on a larger screen (with QT_SCALE_FACTOR=2 the
// same screen is half as large): the window still opens wholly on the screen.
TEST_F(DocumentsWindow, AStoredPlacementLargerThanTheScreenOpensWhollyOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        const auto param =
            apptest::TDatabaseFake::Manager->GetUserProfile(QString())->GetWindowParam(QStringLiteral("FendoZUVForm"));
        // On an available area of 1920 by 1080 this stores a left edge at 960 and a size of 3840
        // by 2160, so the right edge would lie at 4800. Neither moving nor shrinking alone can
        // bring that onto the screen.
        param->SetPosition(screen.topLeft() + QPoint(screen.width() / 2, 80));
        param->SetSize(QPoint(screen.width() * 2, screen.height() * 2));
    }
    auto* form = new RecordingMainForm;
    form->FormInitialize(true, false, true);
    // The frame's size is known once the window system has shown the window; before that
    // frameGeometry() may leave out the title bar and borders.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Run once more with QT_SCALE_FACTOR set (a test of its own): the window is drawn at it.
    if (const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); scale > 0) {
        EXPECT_DOUBLE_EQ(form->devicePixelRatioF(), scale);
    }
    EXPECT_TRUE(screen.contains(form->frameGeometry()))
        << "frame " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    delete form;
}

TEST_F(DocumentsWindow, ARefusedCloseQueryLeavesNoDeletedMark)
{
    auto* form = new RecordingMainForm;
    form->FormInitialize(false, false, true);
    // Two documents, so that clearing the mark on just the first or the last would be caught
    // below.
    form->OpenDocuments().Add(core::NewIntf<app::IMojDokument, app::TMojDokument>());
    form->OpenDocuments().Add(core::NewIntf<app::IMojDokument, app::TMojDokument>());
    form->RefuseClose = true;
    // close() answers false when the window's close event was refused.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->MarksDuringQuery, (std::vector<bool>{true, true})) << "the query saw every document marked";
    for (const auto& document : form->MojeDokumenty())
        EXPECT_FALSE(document->GetDeleted());
    EXPECT_EQ(app::DocumentsForms().Count(), 1);

    form->RefuseClose = false;
    // Made before close(), as the raw pointer may no longer be used once the window has been
    // freed.
    QPointer<RecordingMainForm> guard(form);
    EXPECT_TRUE(form->close());
    Settle();
    EXPECT_FALSE(guard) << "closing frees the window";
    EXPECT_EQ(app::DocumentsForms().Count(), 0);
}

TEST_F(DocumentsWindow, GetDocumentsFormAnswersTheLastWindowOrMakesAHiddenOne)
{
    app::TDocumentsForm* made = app::GetDocumentsForm();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<app::TFendoZUVForm*>(made), nullptr) << "of DocumentsFormClass";
    EXPECT_TRUE(made->FormInitialized());
    EXPECT_FALSE(made->isVisible());
    // The second call must find the hidden window made by the first and not make another.
    EXPECT_EQ(app::GetDocumentsForm(), made);

    app::TDocumentsForm* second = app::TDocumentsForm::NewWindow(app::DocumentsFormClass(), false);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->FormInitialized()) << "not the only window: initialised at once";
    EXPECT_EQ(app::DocumentsForms().Count(), 2);
    EXPECT_EQ(app::GetDocumentsForm(), second);
}

TEST_F(DocumentsWindow, NewWindowAnswersNothingWhenCreationRaises)
{
    // The return type has to be written out: the body has no return statement, so the lambda would
    // otherwise be taken as returning void and would not fit the window class type.
    const app::TDocumentsFormClass failing = []() -> app::TDocumentsForm* {
        throw platform::Exception(QStringLiteral("brak pamięci"));
    };
    EXPECT_EQ(app::TDocumentsForm::NewWindow(failing, true), nullptr);
    // The failed creation must leave no entry in the window list, which GetDocumentsForm draws its
    // answer from.
    EXPECT_EQ(app::DocumentsForms().Count(), 0);
}

TEST_F(DocumentsWindow, TheCommandLineOpensItsFileOnceAfterStart)
{
    const QString file = root.filePath(QStringLiteral("zeznanie.FENDZUV"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement. The
    // contents do not matter, since the recording window opens nothing.
    QFile(file).open(QIODevice::WriteOnly);
    auto* form = new RecordingMainForm;
    // Must be set before the timer starts, because the command line is handled in the start-up
    // that the timer runs.
    form->CommandLine = {QStringLiteral("/o=") + file};
    form->TimerStart.start();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 5000));
    // The whole list is compared, so a second opening would fail here, and so would a path that
    // kept its "/o=" prefix.
    EXPECT_EQ(form->Opened, QStringList{file});
}

TEST_F(DocumentsWindow, TheHideInfoLinkRemovesTheApplicationNotice)
{
    settings->AddAppError(QStringLiteral("nowa"), interfaces::TFormularzeZUV_ErrorRange{},
                          QStringLiteral("Nowa wersja"), QString(), QString());
    ASSERT_EQ(settings->ErrorCount(), 1);
    // The link's parameter is the key under which the notice was added, and that is how the
    // handler finds the one to remove.
    EXPECT_TRUE(core::ExecuteCmdHandler(QStringLiteral("HideInfo"), QStringLiteral("nowa"), nullptr));
    EXPECT_EQ(settings->ErrorCount(), 0);
}

TEST_F(DocumentsWindow, AMissingHelpFileIsReported)
{
    auto* form = new RecordingMainForm;
    // Called on a window that was not initialised, so the report needs neither a profile nor the
    // database.
    form->OpenHelpForApp();
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Nie znaleziono pliku pomocy."));
}

TEST_F(DocumentsWindow, TheMainWindowShowsItsFileItemsAndHidesTheDebugMenu)
{
    auto* form = new RecordingMainForm;
    // Looks the action up by its object name at any depth below the window and answers null when
    // there is none.
    const auto action = [form](const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); };
    ASSERT_NE(action("mNewWindow"), nullptr);
    EXPECT_FALSE(action("mNewWindow")->isVisible());
    EXPECT_TRUE(action("mOpenFromFile")->isVisible());
    EXPECT_TRUE(action("mSaveToFile")->isVisible());
    // Asked through the menu's action, which decides whether its entry is shown; the QMenu itself
    // counts as hidden until it is popped up.
    EXPECT_FALSE(form->findChild<QMenu*>(QStringLiteral("mDEBUG"))->menuAction()->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("FENDO ZUV standard"));
    EXPECT_EQ(form->size(), QSize(759, 565));
    form->FormInitialize(false, false, false);
    EXPECT_TRUE(action("pmRename")->isVisible());
    EXPECT_TRUE(action("mClipBrdPaste")->isVisible());
}

TEST_F(DocumentsWindow, TheProfilesDisplayOptionsGoIntoADocument)
{
    auto* form = new RecordingMainForm;
    const auto profile = apptest::TDatabaseFake::Manager->GetUserProfile(QString());
    profile->SetFontName(QStringLiteral("Liberation Serif"));
    profile->SetFontColor(0x00336699); // blue 0x33, green 0x66, red 0x99
    profile->SetFontStyles(3);
    profile->SetUpperCaseOutputText(true);
    // This option and the next get opposite values, so a mix-up of the two while copying would
    // show.
    profile->SetAlwaysNullVisibleInCurrencyResult(true);
    profile->SetAlwaysNullVisibleInNumbersResult(false);
    profile->SetZakKwotBezDec(true);
    // The document is given a bare pointer to the engine. Declared first, the engine's holder is
    // released last, after the document.
    const platform::IntfPtr<calc::document::TTecla3Fields> engine(core::New<calc::document::TTecla3Fields>());
    const auto document =
        core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(engine.Get(), nullptr, QString());
    form->LoadDaneDokumentuParamsFromUserProfile(document.Get(), nullptr);
    EXPECT_TRUE(document->GetFontNameForEdit().isEmpty()) << "nothing without a profile";
    form->LoadDaneDokumentuParamsFromUserProfile(document.Get(), profile.Get());
    EXPECT_EQ(document->GetFontNameForEdit(), QStringLiteral("Liberation Serif"));
    // The profile keeps blue in the high byte and red in the low one, the editor the reverse:
    // 0x00336699 has red 0x99, green 0x66 and blue 0x33, which gives 0x996633, with 0xFF in front
    // for full opacity.
    EXPECT_EQ(document->GetFontColorForEdit(), 0xFF996633U) << "the editor's alpha colour";
    EXPECT_EQ(document->GetFontStylesForEdit(), 3);
    EXPECT_TRUE(document->GetUpperCaseOutputText());
    EXPECT_TRUE(document->GetAlwaysNullVisibleInCurrencyResult());
    EXPECT_FALSE(document->GetAlwaysNullVisibleInNumbersResult());
    EXPECT_TRUE(document->GetZakKwotBezDec());
}

} // namespace
