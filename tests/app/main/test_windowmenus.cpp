// The document window's keys, zoom, layout and rebuilt menus on the real page editor's
// viewer with PDR-1 (three pages): Ctrl+digit pages, page zoom at its bounds, control
// zoom, columns and fit, Ctrl+Tab wrapping over the tabs, the page list's texts and
// shortcuts, and the cached clipboard test.
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"

#include "app/main/fendozuvform.h"
#include "app/main/pagesviewer.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/menubar.h"
#include "store/settings/parametryaplikacji.h"
#include "app/main/windowcommands.h"
#include "tests/support/waituntil.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using apptest::FormsWindowTest;

// Opens the hook that rebuilds a menu to the tests, so they can have the items made anew without
// showing the menu. The accessors hand out the menus that the hook takes.
class MenusWindow : public app::TFendoZUVForm
{
public:
    MenusWindow() : TFendoZUVForm(nullptr, true) { }
    using TDocumentsForm::MenuItemOnBeforePopup;
    QMenu* ViewMenu() const { return mView; }
    QMenu* EditMenu() const { return mEdit; }
};

class WindowMenus : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the form symbol and the settings that the tests work with
        // come from it, and the window is made on top of them.
        FormsWindowTest::SetUp();
        form = new MenusWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
    }
    // Each document gets a tab of its own beside "Razem", so Open(3) leaves four tabs. It stops at
    // the first form that cannot be added and returns false.
    bool Open(int Count = 1)
    {
        for (int i = 0; i < Count; ++i)
            if (form->AddNewFormuls(QStringList{symbol}, QString(), false).empty())
                return false;
        return true;
    }
    // Null when the active viewer's widget is not the page editor's, so the tests check the result
    // before they use it.
    editor::TFMPagesViewer* ActiveEditorViewer() const
    {
        return qobject_cast<editor::TFMPagesViewer*>(form->ActiveViewer().Widget());
    }
    // Finds the action of a menu as well as a plain item, which is why a path for Choose can start
    // with "mView". An unknown name gives null.
    QAction* Item(const char* Name) const { return form->findChild<QAction*>(QString::fromLatin1(Name)); }
    // Chooses an item with the mouse through the menu bar: the menu, its sub-menus, the
    // item (the window shown and active).
    void Choose(std::initializer_list<const char*> Path)
    {
        // Null means that nothing is open yet, so the first name is clicked on the bar and later
        // ones in the menu opened last. With mView, mLayout, mCol3 the bar opens mView, the click
        // there opens mLayout, and mCol3 is clicked in that.
        QMenu* menu = nullptr;
        for (const char* name : Path) {
            QAction* action = Item(name);
            // A failed ASSERT leaves only this helper, not the test that called it, so the tests
            // go on to check the effect of the chosen item themselves.
            ASSERT_TRUE(action) << name;
            if (!menu) {
                QMenuBar* bar = form->menuBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
            } else {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            }
            if (QMenu* sub = action->menu()) {
                // The next click needs the sub-menu on the screen, so the path waits for it before
                // going a level deeper.
                ASSERT_TRUE(testsupport::WaitUntil([sub] { return sub->isVisible(); }, 2000)) << name;
                menu = sub;
            }
        }
        ASSERT_TRUE(testsupport::WaitUntil([] { return !QApplication::activePopupWidget(); }, 2000))
            << "the menu closes with the chosen item";
        // The offscreen platform does not always hand the activation back to the window
        // when a pop-up closes, as a desktop does.
        form->activateWindow();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    MenusWindow* form = nullptr;
};

// Closes the menu open now with Esc, as the user does, and leaves the bar's keyboard mode.
void WmCloseMenuByEscape(QMenuBar* Bar)
{
    // With no menu open no Esc is sent here, since the key would land in the window instead of a
    // menu.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([] { return !QApplication::activePopupWidget(); }, 2000));
    // Closing the menu can leave its title active on the bar, and one more Esc ends that. It is
    // sent only in that case, to the focused widget or, when nothing has the focus, to the bar.
    if (Bar->activeAction())
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Bar, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([Bar] { return !Bar->activeAction(); }, 2000));
}

TEST_F(WindowMenus, TheMenuBarOpensFromTheKeyboard)
{
    ASSERT_TRUE(Open());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* bar = qobject_cast<editor::TTarn2LIBMenuBar*>(form->menuBar());
    ASSERT_TRUE(bar) << "the window's bar is the in-house one";
    EXPECT_EQ(bar->objectName(), QStringLiteral("MenuBar1"));
    auto* file = testsupport::Named<QMenu>(form, "mFormularz");
    auto* view = testsupport::Named<QMenu>(form, "mView");
    auto* help = testsupport::Named<QMenu>(form, "mHelp");
    auto* edit = testsupport::Named<QMenu>(form, "mEdit");
    // The letter after "&" is the one that opens the menu with Alt: P, E, W and the c at the end
    // of "Pomoc". The key table below relies on these four; a changed title needs a changed row
    // there.
    EXPECT_EQ(file->title(), QStringLiteral("&Plik / formularz"));
    EXPECT_EQ(edit->title(), QStringLiteral("&Edycja"));
    EXPECT_EQ(view->title(), QStringLiteral("&Widok"));
    EXPECT_EQ(help->title(), QStringLiteral("Pomo&c"));
    // The keys come while the pages have the focus, as after opening a return.
    QWidget* pages = ActiveEditorViewer();
    ASSERT_TRUE(pages);
    // Run before the first key and again after each closed menu, so that every case starts with
    // the focus in the pages and not where the last menu left it.
    const auto focusPages = [pages] {
        pages->setFocus();
        return testsupport::WaitUntil([pages] { return pages->hasFocus(); }, 2000);
    };
    ASSERT_TRUE(focusPages());

    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QMenu* Opens;
        const char* What;
    } cases[] = {
        {Qt::Key_F10, Qt::NoModifier, file, "F10: the first menu"},
        {Qt::Key_Alt, Qt::NoModifier, file, "Alt alone: the first menu"},
        {Qt::Key_W, Qt::AltModifier, view, "Alt+W: Widok"},
        {Qt::Key_E, Qt::AltModifier, edit, "Alt+E: Edycja"},
        {Qt::Key_C, Qt::AltModifier, help, "Alt+C: Pomoc"},
        {Qt::Key_P, Qt::AltModifier, file, "Alt+P: Plik / formularz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QTest::keyClick(QApplication::focusWidget(), c.Key, c.Modifiers);
        // Comparing with the pop-up that is open now also catches a key that opens the wrong menu,
        // not just one that opens none.
        EXPECT_TRUE(testsupport::WaitUntil([&c] { return QApplication::activePopupWidget() == c.Opens; }, 2000));
        WmCloseMenuByEscape(bar);
        ASSERT_TRUE(focusPages());
    }

    // Down and Enter in the opened menu run its item: "Pomniejsz" without the mouse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([view] { return QApplication::activePopupWidget() == view; }, 2000));
    QString ran;
    // Connected only after the table of keys, so that only a command run from the opened menu is
    // noted here.
    QObject::connect(form->findChild<app::TWindowCommands*>(), &app::TWindowCommands::Running, form,
                     [&ran](const QString& Name) { ran = Name; });
    // Goes down until "mLoupeDec" is active, wherever it stands among the first items. The limit
    // of six presses ends the loop when the item cannot be reached, and the two checks below then
    // report it.
    for (int step = 0; step < 6 && !(view->activeAction() && view->activeAction()->objectName() == "mLoupeDec"); ++step)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_TRUE(view->activeAction());
    ASSERT_EQ(view->activeAction()->objectName(), QStringLiteral("mLoupeDec")) << "reached with Down";
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(testsupport::WaitUntil([&ran] { return !ran.isEmpty(); }, 2000));
    EXPECT_EQ(ran, QStringLiteral("mLoupeDec"));
}

TEST_F(WindowMenus, CloseAllTabsFromTheViewMenuClosesEveryTabsDocuments)
{
    ASSERT_TRUE(Open(3));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("pmCloseAll0")), nullptr)
        << "no item that can never be used";
    QAction* closeAll = Item("pmCloseAll");
    ASSERT_TRUE(closeAll);
    EXPECT_EQ(closeAll->text(), QStringLiteral("Zamknij wszystkie zakładki"));
    auto* tabs = form->findChild<QTabBar*>(QStringLiteral("TabBar"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    // Tab 0 is "Razem". The state of the item is read without opening the menu, so it has to
    // follow the change of tab by itself.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(testsupport::WaitUntil([closeAll] { return !closeAll->isEnabled(); }, 2000)) << "on \"Razem\"";

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    ASSERT_EQ(tabs->currentIndex(), 2);
    ASSERT_TRUE(testsupport::WaitUntil([closeAll] { return closeAll->isEnabled(); }, 2000)) << "on a form's tab";
    // Chosen on the tab of one document, yet all three must go: a command that closed only the
    // current tab would leave two documents. The one tab left at the end is "Razem".
    Choose({"mView", "pmCloseAll"});
    EXPECT_TRUE(testsupport::WaitUntil([this] { return form->MojeDokumentyCount() == 0; }, 2000))
        << "the documents of every tab are closed";
    EXPECT_EQ(tabs->count(), 1);
}

TEST_F(WindowMenus, TheWindowTitleNamesTheSelectedTabsDocumentsAndTheProgramOnce)
{
    // Set before the documents are opened, so the titles checked below are built with this program
    // name.
    settings->SetApplicationTitle(QStringLiteral("Fendo ZUV standard"));
    const QString program = QStringLiteral(" \u2014 Fendo ZUV standard");
    ASSERT_TRUE(Open(2));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* tabs = form->findChild<QTabBar*>(QStringLiteral("TabBar"));
    ASSERT_TRUE(tabs && tabs->count() == 3);
    // Both documents are new ones of the same form, so the first one's caption serves for both.
    // "Razem" is therefore expected to show the same caption twice, with a comma between.
    const QString caption = form->GetMojeDokumenty(0)->GetShortCaption();
    ASSERT_FALSE(caption.isEmpty());

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return form->windowTitle() == caption + program; }, 2000))
        << form->windowTitle().toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return form->windowTitle() == caption + QStringLiteral(", ") + caption + program; }, 2000))
        << "\"Razem\" names both: " << form->windowTitle().toStdString();
    EXPECT_EQ(form->windowTitle().count(QStringLiteral("Fendo ZUV standard"), Qt::CaseInsensitive), 1);

    // Closed, the title is the program's alone.
    QWidget* pages = form->ActiveViewer().Widget();
    // "Razem" is still the selected tab and shows both documents, so the single Alt+F3 takes the
    // count from 2 to 0.
    pages->setFocus();
    QTest::keyClick(pages, Qt::Key_F3, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return form->MojeDokumentyCount() == 0; }, 2000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return form->windowTitle() == QStringLiteral("Fendo ZUV standard"); }, 2000))
        << form->windowTitle().toStdString();
}

// The darkest and lightest of a picture's pixels, as lightness.
std::pair<int, int> WmLightnessRange(const QImage& Image)
{
    // The start values are the wrong way round so that the first pixel replaces both. An empty
    // picture returns 255 and 0, a difference of -255, and so fails a check for contrast instead
    // of passing it.
    int darkest = 255, lightest = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const int lightness = QColor(Image.pixel(x, y)).lightness();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    return {darkest, lightest};
}

TEST_F(WindowMenus, TheErrorCountIsReadableOnADarkPalette)
{
    // Starts from the window's own palette and changes only the background and text roles, so the
    // other roles keep their values.
    QPalette dark = form->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x20, 0x22, 0x25));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    form->setPalette(dark);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    auto* count = testsupport::Named<QToolButton>(form, "bOpenErrorBox");
    // Waits for the label with no errors, because the colours checked below are those of the
    // button without an error fill.
    ASSERT_TRUE(testsupport::WaitUntil([count] { return count->text().startsWith(QStringLiteral("Błędy: 0")); }, 2000));
    // No error: no fill of its own, so the text takes the palette's light colour.
    const QColor text = count->palette().color(QPalette::ButtonText);
    const QColor back = count->palette().color(QPalette::Button);
    // Lightness runs from 0 to 255. The dark button colour has about 34 and the light text 238,
    // some 204 apart; dark text left on the dark button would stay far below 128.
    EXPECT_GE(std::abs(text.lightness() - back.lightness()), 128)
        << text.name().toStdString() << " on " << back.name().toStdString();
    // The palette only says which colours are meant. The grabbed picture shows what was really
    // painted, so a style that ignores the palette is found too.
    const auto [darkest, lightest] = WmLightnessRange(count->grab().toImage());
    EXPECT_GE(lightest - darkest, 128) << "light letters on the dark button";
}

TEST_F(WindowMenus, GlyphButtonsHaveNamesAScreenReaderReads)
{
    ASSERT_TRUE(Open());
    const struct
    {
        const char* Name;
        const char* Read;
    } cases[] = {
        {"bLoupeDec", "Pomniejsz"},
        {"bLoupeInc", "Powiększ"},
        {"bPrintMenu", "Drukuj, twórz PDF, wyślij jako PDF"},
        {"bGotoPage", "Strony"},
        {"bCloseTab", "Zamknij"},
        {"sbSizeDec", "Pomniejsz okno"},
        {"sbSizeInc", "Powiększ okno"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* button = testsupport::Named<QAbstractButton>(form, c.Name);
        ASSERT_TRUE(button);
        // The expected names hold Polish letters in plain char literals, so they are read as
        // UTF-8; fromLatin1 would garble "Powiększ".
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(c.Read));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible);
        // Asks through the accessibility interface, the way a screen reader does, and not only for
        // the property set on the button.
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.Read));
    }
}

TEST_F(WindowMenus, CtrlDigitScrollsToAnExistingPageOnly)
{
    ASSERT_TRUE(Open());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    editor::TFMPagesViewer* viewer = ActiveEditorViewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    ASSERT_EQ(viewer->RysownikCount(), 3);
    QScrollBar* bar = viewer->verticalScrollBar();
    // Scrolls to the third page once to learn the bar's value there. The keys are then compared
    // with a measured place, which does not depend on the window's size or the page scale.
    viewer->ScrollToRysownik(viewer->Rysownik(2));
    const int third = bar->value();
    ASSERT_GT(third, 0) << "the third page lies below the view";
    bar->setValue(0);

    QTest::keyClick(viewer->viewport(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "no fifth page: nothing moves";
    // KeyDown returns false for a key it does not use, so that other handlers can have it.
    // Returning true for a missing page would swallow Ctrl+5.
    EXPECT_FALSE(form->KeyDown(Qt::Key_5, Qt::ControlModifier)) << "the key goes on";
    QTest::keyClick(viewer->viewport(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), third);
    QTest::keyClick(viewer->viewport(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    // The keypad's digits are the same keys; Ctrl+Alt (AltGr) is not.
    QTest::keyClick(viewer->viewport(), Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(bar->value(), third);
    // AltGr arrives as Ctrl+Alt on some keyboards and types characters there, so the modifiers
    // must not merely contain Ctrl.
    EXPECT_FALSE(form->KeyDown(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier));

    // Once the page list was built its items carry Ctrl+1...: the key still scrolls once.
    form->MenuItemOnBeforePopup(form->ViewMenu());
    bar->setValue(0);
    QTest::keyClick(viewer->viewport(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), third);
}

TEST_F(WindowMenus, PageZoomKeysStepWithinTheBounds)
{
    ASSERT_TRUE(Open());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The scale is set and read through the window's viewer interface, while the keys go to the
    // widget behind it.
    app::IWindowPagesViewer& viewer = form->ActiveViewer();
    QWidget* target = viewer.Widget();
    struct Case
    {
        const char* Name;
        double Before;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double After;
    };
    // One step is a factor of 1.2, and the bound is tested before the step, not after it. From 4.9
    // the scale may therefore pass 5 and reach 5.88, while 5.0 stays. Downwards 0.011 becomes
    // about 0.0092, but 0.01 stays.
    const Case cases[] = {
        {"in from 4.9", 4.9, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 5.88},
        {"in at 5.88 stays", 5.88, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 5.88},
        {"in at 5.0 stays", 5.0, Qt::Key_Plus, Qt::ControlModifier, 5.0},
        {"keypad plus", 1.0, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.2},
        {"minus", 1.2, Qt::Key_Minus, Qt::ControlModifier, 1.0},
        {"keypad minus", 1.2, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1.0},
        {"out above 0.01", 0.011, Qt::Key_Minus, Qt::ControlModifier, 0.011 / 1.2},
        {"out at 0.01 stays", 0.01, Qt::Key_Minus, Qt::ControlModifier, 0.01},
        {"= fits", 3.0, Qt::Key_Equal, Qt::ControlModifier, 1.0},
        {"Shift+= (not plus) leaves it", 3.0, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier, 3.0},
        {"without Ctrl nothing", 3.0, Qt::Key_Minus, Qt::NoModifier, 3.0},
    };
    for (const Case& c : cases) {
        // Each case sets its own start, so the rows do not depend on each other. Values beyond the
        // key bounds, such as 5.88, are accepted here.
        viewer.SetPageScale(c.Before);
        QTest::keyClick(target, c.Key, c.Modifiers);
        EXPECT_NEAR(viewer.PageScale(), c.After, 1e-9) << c.Name;
    }
    // The view menu's items run the same steps.
    viewer.SetPageScale(1.0);
    Choose({"mView", "mLoupeInc"});
    EXPECT_NEAR(viewer.PageScale(), 1.2, 1e-9);
    Choose({"mView", "mLoupeDec"});
    EXPECT_NEAR(viewer.PageScale(), 1.0, 1e-9);
    // The key is written into the item's text itself, in quotes after some spaces, so the whole
    // text has to match.
    EXPECT_EQ(Item("mLoupeDec")->text(), QStringLiteral("Pomniejsz   Ctrl+\"-\""));
    EXPECT_EQ(Item("mLoupeInc")->text(), QStringLiteral("Powiększ    Ctrl+\"+\""));
}

TEST_F(WindowMenus, ControlZoomStaysBetweenOneAndOneAndAHalf)
{
    // pointSizeF() is -1 for a font sized in pixels. The font checks below are then skipped, as
    // there is no point size to compare with.
    const double base = QApplication::font().pointSizeF();
    // Seven steps of 0.1 would lead from 1.0 to 1.7, so at least the last two must change nothing:
    // the scale stops at 1.5.
    for (int i = 0; i < 7; ++i)
        form->sbSizeIncClick();
    EXPECT_DOUBLE_EQ(form->Scale().x(), 1.5);
    EXPECT_DOUBLE_EQ(form->Scale().y(), 1.5);
    if (base > 0) {
        EXPECT_NEAR(testsupport::Named<QFrame>(form, "RealignToolBar")->font().pointSizeF(), base * 1.5, 0.01)
            << "the pop-up tool bars take the scale";
        EXPECT_NEAR(testsupport::Named<QFrame>(form, "TreeViewToolBar")->font().pointSizeF(), base * 1.5, 0.01);
    }
    form->sbSizeDecClick();
    EXPECT_DOUBLE_EQ(form->Scale().x(), 1.4);
    // From 1.4 seven steps down would give 0.7; the scale has to stop at 1.0, and the tool bars'
    // font returns to its first size.
    for (int i = 0; i < 7; ++i)
        form->sbSizeDecClick();
    EXPECT_DOUBLE_EQ(form->Scale().x(), 1.0);
    if (base > 0) {
        EXPECT_NEAR(testsupport::Named<QFrame>(form, "RealignToolBar")->font().pointSizeF(), base, 0.01);
    }
}

TEST_F(WindowMenus, ColumnsAndFitChoicesReachTheViewerAndTheMenuMarks)
{
    ASSERT_TRUE(Open());
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    app::IWindowPagesViewer& viewer = form->ActiveViewer();
    editor::TFMPagesViewer* editorViewer = ActiveEditorViewer();
    ASSERT_TRUE(editorViewer);
    Choose({"mView", "mLayout", "mCol3"});
    EXPECT_EQ(editorViewer->PagesColumnsCount(), 3);
    // Called directly so that the marks are up to date on the next line, without waiting for the
    // refresh that the window asks for.
    form->MenuStateRefresh();
    EXPECT_TRUE(Item("mCol3")->isChecked());
    EXPECT_FALSE(Item("mCol1")->isChecked());
    form->mColClick(0);
    EXPECT_EQ(viewer.ColumnsCount(), 0) << "forms in a row";

    struct Case
    {
        bool Proportional, VertFit;
        editor::TPVRealignType Type;
    };
    // The two flags are independent parts of one type: Proportional chooses HorzOrg instead of
    // HorzFit, and VertFit chooses VertFit instead of VertOrg. The four rows are all the
    // combinations.
    const Case cases[] = {{false, false, editor::pvrt_HorzFitVertOrg},
                          {true, false, editor::pvrt_HorzOrgVertOrg},
                          {false, true, editor::pvrt_HorzFitVertFit},
                          {true, true, editor::pvrt_HorzOrgVertFit}};
    for (const Case& c : cases) {
        form->bRealignTypeClick(c.Proportional, c.VertFit);
        EXPECT_EQ(editorViewer->RealignType(), c.Type) << c.Proportional << c.VertFit;
        form->MenuStateRefresh();
        EXPECT_EQ(Item("mPropPages")->isChecked(), c.Proportional);
        EXPECT_EQ(Item("mFiToHeight")->isChecked(), c.VertFit);
    }
    // The menu items toggle one part of the type each.
    form->bRealignTypeClick(false, false);
    // Brings the marks to the type just set, so both items are unticked before they are chosen.
    form->MenuStateRefresh();
    Choose({"mView", "mLayout", "mFiToHeight"});
    // The path starts at HorzFitVertOrg. The first item changes only the vertical part, to
    // HorzFitVertFit, and the second only the horizontal one, to HorzOrgVertFit.
    EXPECT_EQ(editorViewer->RealignType(), editor::pvrt_HorzFitVertFit);
    Choose({"mView", "mLayout", "mPropPages"});
    EXPECT_EQ(editorViewer->RealignType(), editor::pvrt_HorzOrgVertFit);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Item("mPropPages")->isChecked() && Item("mFiToHeight")->isChecked(); },
                                       2000))
        << "the marks follow the viewer's type";
}

TEST_F(WindowMenus, CtrlTabWrapsOverTheTabs)
{
    ASSERT_TRUE(Open(3));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTabBar* tabs = form->TabBar();
    ASSERT_EQ(tabs->count(), 4) << "\"Razem\" and one tab per document";
    // Index 3 is the last of four tabs, so the next step has to wrap to 0 and not stop at the end.
    tabs->setCurrentIndex(3);
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0) << "from the last to the first";
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    tabs->setCurrentIndex(0);
    // Qt reports Shift+Tab as Key_Backtab, so the way back is a different key code and not Key_Tab
    // with Shift.
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 3) << "from the first to the last";
    // The key reaches the window from whichever control has the focus.
    QWidget* page = form->ActiveViewer().Widget();
    // Tab 3 is current here, so the same wrap to 0 shows that the key pressed in the pages takes
    // the same way as on the tab bar.
    QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(WindowMenus, ThePageListNamesPagesAndCarriesTheDigitShortcuts)
{
    ASSERT_TRUE(Open(2));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // One document in a tab's viewer: running numbers.
    form->TabBar()->setCurrentIndex(1);
    // The page list is built when the view menu is about to open. Calling the hook does this
    // without a menu on the screen.
    form->MenuItemOnBeforePopup(form->ViewMenu());
    QList<QAction*> items = testsupport::Named<QMenu>(form, "mPagesList")->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("str.1"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("str.3"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_3));
    ASSERT_EQ(testsupport::Named<QMenu>(form, "mTabsList")->actions().size(), 3);
    EXPECT_EQ(testsupport::Named<QMenu>(form, "mTabsList")->actions()[0]->text(), QStringLiteral("Razem"));
    // The items stand in the order of the tabs with "Razem" first, so item 2 selects tab 2, that
    // of the second document.
    testsupport::Named<QMenu>(form, "mTabsList")->actions()[2]->trigger();
    EXPECT_EQ(form->TabBar()->currentIndex(), 2);

    // Both documents in the main viewer: the page's number in its form and the caption.
    form->TabBar()->setCurrentIndex(0);
    ASSERT_EQ(form->ActiveViewer().DocumentCount(), 2);
    form->MenuItemOnBeforePopup(form->ViewMenu());
    // Fetched again, since the hook has rebuilt the list and the actions taken before belong to
    // its old contents.
    items = testsupport::Named<QMenu>(form, "mPagesList")->actions();
    ASSERT_EQ(items.size(), 6);
    const QString caption = form->ActiveViewerDocuments().front().ShortCaption();
    // A caption of more than 25 characters is cut to 25 and gets three dots: 30 characters become
    // 28, while exactly 25 stay whole.
    const QString cut = caption.size() > 25 ? caption.left(25) + QStringLiteral("...") : caption;
    EXPECT_EQ(items[0]->text(), QStringLiteral("str.1 - ") + cut);
    // With three pages in each document, index 4 is the second page of the second one, hence
    // "str.2". Shortcut and tag go on counting over both documents, so index 5 has Ctrl+6.
    EXPECT_EQ(items[4]->text(), QStringLiteral("str.2 - ") + cut);
    EXPECT_EQ(items[5]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_6));
    EXPECT_EQ(items[4]->data().toInt(), 4) << "the tag is the page index";

    // The status row's page button pops up the same list under itself.
    auto* button = form->findChild<QToolButton*>(QStringLiteral("bGotoPage"));
    ASSERT_TRUE(button);
    button->click();
    QMenu* popup = testsupport::Named<QMenu>(form, "GotoPagePopupMenu");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return popup->isVisible(); }, 1000));
    ASSERT_EQ(popup->actions().size(), 6);
    EXPECT_EQ(popup->actions()[5]->text(), items[5]->text());
    // The list opens with its top left corner at the button's bottom left one, in screen
    // coordinates.
    EXPECT_EQ(popup->pos(), button->mapToGlobal(QPoint(0, button->height())));
    popup->close();
}

TEST_F(WindowMenus, TheClipboardTestFollowsTheClipboardsChanges)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // White space and line breaks before the heading do not matter. The result is waited for
    // because it follows the clipboard's change and is not worked out at each question.
    clipboard->setText(QStringLiteral("  \n[ID=123]\nPOLE=1\n"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return app::IsClipboardDocumentData(); }, 1000));
    clipboard->setText(QStringLiteral("[ID"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !app::IsClipboardDocumentData(); }, 1000));
    clipboard->setText(QStringLiteral("[id=1]"));
    // The answer was already false for the text before, so waiting for false would end at once and
    // prove nothing. The test waits for the new text to arrive and asks then.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return clipboard->text() == QStringLiteral("[id=1]"); }, 1000));
    EXPECT_FALSE(app::IsClipboardDocumentData()) << "the heading is matched exactly";
    // The clipboard is shared by the whole process, so no text is left in it for later tests.
    clipboard->clear();
}

} // namespace

namespace {

TEST_F(WindowMenus, TheLayoutToolBarStaysUnderTheMouseAndClosesAfterItsGrace)
{
    ASSERT_TRUE(Open());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QWidget* bar = testsupport::Named<QFrame>(form, "RealignToolBar");
    form->bRealignMenuClick();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(form->ToolBarTimer().isActive());
    EXPECT_EQ(form->ToolBarTimer().interval(), 100);
    // The two points stand for the mouse: the middle of the tool bar, and a spot at the window's
    // lower left corner, away from it.
    const QPoint inside = bar->mapToGlobal(bar->rect().center());
    const QPoint outside = form->mapToGlobal(QPoint(2, form->height() - 2));

    ui.Cursor = inside;
    // The ticks are called by hand and ui.Cursor takes the place of the mouse, so the test need
    // not wait for the real 100 and 1500 ms.
    form->ToolBarTimerTimer();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(form->ToolBarTimer().interval(), 100);
    ui.Cursor = outside;
    // The first tick outside only lengthens the interval from 100 to 1500 ms. The bar closes when
    // the next tick still finds the mouse outside.
    form->ToolBarTimerTimer();
    EXPECT_TRUE(bar->isVisible()) << "the grace period starts";
    EXPECT_EQ(form->ToolBarTimer().interval(), 1500);
    form->ToolBarTimerTimer();
    EXPECT_FALSE(bar->isVisible()) << "still outside after the grace";
    EXPECT_FALSE(form->ToolBarTimer().isActive());

    // The mouse back within the grace keeps it open.
    form->bRealignMenuClick();
    ui.Cursor = outside;
    form->ToolBarTimerTimer();
    ui.Cursor = inside;
    // The tick inside puts the interval back from 1500 to 100, so the next time the mouse leaves,
    // the full grace starts again.
    form->ToolBarTimerTimer();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(form->ToolBarTimer().interval(), 100);

    // A chosen column closes it at the next tick outside, without the grace.
    auto* two = bar->findChild<QToolButton*>(QStringLiteral("bPageColumn2"));
    ASSERT_TRUE(two);
    // The click changes the viewer's columns at once but leaves the bar open. Only the next tick
    // with the mouse outside closes it, where an untouched bar would first get its 1500 ms.
    two->click();
    EXPECT_EQ(form->ActiveViewer().ColumnsCount(), 2);
    ui.Cursor = outside;
    form->ToolBarTimerTimer();
    EXPECT_FALSE(bar->isVisible());

    // Reopened, it shows the viewer's layout; its button closes it again.
    form->bRealignMenuClick();
    EXPECT_TRUE(two->isChecked());
    // The same button opens and closes: with the bar shown, a second click hides it.
    form->bRealignMenuClick();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowMenus, TheNavigationToolBarGivesFocusAndSelectionBack)
{
    ASSERT_TRUE(Open());
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QStringLiteral("someEdit"));
    edit->setText(QStringLiteral("abcdefgh"));
    edit->setGeometry(10, form->height() - 40, 120, 24);
    edit->show();
    edit->setFocus();
    // Start 2 and length 3 select "cde" in "abcdefgh". A selection in the middle shows whether it
    // is really put back, and not the whole text or just a cursor place.
    edit->setSelection(2, 3);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return edit->hasFocus(); }, 1000));

    QTest::keyClick(edit, Qt::Key_0, Qt::ControlModifier);
    QWidget* bar = testsupport::Named<QFrame>(form, "TreeViewToolBar");
    ASSERT_TRUE(bar->isVisible()) << "Ctrl+0 opens it";
    QLineEdit* search = testsupport::Named<QLineEdit>(form, "eTreeViewSearch");
    // The search edit takes the focus when the bar opens, so the window has to remember the former
    // control and its selection before that.
    EXPECT_TRUE(search->hasFocus());
    QTreeWidget* tree = testsupport::Named<QTreeWidget>(form, "TreeView");
    ASSERT_EQ(tree->topLevelItemCount(), 3) << "one document: its pages";
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("str.1"));
    // The focus on the tool bar keeps it open.
    form->ToolBarTimerTimer();
    EXPECT_TRUE(bar->isVisible());

    // Closing with this button gives the focus back to the remembered edit, together with its
    // selection.
    bar->findChild<QPushButton*>(QStringLiteral("bCloseTreeViewToolBar"))->click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectionStart(), 2);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("cde"));

    // Leaving it for a control outside closes it and keeps that control's focus.
    form->bGotoClick();
    ASSERT_TRUE(bar->isVisible());
    // Here the user has chosen a new place for the focus himself, so closing must not move it. The
    // bar closes in answer to the focus change, hence the wait.
    edit->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bar->isVisible(); }, 1000));
    EXPECT_TRUE(edit->hasFocus());

    // Keys in the search edit move in the tree; "Idź" goes to the page and forgets the
    // remembered focus.
    form->bGotoClick();
    // Clears the current item so that the first Down has nowhere to start from. It then takes item
    // 0, and two more presses lead to item 2, the third page.
    tree->setCurrentItem(nullptr);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)) << "the first item when none is selected";
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem(), tree->topLevelItem(2));
    editor::TFMPagesViewer* viewer = ActiveEditorViewer();
    QScrollBar* scroll = viewer->verticalScrollBar();
    viewer->ScrollToRysownik(viewer->Rysownik(2));
    // The place of the third page is measured first and the bar set back to 0, so that reaching
    // the same value later can only come from the button.
    const int third = scroll->value();
    scroll->setValue(0);
    bar->findChild<QPushButton*>(QStringLiteral("bGotoTreeViewToobar"))->click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(scroll->value(), third);
    // Unlike the close button, going to a page drops the remembered control; otherwise the focus
    // would jump back to the edit and away from the page just reached.
    EXPECT_FALSE(edit->hasFocus()) << "the focus stays with the pages";
}

TEST_F(WindowMenus, TheNavigationSearchFiltersTheTreeAfterAPause)
{
    ASSERT_TRUE(Open());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->bGotoClick();
    QTreeWidget* tree = testsupport::Named<QTreeWidget>(form, "TreeView");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTest::keyClicks(testsupport::Named<QLineEdit>(form, "eTreeViewSearch"), QStringLiteral("str.2"));
    // Read right after typing, with no waiting between: the keys alone must not filter, only the
    // pause after the last one.
    EXPECT_EQ(tree->topLevelItemCount(), 3) << "nothing before the pause";
    // Of "str.1", "str.2" and "str.3" just one contains the typed text, so the filtered tree has a
    // single item.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tree->topLevelItemCount() == 1; }, 2000))
        << "tree->topLevelItemCount()";
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("str.2"));
    form->bGotoClick();
    EXPECT_FALSE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible()) << "its button closes it";
}

} // namespace

namespace {

TEST_F(WindowMenus, TheEditMenuCopiesTheFieldEditorsMenu)
{
    ASSERT_TRUE(Open());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    editor::TFMPagesViewer* viewer = ActiveEditorViewer();
    editor::TFieldRectangle* rect = nullptr;
    // Takes the first rectangle on the first page that has a data field, since the editor is
    // started on it below. The loop ends as soon as one is found.
    for (int i = 0; !rect && i < viewer->Rysownik(0)->FieldRectangleCount(); ++i)
        if (editor::TFieldRectangle* r = viewer->Rysownik(0)->GetFieldRectangle(i); r->DataField())
            rect = r;
    ASSERT_TRUE(rect);
    form->MenuStateRefresh();
    // The state is read from the menu's own action, which is the item the user sees in the edit
    // menu.
    EXPECT_FALSE(testsupport::Named<QMenu>(form, "mEditField")->menuAction()->isEnabled()) << "no field is edited";
    ASSERT_TRUE(viewer->StartEditor(rect, false, false));
    form->MenuStateRefresh();
    EXPECT_TRUE(testsupport::Named<QMenu>(form, "mEditField")->menuAction()->isEnabled());
    QMenu* source = form->ActiveViewer().FieldEditorMenu();
    ASSERT_TRUE(source);
    // The copies are made when the edit menu is about to open, so this must come after the editor
    // has started and its menu exists.
    form->MenuItemOnBeforePopup(form->EditMenu());
    const QList<QAction*> originals = source->actions();
    const QList<QAction*> copies = testsupport::Named<QMenu>(form, "mEditField")->actions();
    ASSERT_EQ(copies.size(), originals.size());
    ASSERT_FALSE(copies.isEmpty());
    QAction* original = nullptr;
    QAction* copy = nullptr;
    // Copies and originals are compared by position, separators included, which needs the equal
    // sizes checked above.
    for (int i = 0; i < int(copies.size()); ++i) {
        EXPECT_EQ(copies[i]->text(), originals[i]->text());
        EXPECT_EQ(copies[i]->isEnabled(), originals[i]->isEnabled());
        EXPECT_EQ(copies[i]->isChecked(), originals[i]->isChecked());
        // Keeps the first pair that is a plain item: a separator or a sub-menu has no action of
        // its own to run.
        if (!original && !originals[i]->isSeparator() && !originals[i]->menu()) {
            original = originals[i];
            copy = copies[i];
        }
    }
    ASSERT_TRUE(original);
    int runs = 0;
    // The original's own handler may act on the field; only its being run matters here.
    QObject::disconnect(original, &QAction::triggered, nullptr, nullptr);
    // Connected after the disconnect, which removes every receiver of the signal and would take
    // this one away as well.
    QObject::connect(original, &QAction::triggered, [&runs] { ++runs; });
    copy->trigger();
    EXPECT_EQ(runs, 1) << "the copy runs the editor's item";
    // Rebuilt on the next opening, not added to.
    form->MenuItemOnBeforePopup(form->EditMenu());
    // Without emptying the menu first, the second rebuild would leave twice as many items.
    EXPECT_EQ(testsupport::Named<QMenu>(form, "mEditField")->actions().size(), originals.size());
}

} // namespace
