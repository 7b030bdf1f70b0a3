// The program's main window on a real display, as the program body starts it on the
// demonstration folder that scripts/run seeds (the start page as the user first sees
// it), and boxes and dialogs of the user-interface services. The program starts once
// in this process: the registry keeps the folders of its first start.

#include "app/dialogs/errorsexistsqueryform.h"
#include "app/dialogs/savequeryform.h"
#include "app/dialogs/wybordanychform.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/editoroptions.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/program.h"
#include "app/main/windowsstartup.h"
#include "app/services/qtuiservices.h"
#include "app/startup.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "editor/windows/errorbox.h"
#include "interfaces/enginedocument.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/env_guard.h"
#include "tests/support/named.h"
#include "tests/support/registry_guard.h"
#include "tests/support/screenshots.h"
#include "tests/support/waituntil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Ctrl+A as the keyboard delivers it: the control character as its text (QTest would
// send the letter, which an amount field takes for the start of a formula).
void SelectAllKeys(QWidget* Widget)
{
    // The text is code 1, which is "A" (65) minus 64, while the event still carries Qt::Key_A with
    // the Control modifier. A widget that matches the shortcut by its key and one that reads the
    // text both see the same stroke.
    QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
}

// Gives a case its own temporary root. SetUp points the environment into it before the case makes
// any program object, and TearDown clears the program's state while the variables still point
// there, because the guards restore them only when the fixture is destroyed.
class MainWindowOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the case's body, so nothing starts on the
        // user's real folders. TearDown still runs.
        ASSERT_TRUE(root.isValid());
        // The root doubles as XDG_RUNTIME_DIR below, and the XDG rules want that folder open to
        // its owner alone (mode 0700).
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        // The registry folder lies inside the XDG_CONFIG_HOME set just above, so the settings and
        // the registry share one tree and disappear with root.
        registryDir.Set(root.filePath(QStringLiteral("config/formularze")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        // The program's default folders (personal and shared documents) lie inside.
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("shared"))));
        // Of the folders named above only home is made here. The others are just names until
        // something creates them.
        QDir().mkpath(root.filePath(QStringLiteral("home")));
    }
    // The cases share one process here: what a program makes once is made again.
    void TearDown() override
    {
        // The windows are reset before the application state. Keep this order when adding further
        // resets.
        app::ResetWindowsForTests();
        app::ResetForTests();
    }

    testsupport::RegistryDirGuard registryDir; // first: it reads the environment the others restore
    testsupport::EnvGuard runtimeDir{"XDG_RUNTIME_DIR"};
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    testsupport::EnvGuard dataDir{"XDG_DATA_HOME"};
    testsupport::EnvGuard homeDir{"HOME"};
    testsupport::EnvGuard dataDirs{"XDG_DATA_DIRS"};
    // Declared last and therefore destroyed first: the folder is removed while the variables still
    // name it, and after that the guards put the old values back.
    QTemporaryDir root;
};

#ifdef FZ_DEMO_SEED
// One long session in which later steps build on earlier ones: the document made first is the one
// saved, reopened, filled in and sent to print. A failed ASSERT therefore ends the case at once,
// while a failed picture is an EXPECT and lets it go on. The case is compiled only when the build
// defines FZ_DEMO_SEED, the program that fills the folder.
TEST_F(MainWindowOnScreen, TheMainWindowOnTheDemonstrationFolder)
{
    const QString demo = root.filePath(QStringLiteral("demo"));
    QProcess seed;
    // Taken after SetUp, so the seeding program inherits the temporary folders and writes its
    // settings where this process will look for them. The offscreen platform frees it from needing
    // the display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    seed.setProcessEnvironment(environment);
    seed.start(QStringLiteral(FZ_DEMO_SEED), {demo, QStringLiteral(FZ_SAMPLE_FORM)});
    // False both when the program could not be started and when it runs longer than 60 seconds.
    // The exit code on the next line means something only after this has passed.
    ASSERT_TRUE(seed.waitForFinished(60000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();

    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    app::TFendoZUVForm* form = body.MainWindow();
    ASSERT_NE(form, nullptr);
    // Initialisation may finish after Start has returned, so the wait keeps the event loop
    // running, for up to 10 seconds, until the form reports it.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 10000));
    EXPECT_TRUE(form->UserProfile());
    // Passing the stored path through QDir evens out its spelling, so a trailing slash in the
    // settings does not fail the comparison.
    EXPECT_EQ(QDir(store::ApplicationSettings()->KatalogDanych()).absolutePath(),
              QDir(demo).filePath(QStringLiteral("dane")))
        << "the seeded settings name the demonstration folder's database";
    // SaveScreenshot hands back a string, and an empty one counts as a picture that was not made.
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-mainwindow")).isEmpty());
    // The start page's open-by button with its menu of open modes.
    auto* openBy = form->findChild<QToolButton*>(QStringLiteral("bOpenBy"));
    auto* openByMenu = form->findChild<QMenu*>(QStringLiteral("pmOpenBy"));
    ASSERT_TRUE(openBy && openByMenu);
    QTest::mouseClick(openBy, Qt::LeftButton);
    EXPECT_TRUE(testsupport::WaitUntil([openByMenu] { return openByMenu->isVisible(); }));
    EXPECT_FALSE(testsupport::SaveScreenshot(*openByMenu, QStringLiteral("app-openby")).isEmpty());
    // An open pop-up menu grabs the mouse and the keyboard, so it has to be gone before the
    // chooser below is driven.
    openByMenu->hide();

    // "Nowy": the forms chooser lists PDR-1; searched, ticked and made, it opens in a tab.
    QString chooserShot;
    // Stays -1 if the timer finds no chooser, which tells that case apart from a chooser with an
    // empty list (0).
    int listed = -1;
    // NewForms does not return while its modal chooser is open, so the user's part is queued
    // beforehand. The timer fires inside the chooser's own event loop, 300 ms later. If no chooser
    // is up by then, the lambda leaves and the checks after the call report it. The modal dialogs
    // further down are driven in the same way.
    QTimer::singleShot(300, [&] {
        auto* chooser = qobject_cast<app::TWyborFormularzyForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        QTest::keyClicks(chooser->EditFind, QStringLiteral("pdr"));
        // The search timer's handler is called directly, so the rows are counted after the search
        // for "pdr" without waiting for the timer to run out.
        chooser->EditFindTimerTimer();
        listed = chooser->FormsListBox->count();
        chooser->FormsListBox->setCurrentRow(0);
        // The Space goes to the search box, not to the list, and is meant to tick the row made
        // current just before.
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        QTest::qWait(100);
        chooserShot = testsupport::SaveScreenshot(*chooser, QStringLiteral("app-formschooser"));
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    });
    form->NewForms(QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 5000));
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(chooserShot.isEmpty());
    // Tab 0 is the start page and tab 1 the new document. This is why index 1 selects the document
    // here and again after it is reopened.
    ASSERT_EQ(form->TabBar()->count(), 2);
    form->TabBar()->setCurrentIndex(1);
    QTest::qWait(200);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-newdocument")).isEmpty());

    // Closing the tab of the changed document asks first; "Zapisz" stores it and the
    // tab closes.
    form->GetMojeDokumenty(0)->GetDaneDokumentu()->SetUserCaption(QStringLiteral("Zeznanie Kowalskiego 2025"));
    // Nothing has been typed, so the change mark is set by hand to bring up the question about
    // saving. The caption set just above is the name by which the document is looked up in the
    // chooser later.
    form->GetMojeDokumenty(0)->GetDaneDokumentu()->SetIsModified(true);
    QString queryShot;
    QTimer::singleShot(300, [&] {
        auto* query = qobject_cast<app::TSaveQueryForm*>(QApplication::activeModalWidget());
        if (!query)
            return;
        query->ListBox->setCurrentRow(0);
        QTest::qWait(100);
        queryShot = testsupport::SaveScreenshot(*query, QStringLiteral("app-savequery"));
        QTest::mouseClick(query->bSave, Qt::LeftButton);
    });
    // The close may run after this call has returned. The wait below keeps the event loop going,
    // in which the close, its question and the timer get their turn. A count of 0 then shows that
    // the question was answered and the tab is gone.
    form->StartDeferredAction(app::TDocumentsForm::da_Close);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 0; }, 5000));
    EXPECT_FALSE(queryShot.isEmpty());

    // "Otwórz" (Ctrl+O; the key needs an active window, which a bare X server does not
    // give): the documents chooser lists the saved return; ticked and opened, it is back.
    QString docsShot;
    QStringList docsListed;
    QTimer::singleShot(300, [&] {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        for (int i = 0; i < chooser->DatasListBox->count(); ++i)
            docsListed << chooser->DatasListBox->text(i);
        // A negative row means that the saved return is not listed. Nothing is ticked then, but
        // the picture is still taken and OK still pressed, so the list check below can name the
        // cause.
        const int saved = chooser->DatasListBox->FindRow(QStringLiteral("Zeznanie Kowalskiego 2025"));
        if (saved >= 0) {
            chooser->DatasListBox->setCurrentRow(saved);
            QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        }
        QTest::qWait(100);
        docsShot = testsupport::SaveScreenshot(*chooser, QStringLiteral("app-docchooser"));
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    });
    form->activateWindow();
    // trigger() comes back only after the chooser has been closed, since its slot runs the dialog.
    // The results are therefore checked directly below, without a wait; only the opened document
    // is waited for.
    form->findChild<QAction*>(QStringLiteral("mOpen"))->trigger();
    EXPECT_FALSE(docsShot.isEmpty()) << "Ctrl+O showed the documents chooser";
    EXPECT_TRUE(docsListed.contains(QStringLiteral("Zeznanie Kowalskiego 2025")));
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MojeDokumentyCount() == 1; }, 5000));
    // The caption was set before saving, so reading it here shows that it survived the way into
    // the database and back.
    EXPECT_EQ(form->GetMojeDokumenty(0)->GetDaneDokumentu()->GetUserCaption(),
              QStringLiteral("Zeznanie Kowalskiego 2025"));

    // Its pages in the window: a click on "wspólnie z małżonkiem" turns the switch on.
    form->TabBar()->setCurrentIndex(1);
    QTest::qWait(200);
    auto* viewer = qobject_cast<editor::TFMPagesViewer*>(form->GetPagesViewers(0)->Widget());
    ASSERT_TRUE(viewer) << "the window shows the page editor's viewer";
    ASSERT_EQ(viewer->RysownikCount(), 3);
    editor::TFieldRectangle* joint = nullptr;
    editor::TFMRysownik* page = nullptr;
    // Both loops test joint, so the search ends at the first match and page keeps the page that
    // owns it. The page is needed because DrawerRect is in that page's own coordinates. Rectangles
    // may have no data field, hence the null test before the symbol is read.
    for (int p = 0; p < viewer->RysownikCount() && !joint; ++p)
        for (int i = 0; i < viewer->Rysownik(p)->FieldRectangleCount() && !joint; ++i)
            if (editor::TFieldRectangle* r = viewer->Rysownik(p)->GetFieldRectangle(i);
                r->DataField() && r->DataField()->Symbol() == u"19_2") {
                joint = r;
                page = viewer->Rysownik(p);
            }
    ASSERT_TRUE(joint);
    // A click can reach the field only if it lies inside the visible area, so it is scrolled into
    // view first, with margins of 50 across and 200 down.
    viewer->ensureVisible(QRectF(page->mapToScene(joint->DrawerRect).boundingRect()), 50, 200);
    QTest::qWait(100);
    // The click point goes from the page to the scene and then to the viewport. It is sent to
    // viewport() because a scroll area receives its mouse events there, and mapFromScene gives
    // coordinates of that widget.
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewer->mapFromScene(page->mapToScene(joint->DrawerRect.center())));
    QTest::qWait(100);
    EXPECT_EQ(joint->Text(), u"!!x");
    // The document came fresh from the database, so this mark comes from the click itself.
    EXPECT_TRUE(form->GetMojeDokumenty(0)->GetDaneDokumentu()->GetIsModified());
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-pdr1-switch")).isEmpty());

    // The view buttons' pop-up tool bars over the pages: navigation, then layout.
    form->bGotoClick();
    QTest::qWait(150);
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());
    EXPECT_GT(testsupport::Named<QTreeWidget>(form, "TreeView")->topLevelItemCount(), 0);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-navigation-toolbar")).isEmpty());
    // The navigation bar is closed before the layout bar is opened, so the next picture shows one
    // bar at a time.
    form->CloseTreeViewToolBar();
    form->bRealignMenuClick();
    QTest::qWait(100);
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "RealignToolBar")->isVisible());
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-layout-toolbar")).isEmpty());
    form->CloseToolBars();
    form->bPrintMenuClick();
    QTest::qWait(100);
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "PrintToolBar")->isVisible());
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-print-toolbar")).isEmpty());
    form->CloseToolBars();
    EXPECT_FALSE(testsupport::Named<QFrame>(form, "PrintToolBar")->isVisible());
    // Typed as a user types: a click on the field, the keys to the window's focused
    // widget (the open field's memo), Enter. A name, an income amount whose totals
    // follow, and a date.
    const auto engine = app::EngineDocOf(form->GetMojeDokumenty(0));
    ASSERT_TRUE(engine);
    // A bare X server has no window manager to bring the window back after the choosers.
    form->activateWindow();
    // The keys below go to the application's focus widget, which exists only while one of its
    // windows is active. Without this the typing would fall back to the viewer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // A symbol that is not found reads as empty text instead of crashing. The comparisons below
    // fail on it, even the one for the total, because it would then be empty both before and
    // after.
    const auto valueOf = [&](const QString& Symbol) {
        const auto field = engine->DataFieldBySymbol(Symbol, false, 0);
        return field ? field->GetValueAsText() : QString();
    };
    // Asked again for each stroke or run of keys, because opening a field moves the focus into its
    // memo. Focus outside the viewer, or no focus at all, falls back to the viewer itself.
    const auto keys = [viewer]() -> QWidget* {
        QWidget* focused = QApplication::focusWidget();
        return focused && viewer->isAncestorOf(focused) ? focused : viewer;
    };
    // Returns the first rectangle bound to Symbol and, through On, the page whose coordinates it
    // uses. On is left unchanged when nothing is found, so test the result before using it.
    const auto rectOf = [viewer](const QString& Symbol, editor::TFMRysownik*& On) -> editor::TFieldRectangle* {
        for (int p = 0; p < viewer->RysownikCount(); ++p)
            for (int i = 0; i < viewer->Rysownik(p)->FieldRectangleCount(); ++i)
                if (editor::TFieldRectangle* r = viewer->Rysownik(p)->GetFieldRectangle(i);
                    r->DataField() && r->DataField()->Symbol() == Symbol) {
                    On = viewer->Rysownik(p);
                    return r;
                }
        return nullptr;
    };
    // Opens a field by a click and replaces its content, leaving it open so that the caller can
    // look at it before pressing Enter. Null means that the field was not found, that no text
    // editor opened, or that one opened on another field. The callers use the returned editor only
    // before they send Enter.
    const auto typeInto = [&](const QString& Symbol, const QString& Text) -> editor::TMainTextEditor* {
        editor::TFMRysownik* on = nullptr;
        editor::TFieldRectangle* rect = rectOf(Symbol, on);
        if (!rect)
            return nullptr;
        viewer->ensureVisible(QRectF(on->mapToScene(rect->DrawerRect).boundingRect()), 50, 200);
        QTest::qWait(50);
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                          viewer->mapFromScene(on->mapToScene(rect->DrawerRect.center())));
        QTest::qWait(50);
        editor::TFMRysownik* editing = viewer->FocusedRysownik();
        auto* editor = editing ? dynamic_cast<editor::TMainTextEditor*>(editing->FieldEditor()) : nullptr;
        // The click may land on a neighbouring field or leave the old editor open, so the editor
        // has to belong to the wanted rectangle before any key is sent.
        if (!editor || editor->FieldRectangle() != rect)
            return nullptr;
        // Selecting everything first makes the typed text replace the old value instead of being
        // added to it.
        SelectAllKeys(keys());
        QTest::keyClicks(keys(), Text, Qt::NoModifier, 5); // a hand's pace
        QTest::qWait(50);
        return editor;
    };
    ASSERT_TRUE(typeInto(QStringLiteral("6"), QStringLiteral("Kowalczyk")));
    QTest::keyClick(keys(), Qt::Key_Return);
    QTest::qWait(50);
    // Compared in capitals, so the check holds whether or not the field changes the case of
    // "Kowalczyk".
    EXPECT_EQ(valueOf(QStringLiteral("6")).toUpper(), u"KOWALCZYK");

    // The total is read before the income is typed. Only the fact that it changes is checked, so
    // the case does not depend on the form's sums.
    const QString total = valueOf(QStringLiteral("53"));
    editor::TMainTextEditor* amount = typeInto(QStringLiteral("23"), QStringLiteral("180000"));
    ASSERT_TRUE(amount);
    // This and the two checks after it need the editor open, so they come before Enter.
    EXPECT_TRUE(amount->IsEditFocused()) << "the memo holds the window's focus";
    EXPECT_TRUE(amount->CaretShown());
    EXPECT_NE(amount->Edit()->Text(), u"180000") << "grouped while typed";
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-pdr1-typing")).isEmpty());
    QTest::keyClick(keys(), Qt::Key_Return);
    QTest::qWait(50);
    // Only the leading "180" is compared, which leaves the grouping and decimal signs open: "180
    // 000,00" and "180.000" would both pass.
    EXPECT_TRUE(valueOf(QStringLiteral("23")).startsWith(QStringLiteral("180")))
        << valueOf(QStringLiteral("23")).toStdString();
    EXPECT_NE(valueOf(QStringLiteral("53")), total) << "the total follows";

    // Empty text opens the field and selects its content without typing. The date can be composed
    // only now, because its format is read from the open editor.
    editor::TMainTextEditor* date = typeInto(QStringLiteral("8"), QString());
    ASSERT_TRUE(date);
    QString typed = date->DateFormat;
    // Puts 1 February 1990 into the editor's own pattern: "dd-mm-yyyy" would become "01-02-1990",
    // and "yyyy-mm-dd" would become "1990-02-01". The digits put in contain no pattern letters, so
    // the order of the three replacements does not matter.
    typed.replace(QStringLiteral("yyyy"), QStringLiteral("1990"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("dd"), QStringLiteral("01"), Qt::CaseInsensitive);
    QTest::keyClicks(keys(), typed);
    QTest::keyClick(keys(), Qt::Key_Return);
    QTest::qWait(50);
    // The stored text runs year, month, day with "~" between them, whatever the pattern typed in.
    // Day and month differ, so a swap would show as 1990~01~02.
    EXPECT_EQ(engine->DataFieldBySymbol(QStringLiteral("8"), false, 0)->GetInputText(), u"1990~02~01");
    // Enter may leave a field open, so editing is ended here and the later steps start without an
    // editor.
    EXPECT_TRUE(viewer->StopEditor(false));
    EXPECT_FALSE(viewer->IsEditing());
    // The typed income with its row and the new totals.
    editor::TFMRysownik* totalPage = nullptr;
    editor::TFieldRectangle* totalRect = rectOf(QStringLiteral("53"), totalPage);
    ASSERT_TRUE(totalRect);
    viewer->ensureVisible(QRectF(totalPage->mapToScene(totalRect->DrawerRect).boundingRect()), 50, 200);
    QTest::qWait(100);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-pdr1-typed")).isEmpty());
    // The error window open over the return with every check detected, and a notice of
    // the program's own.
    store::TParametryAplikacji* settings = store::GetParametryAplikacji();
    ASSERT_TRUE(settings);
    // The notice makes sure that there is a message, both for the error window here and for the
    // question before printing. It is withdrawn at the end under the same first argument,
    // "Aktualizacja".
    settings->AddAppError(
        QStringLiteral("Aktualizacja"), interfaces::er_Mid, QStringLiteral("Dostępna jest nowa wersja programu"),
        QStringLiteral("Zaktualizuj program, aby korzystać z najnowszych wzorów formularzy."), QString());
    form->ErrorPanel().cAllErrors->setChecked(true);
    QTest::qWait(300);
    // The test ticks cAllErrors alone, so a checked bOpenErrorBox shows that the panel opened its
    // error window by itself.
    EXPECT_TRUE(form->ErrorPanel().bOpenErrorBox->isChecked());
    EXPECT_GT(form->ErrorPanel().ErrorBox->ErrorCount(), 0);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-errorpanel")).isEmpty());
    // The error area dragged taller by its lower edge.
    QWidget* edge = form->ErrorPanel().ErrorScrollBoxSplitter;
    ASSERT_TRUE(edge->isVisible());
    const int areaBefore = testsupport::Named<QWidget>(form, "ErrorScrollBox")->height();
    {
        // The drag starts at (10, 2) inside the splitter and ends 80 lower. Local and global
        // positions are moved together, so the result is the same whichever of them the splitter
        // reads.
        const QPointF at(10, 2);
        const QPointF global = edge->mapToGlobal(at);
        const QPointF down(0, 80);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edge, &press);
        // A move has no button of its own (NoButton) but reports the left one as held. The release
        // below is the reverse: it names the left button and reports none held any more.
        QMouseEvent move(QEvent::MouseMove, at + down, global + down, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edge, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + down, global + down, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(edge, &release);
    }
    QTest::qWait(100);
    // The height has to grow by exactly the 80 dragged, so a limit on the area's size or a
    // rounding would fail here.
    EXPECT_EQ(testsupport::Named<QWidget>(form, "ErrorScrollBox")->height(), areaBefore + 80);
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-errorarea-dragged")).isEmpty());
    // The form menu with its document items: note, clearing, closing.
    auto* formMenu = form->findChild<QMenu*>(QStringLiteral("mFormularz"));
    ASSERT_TRUE(formMenu);
    // The menu is popped up directly and not through the menu bar, so the state of its items is
    // refreshed by hand first.
    form->MenuStateRefresh();
    // popup() returns at once, unlike exec(), so the picture can be taken from here without a
    // timer.
    formMenu->popup(form->mapToGlobal(QPoint(4, form->menuBar()->height())));
    QTest::qWait(150);
    EXPECT_EQ(testsupport::Named<QAction>(form, "mCloseForm")->text(), QStringLiteral("Zamknij formularz"));
    EXPECT_FALSE(testsupport::SaveScreenshot(*formMenu, QStringLiteral("app-formmenu")).isEmpty());
    formMenu->hide();
    // The same bar from the keyboard: Alt+W opens "Widok"; Esc twice leaves the bar.
    {
        auto* viewMenu = testsupport::Named<QMenu>(form, "mView");
        QMenuBar* bar = form->menuBar();
        // While a pop-up is open it takes the keys, so Alt+W would never reach the menu bar. The
        // wait makes sure that the form menu is gone.
        ASSERT_TRUE(testsupport::WaitUntil([] { return !QApplication::activePopupWidget(); }, 2000));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_W, Qt::AltModifier);
        EXPECT_TRUE(testsupport::WaitUntil([viewMenu] { return viewMenu->isVisible(); }, 2000));
        EXPECT_FALSE(testsupport::SaveScreenshot(*viewMenu, QStringLiteral("app-viewmenu-keyboard")).isEmpty());
        // The first Esc closes the menu but can leave its title active in the bar, and the second
        // one is sent only in that case. Both are conditional so that no stray Esc reaches the
        // form.
        if (viewMenu->isVisible())
            QTest::keyClick(viewMenu, Qt::Key_Escape);
        ASSERT_TRUE(testsupport::WaitUntil([] { return !QApplication::activePopupWidget(); }, 2000));
        if (bar->activeAction())
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : bar, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::WaitUntil([bar] { return !bar->activeAction(); }, 2000));
    }
    // The document pop-up menu, with the form's help item.
    QMenu* documentMenu = testsupport::Named<QMenu>(form, "pmDokument");
    ASSERT_TRUE(documentMenu);
    // Called by hand, as the menu is not opened by a right click here and its items have to be
    // prepared before it shows.
    form->pmDokumentBeforePopup(QString());
    documentMenu->popup(form->mapToGlobal(QPoint(form->width() / 2, form->height() / 3)));
    QTest::qWait(150);
    EXPECT_FALSE(testsupport::SaveScreenshot(*documentMenu, QStringLiteral("app-documentpopup")).isEmpty());
    documentMenu->hide();

    // Printing the return: with the program's notice among the messages the error
    // question comes first; "OK" opens the print window over the document window with
    // the return's pages in its preview; "Zamknij" ends it without printing.
    QString errorsShot, printShot;
    QWidget* printOwner = nullptr;
    QTimer printDriver;
    printDriver.setInterval(200);
    // A repeating timer, because Print brings up two modal windows one after the other within a
    // single call. Which window is on top decides the branch, and an empty picture string means
    // that its picture is still to be taken.
    QObject::connect(&printDriver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* query = qobject_cast<app::TErrorsExistsQueryForm*>(modal); query && errorsShot.isEmpty()) {
            errorsShot = testsupport::SaveScreenshot(*query, QStringLiteral("app-print-errorsquery"));
            // The click is put off to the next turn of the event loop, so this slot does not close
            // the window it is still working on. With the button as the context object, the click
            // is dropped if the button is destroyed first.
            QTimer::singleShot(0, query->bOK, [ok = query->bOK] { QTest::mouseClick(ok, Qt::LeftButton); });
        } else if (modal && modal->inherits("print::TPrintForm") && printShot.isEmpty()) {
            QTest::qWait(500);
            printShot = testsupport::SaveScreenshot(*modal, QStringLiteral("app-print-window"));
            // Read while the print window still exists. After the call the pointer is only
            // compared with the form.
            printOwner = modal->parentWidget();
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text() == u"Zamknij")
                    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
    });
    printDriver.start();
    // Blocks until both windows are gone, which is why the timer is started before and stopped
    // right after. The result is false because the print window is closed without printing.
    const bool printed = form->Print(QString(), true, false, false);
    printDriver.stop();
    EXPECT_FALSE(printed) << "closed without printing";
    EXPECT_FALSE(errorsShot.isEmpty()) << "the error question came first";
    EXPECT_FALSE(printShot.isEmpty());
    EXPECT_EQ(printOwner, form) << "the print window belongs to the document window";
    form->ErrorPanel().cAllErrors->setChecked(false);
    settings->RemoveAppError(QStringLiteral("Aktualizacja"));
    // With the change mark left on, the shutdown could ask about saving, and no timer is waiting
    // to answer.
    form->GetMojeDokumenty(0)->GetDaneDokumentu()->SetIsModified(false);
    body.ShutDown();
}
#endif

TEST_F(MainWindowOnScreen, TheLogInDialog)
{
    app::TQtUIServices ui;
    QString shot;
    // Queued before LoginPassword, which blocks while its dialog is open. The fields are found by
    // object name, so renaming them in the dialog breaks this case.
    QTimer::singleShot(200, [&shot] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("Login"))->setText(QStringLiteral("Łucja Żółć"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("tajne"));
        shot = testsupport::SaveScreenshot(*dialog, QStringLiteral("app-login"));
        // Ends the dialog as accepted, on which LoginPassword returns true and fills both
        // variables passed by reference.
        dialog->accept();
    });
    QString login;
    QString password;
    EXPECT_TRUE(ui.LoginPassword(QStringLiteral("Serwer pośredniczący proxy.example.pl"), login, password));
    EXPECT_EQ(login, QStringLiteral("Łucja Żółć"));
    EXPECT_EQ(password, QStringLiteral("tajne"));
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(MainWindowOnScreen, TheDatabaseProblemBox)
{
    app::TQtUIServices ui;
    QString shot;
    QString pressed;
    // Looks the button up by its caption rather than by the type of the box, so the case does not
    // depend on which widget class MessageBox uses.
    QTimer::singleShot(200, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        shot = testsupport::SaveScreenshot(*box, QStringLiteral("app-database-problem"));
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) {
                // The caption is kept before the click, since the click ends the box.
                pressed = button->text();
                button->click();
            }
    });
    const int answer = ui.MessageBox(
        QStringLiteral("Wystąpił problem z otwarciem bazy danych: \n\n\"Brak dostępu do folderu danych\"\n\n"
                       "Zostanie otwarte okno parametrów bazy danych.\nProszę ustawić właściwe parametry"),
        QStringLiteral("UWAGA!"), platform::MB_OK | platform::MB_ICONERROR);
    // The answer has to be the platform's IDOK, not the toolkit's own button value, because
    // callers compare it with the platform constants.
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(pressed, QStringLiteral("OK"));
    EXPECT_FALSE(shot.isEmpty());
}

} // namespace
