/*
 * Drives an editable list box, popup and bar menus and a tree view, mostly with Qt key and mouse
 * events, and reads the state back from the widgets. Much of the work is put off by one timer
 * tick: an edit opens, a menu action runs, a bar reports changes or spreads its font only after
 * timers.Advance(1). Several tests therefore check once before the tick and once after it. Owners
 * take part through callbacks whose reference arguments let them move, cancel or swallow what is
 * about to happen. Tests of focus and keys need an active window, which the two fixtures wait for.
 */
#include "editor/controls/listbox.h"
#include "editor/controls/menubar.h"
#include "editor/controls/popupmenu.h"
#include "editor/controls/treeview.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// A shown, active list of three rows in the given editing mode.
class ListBoxEditing : public ::testing::Test
{
protected:
    // Comes before the list, so the list is built and destroyed while the manual timers are in
    // force.
    testsupport::ManualTimers timers;
    TTarn2LibFMXListBox list;

    void SetUp() override
    {
        list.addItems({QStringLiteral("Zeznanie"), QStringLiteral("Załącznik"), QStringLiteral("Korekta")});
        list.resize(200, 120);
        list.show();
        list.activateWindow();
        // The focus checks below have no meaning in an inactive window, so the test stops here if
        // the list does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        // Lets anything the list put off while it was being shown run now, so it can't mix with
        // the steps of a test.
        timers.Advance(1);
    }
    QPoint RowCentre(int row) { return list.visualItemRect(list.item(row)).center(); }
    // There may be no edit at all, as after Clear, so the pointer is tested before the widget.
    bool EditShown() { return list.EditControl() && !list.EditControl()->isHidden(); }
    // Opening takes two steps: OpenEdit asks for it and the next tick shows the edit. An editing
    // mode has to be set first, or nothing opens.
    void OpenOn(int row)
    {
        list.SetItemIndex(row);
        list.OpenEdit();
        timers.Advance(1);
        ASSERT_TRUE(EditShown());
    }
};

TEST_F(ListBoxEditing, AShortClickLeavesTheRowAPressOver350MsOpensTheEditOneTickLater)
{
    list.SetEditingMode(lbem_Edition);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowCentre(1));
    // The last argument is the delay before the release in milliseconds. The presses of 350 and
    // 351 lie on either side of the limit, which itself still counts as a short click.
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowCentre(1), 350);
    timers.Advance(5);
    EXPECT_FALSE(EditShown()) << "350 ms is not longer than 350 ms";
    EXPECT_EQ(list.ItemIndex(), 1);

    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowCentre(2));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowCentre(2), 351);
    EXPECT_FALSE(EditShown()) << "the edit waits for the end of the click";
    timers.Advance(1);
    ASSERT_TRUE(EditShown());
    EXPECT_EQ(list.EditControl()->text(), QStringLiteral("Korekta"));
    // The whole text is selected on opening, so typing replaces the name. The tests below rely on
    // this when they type a new one.
    EXPECT_EQ(list.EditControl()->selectedText(), QStringLiteral("Korekta"));
    EXPECT_TRUE(list.EditControl()->hasFocus());
    EXPECT_EQ(list.focusPolicy(), Qt::NoFocus) << "the list gives up the focus while the edit is open";
    EXPECT_EQ(list.EditControl()->geometry().top(), list.visualItemRect(list.item(2)).top());
}

TEST_F(ListBoxEditing, WithoutAnEditingModeOrARowNothingOpens)
{
    list.SetItemIndex(0);
    list.OpenEdit();
    timers.Advance(1);
    EXPECT_FALSE(EditShown());
    list.SetEditingMode(lbem_Edition);
    // Mode and row are now both right, so CanOpenEdit alone keeps the edit closed.
    list.CanOpenEdit = false;
    list.OpenEdit();
    timers.Advance(1);
    EXPECT_FALSE(EditShown());
}

TEST_F(ListBoxEditing, EscRestoresNothingAndGivesTheListTheFocus)
{
    list.SetEditingMode(lbem_Edition);
    OpenOn(1);
    QTest::keyClicks(list.EditControl(), QStringLiteral("Nowa nazwa"));
    QTest::keyClick(list.EditControl(), Qt::Key_Escape);
    EXPECT_FALSE(EditShown());
    // The row gets its text on saving, not while typing, so Esc just drops the edit's content and
    // has nothing to put back.
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Załącznik"));
    EXPECT_TRUE(list.hasFocus());
    EXPECT_NE(list.focusPolicy(), Qt::NoFocus);
}

TEST_F(ListBoxEditing, EnterSavesDownAndTabMoveOnTheLastRowTheKeyGoesOn)
{
    list.SetEditingMode(lbem_Edition);
    int changes = 0;
    // Counts each keystroke that changes the edit: three letters give 3, while filling the edit on
    // opening gives none.
    list.OnChangeEdit = [&](QObject*) { ++changes; };
    OpenOn(0);
    EXPECT_EQ(changes, 0) << "opening is no change";
    QTest::keyClicks(list.EditControl(), QStringLiteral("PIT"));
    EXPECT_EQ(changes, 3);
    // Down saves the row and moves the index at once, but the edit on the next row comes with the
    // tick. Between the two no edit may be assumed.
    QTest::keyClick(list.EditControl(), Qt::Key_Down);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("PIT"));
    EXPECT_EQ(list.ItemIndex(), 1);
    timers.Advance(1);
    ASSERT_TRUE(EditShown());
    EXPECT_EQ(list.EditControl()->text(), QStringLiteral("Załącznik"));
    // Tab moves on like Down, here from a row whose text was not touched.
    QTest::keyClick(list.EditControl(), Qt::Key_Tab);
    timers.Advance(1);
    EXPECT_EQ(list.ItemIndex(), 2);
    ASSERT_TRUE(EditShown());
    QTest::keyClicks(list.EditControl(), QStringLiteral("X"));
    // There is no row below, so Down saves and closes, the index stays at 2 and no new edit is
    // due.
    QTest::keyClick(list.EditControl(), Qt::Key_Down);
    EXPECT_FALSE(EditShown()) << "the last row closes with saving";
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("X"));
    EXPECT_EQ(list.ItemIndex(), 2);
    OpenOn(1);
    QTest::keyClick(list.EditControl(), Qt::Key_Up);
    timers.Advance(1);
    EXPECT_EQ(list.ItemIndex(), 0);
    QTest::keyClicks(list.EditControl(), QStringLiteral("Y"));
    // Return saves like the arrow keys but stays on its row and hands the focus back to the list.
    QTest::keyClick(list.EditControl(), Qt::Key_Return);
    EXPECT_FALSE(EditShown());
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Y"));
    EXPECT_TRUE(list.hasFocus());
}

TEST_F(ListBoxEditing, SpaceTogglesTheCheckMarkOnlyWithTheWholeTextSelected)
{
    list.SetShowCheckboxes(true);
    list.SetEditingMode(lbem_Edition);
    OpenOn(0);
    EXPECT_GT(list.EditControl()->geometry().left(), list.visualItemRect(list.item(0)).left())
        << "the edit leaves the check box free";
    // The text is still fully selected from the opening, so Space goes to the check mark and does
    // not replace the text.
    QTest::keyClick(list.EditControl(), Qt::Key_Space);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.EditControl()->text(), QStringLiteral("Zeznanie"));
    // Setting the cursor drops the selection. Space is then an ordinary character and goes in at
    // position 3, between "Zez" and "nanie".
    list.EditControl()->setCursorPosition(3);
    QTest::keyClick(list.EditControl(), Qt::Key_Space);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.EditControl()->text(), QStringLiteral("Zez nanie"));
}

TEST_F(ListBoxEditing, AlwaysEditingKeepsTheEditWhileFocusedAndReopensItOnANewRow)
{
    list.SetItemIndex(0);
    // This mode opens the edit on the current row by itself, without a call of OpenEdit.
    list.SetEditingMode(lbem_AllwaysEdition);
    timers.Advance(1);
    ASSERT_TRUE(EditShown());
    QTest::keyClicks(list.EditControl(), QStringLiteral("A"));
    // The return value tells whether the edit was closed, not whether the text was saved: the row
    // holds "A" although the result is false.
    EXPECT_FALSE(list.CloseEdit(true)) << "the focused edit stays";
    EXPECT_TRUE(EditShown());
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("A"));
    // A new row closes even the focused edit at once; the edit for that row follows one tick
    // later.
    list.SetItemIndex(2);
    EXPECT_FALSE(EditShown());
    timers.Advance(1);
    ASSERT_TRUE(EditShown());
    EXPECT_EQ(list.EditControl()->text(), QStringLiteral("Korekta"));
    // Switching the editing off also closes the edit that would otherwise stay while it has the
    // focus.
    list.SetEditingMode(lbem_noEdition);
    EXPECT_FALSE(EditShown());
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Korekta"));
}

TEST_F(ListBoxEditing, ClearDropsTheEditAndTheRows)
{
    list.SetEditingMode(lbem_Edition);
    OpenOn(1);
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    // The edit is gone and not merely hidden, so code that keeps the pointer across Clear would be
    // left with a stale one.
    EXPECT_EQ(list.EditControl(), nullptr);
    EXPECT_FALSE(list.CloseEdit(true));
}

TEST(ListBox, RowsWiderThanTheListMakeItScrollSideways)
{
    testsupport::ManualTimers timers;
    TTarn2LibFMXListBox list;
    list.addItems({QStringLiteral("Krótki"), QStringLiteral("Bardzo długa nazwa dokumentu, której lista nie mieści")});
    list.resize(120, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    timers.Advance(1);
    // repaint draws at once, where update would wait for the event loop, so the rows have been
    // painted before their width is read.
    list.viewport()->repaint();
    const qreal text = QFontMetricsF(list.font()).horizontalAdvance(list.item(1)->text());
    // The widest row is its text plus a tenth and 10 pixels: a text of 300 pixels would give 340.
    EXPECT_FLOAT_EQ(list.ItemWidthMax(), float(text * 1.1 + 10));
    // One pixel more is enough to send a resize event, after which the rows must take the widest
    // width, as 121 is still too narrow.
    list.resize(121, 100);
    EXPECT_FLOAT_EQ(list.ItemWidth(), list.ItemWidthMax());
    QApplication::processEvents();
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
    // The 40 extra pixels leave room for the frame, so the viewport too is wider than the widest
    // row.
    list.resize(qCeil(list.ItemWidthMax()) + 40, 100);
    EXPECT_EQ(list.ItemWidth(), 0) << "wide enough: the rows take the list's width";
}

// --- Menus ----------------------------------------------------------------------------

TEST(PopupMenu, AHiddenMenuNeverOpensOthersMayBeMovedOrCancelled)
{
    TTarn2LIBFMXPopupMenu menu;
    menu.addAction(new TTarn2LIBFMXMenuItem(QStringLiteral("Kopiuj"), &menu));
    int asked = 0;
    bool cancel = false;
    // Position and Handled are references: the owner can shift the menu, here from 100, 100 to
    // 110, 120, or cancel it by setting Handled.
    menu.OnBeforePopup = [&](QObject*, float& X, float& Y, bool& Handled) {
        ++asked;
        X += 10;
        Y += 20;
        Handled = cancel;
    };
    // Hide is looked at before the callback, so the counter stays at 0. A cancelled menu has
    // already asked and counts 1.
    menu.Hide = true;
    menu.Popup(100, 100);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(asked, 0) << "a hidden menu asks nobody";
    menu.Hide = false;
    cancel = true;
    menu.Popup(100, 100);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(asked, 1);
    cancel = false;
    menu.Popup(100, 100);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), QPoint(110, 120));
    menu.close();
    EXPECT_EQ(menu.ItemsCount(), 1);
    EXPECT_EQ(menu.Items(0)->text(), QStringLiteral("Kopiuj"));
    // An index past the end gives null and does not fail, so callers have to test the result.
    EXPECT_EQ(menu.Items(1), nullptr);
}

TEST(MenuItem, TheActionRunsOneTickAfterTheClickAndTheOwnerMayTakeItOver)
{
    testsupport::ManualTimers timers;
    TTarn2LIBFMXMenuItem item(QStringLiteral("Blokada"));
    item.setCheckable(true);
    int clicks = 0;
    bool take = false;
    item.OnClick = [&](QObject*) { ++clicks; };
    item.OnMenuClick = [&](TTarn2LIBFMXMenuItem*, bool& Handled) { Handled = take; };
    // A plain QAction would toggle and signal inside trigger(). Here the check mark and the click
    // both wait for the tick.
    item.trigger();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item.isChecked()) << "nothing changes before the tick";
    timers.Advance(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item.isChecked());
    // The owner is asked before the item acts, so Handled stops the toggle as well as OnClick.
    take = true;
    item.trigger();
    timers.Advance(1);
    EXPECT_EQ(clicks, 1) << "a handled click runs no action";
    EXPECT_TRUE(item.isChecked()) << "and toggles nothing";
}

TEST(MenuItem, HideKeepsTheItemInvisibleAndRestoresTheLastVisible)
{
    TTarn2LIBFMXMenuItem item(QStringLiteral("Drukuj"));
    int changes = 0;
    item.OnChange = [&](QObject*) { ++changes; };
    item.SetHide(true);
    EXPECT_FALSE(item.isVisible());
    // While Hide is set, SetVisible just records the wish. The last one recorded, true, is what
    // SetHide(false) brings back.
    item.SetVisible(true);
    EXPECT_FALSE(item.isVisible());
    item.SetVisible(false);
    EXPECT_EQ(changes, 0) << "no change is reported while hidden";
    item.SetVisible(true);
    item.SetHide(false);
    EXPECT_TRUE(item.isVisible());
    item.SetVisible(false);
    EXPECT_FALSE(item.isVisible());
    item.SetEnabled(false);
    EXPECT_EQ(changes, 2);
}

TEST(MenuItem, TheSubMenuAsksBeforeItOpens)
{
    TTarn2LIBFMXMenuItem item(QStringLiteral("Eksport"));
    int asked = 0;
    item.OnBeforePopup = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &item);
        ++asked;
    };
    QMenu* sub = item.SubMenu();
    // The same menu has to come back each time, or entries added through one call would be missing
    // from the menu shown later.
    EXPECT_EQ(item.SubMenu(), sub);
    sub->addAction(QStringLiteral("PDF"));
    sub->popup(QPoint(10, 10));
    EXPECT_EQ(asked, 1);
    // A popup stays open until something closes it, so the test does it before the item goes out
    // of scope.
    sub->close();
}

class MenuBarWindow : public ::testing::Test
{
protected:
    testsupport::ManualTimers timers;
    QWidget window;
    // Belongs to the window as its child widget, so the fixture never deletes it.
    TTarn2LIBMenuBar* bar = nullptr;
    QList<TTarn2LIBFMXMenuItem*> items;

    TTarn2LIBFMXMenuItem* Add(const QString& Text)
    {
        auto* item = new TTarn2LIBFMXMenuItem(Text, bar);
        // Each bar item gets a sub menu with one entry, so that opening the item from the keyboard
        // has something to show.
        item->SubMenu()->addAction(new TTarn2LIBFMXMenuItem(Text + QStringLiteral(" 1"), item));
        bar->addAction(item);
        items << item;
        return item;
    }
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        bar = new TTarn2LIBMenuBar(&window);
        // A native bar, as on macOS, would leave the window, and the keys sent to the window would
        // not meet it.
        bar->setNativeMenuBar(false);
        layout->setMenuBar(bar);
        window.resize(400, 200);
    }
    // Kept out of SetUp so that a test can add its items first, or do without a shown window.
    void Show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // An open popup holds the mouse and keyboard and could disturb the next test, so it is
        // closed before the window is destroyed.
        if (bar->activeAction() && bar->activeAction()->menu())
            bar->activeAction()->menu()->close();
    }
};

TEST_F(MenuBarWindow, AltWithACapitalLetterOpensTheFirstItemHoldingIt)
{
    Add(QStringLiteral("edycja"));
    Add(QStringLiteral("plik"));
    Show();
    // The key code stands for the capital P and is compared with the text as written, so "plik"
    // does not match.
    EXPECT_FALSE(bar->DialogKey(Qt::Key_P, Qt::AltModifier)) << "a small p is not found";
    EXPECT_EQ(bar->activeAction(), nullptr);
    TTarn2LIBFMXMenuItem* disabled = Add(QStringLiteral("Pomoc"));
    // This item holds a capital P as well and comes first in the bar, but being disabled it is
    // passed over in favour of "Podpis".
    disabled->SetEnabled(false);
    TTarn2LIBFMXMenuItem* help = Add(QStringLiteral("Podpis"));
    EXPECT_FALSE(bar->DialogKey(Qt::Key_P, Qt::AltModifier | Qt::ControlModifier)) << "not with Ctrl";
    EXPECT_TRUE(bar->DialogKey(Qt::Key_P, Qt::AltModifier));
    EXPECT_EQ(bar->activeAction(), help) << "the first visible, enabled item";
    EXPECT_FALSE(bar->DialogKey(Qt::Key_P, Qt::AltModifier)) << "an item is open already";
}

TEST_F(MenuBarWindow, AltOrF10OpenTheFirstUsableItemAndLeaveTheKey)
{
    TTarn2LIBFMXMenuItem* hidden = Add(QStringLiteral("Ukryte"));
    hidden->SetHide(true);
    TTarn2LIBFMXMenuItem* first = Add(QStringLiteral("Plik"));
    Add(QStringLiteral("Edycja"));
    Show();
    EXPECT_EQ(bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar), 0)
        << "Qt's own Alt handling is off";
    EXPECT_FALSE(bar->DialogKey(Qt::Key_F10, Qt::ControlModifier));
    EXPECT_EQ(bar->activeAction(), nullptr);
    // The result says whether the key was used up, not whether a menu opened. Alt opens the first
    // item and still returns false, so the active action is what has to be checked.
    EXPECT_FALSE(bar->DialogKey(Qt::Key_Alt, Qt::AltModifier)) << "the key stays";
    EXPECT_EQ(bar->activeAction(), first);
    bar->activeAction()->menu()->close();
    // The bar has to be without an active item again, since a key does not open a second one.
    bar->setActiveAction(nullptr);
    bar->setEnabled(false);
    EXPECT_FALSE(bar->DialogKey(Qt::Key_F10, {}));
    EXPECT_EQ(bar->activeAction(), nullptr) << "a disabled bar opens nothing";
}

TEST_F(MenuBarWindow, KeysNoControlTookReachTheBar)
{
    TTarn2LIBFMXMenuItem* help = Add(QStringLiteral("Pomoc"));
    Show();
    // The key goes to the window and not to the bar; as no control takes it, it must find its own
    // way there.
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), help);
}

TEST_F(MenuBarWindow, ALoneAltOpensTheFirstItemWhenLetGoAndAHeldAltLeavesTheLetter)
{
    TTarn2LIBFMXMenuItem* first = Add(QStringLiteral("Plik"));
    TTarn2LIBFMXMenuItem* view = Add(QStringLiteral("Widok"));
    Show();
    // Alt may be the start of a combination, so the decision is left until it is released.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), nullptr) << "nothing opens while Alt is held";
    QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
    // The letter has used up this Alt. Without that rule the release would open "Plik" in place of
    // "Widok".
    QTest::keyRelease(&window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), view) << "Alt held with W: the menu holding a capital W";
    view->menu()->close();
    bar->setActiveAction(nullptr);
    // The active item may be cleared through the event loop, so this waits up to 2000 ms before
    // the next key is sent.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !bar->activeAction(); }, 2000));

    // keyClick sends press and release with nothing in between, which is what makes the Alt a lone
    // one.
    QTest::keyClick(&window, Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), first) << "Alt pressed and let go alone";
    first->menu()->close();
    bar->setActiveAction(nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !bar->activeAction(); }, 2000));

    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), first) << "F10 opens it at once";
}

TEST_F(MenuBarWindow, SeveralChangesWithinOneTickGiveOneNotice)
{
    int notices = 0;
    bar->OnChange = [&](QObject*) { ++notices; };
    TTarn2LIBFMXMenuItem* a = Add(QStringLiteral("Plik"));
    TTarn2LIBFMXMenuItem* b = Add(QStringLiteral("Widok"));
    // Two added items and three changes fall into the same tick. They are gathered, so the bar's
    // owner hears of them once.
    a->SetVisible(false);
    b->SetEnabled(false);
    a->SetVisible(true);
    EXPECT_EQ(notices, 0);
    timers.Advance(1);
    EXPECT_EQ(notices, 1);
    // After a notice the bar must be ready to gather again: a single later change gives the second
    // one.
    b->SetEnabled(true);
    timers.Advance(1);
    EXPECT_EQ(notices, 2);
}

TEST_F(MenuBarWindow, ClicksOfItemsAskTheBar)
{
    TTarn2LIBFMXMenuItem* item = Add(QStringLiteral("Zapisz"));
    int clicks = 0;
    item->OnClick = [&](QObject*) { ++clicks; };
    TTarn2LIBFMXMenuItem* asked = nullptr;
    bar->OnMenuClick = [&](TTarn2LIBMenuBar* Sender, TTarn2LIBFMXMenuItem* Item, bool& Handled) {
        EXPECT_EQ(Sender, bar);
        asked = Item;
        Handled = true;
    };
    // The item has no handler of its own for taking over the click, so the question goes up to the
    // bar. Its Handled keeps OnClick from running.
    item->trigger();
    timers.Advance(1);
    EXPECT_EQ(asked, item);
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuBarWindow, TheFontReachesEveryItemOneTickLater)
{
    TTarn2LIBFMXMenuItem* item = Add(QStringLiteral("Plik"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(17);
    bar->SetFont(font);
    EXPECT_NE(item->font().pixelSize(), 17);
    // The tick carries the font to the items and also into the entries of their sub menus.
    timers.Advance(1);
    EXPECT_EQ(item->font().pixelSize(), 17);
    EXPECT_EQ(item->menu()->actions().first()->font().pixelSize(), 17);
    // An item added later must not wait for a tick, as the font was already spread by the previous
    // one.
    TTarn2LIBFMXMenuItem* later = Add(QStringLiteral("Widok"));
    EXPECT_EQ(later->font().pixelSize(), 17) << "an added item gets the bar's font";
}

TEST_F(MenuBarWindow, HideOverridesVisibleAndRestoresIt)
{
    Show();
    bar->SetHide(true);
    // isHidden reads the bar's own flag; isVisible would depend on the window being shown too.
    EXPECT_TRUE(bar->isHidden());
    bar->setVisible(true);
    EXPECT_TRUE(bar->isHidden()) << "hidden whatever Visible says";
    bar->SetHide(false);
    EXPECT_FALSE(bar->isHidden()) << "the last Visible comes back";
    // Recorded before hiding this time, so ending Hide must not make the bar appear.
    bar->setVisible(false);
    bar->SetHide(true);
    bar->SetHide(false);
    EXPECT_TRUE(bar->isHidden());
}

// --- Tree view ------------------------------------------------------------------------

TEST(TreeView, FoldingANodeHidesItsWholeSubtree)
{
    TTarn2LIBFMXTreeView tree;
    auto* root = new TTarn2LIBTreeViewItem(&tree, QStringList{QStringLiteral("Mazowieckie")});
    // Items are owned by the parent passed to them and go with the tree, so nothing is deleted
    // here.
    auto* child = new TTarn2LIBTreeViewItem(root, QStringList{QStringLiteral("warszawski")});
    auto* grandchild = new TTarn2LIBTreeViewItem(child, QStringList{QStringLiteral("Warszawa")});
    tree.resize(200, 200);
    tree.show();
    root->setExpanded(true);
    child->setExpanded(true);
    EXPECT_TRUE(tree.IsItemShown(grandchild));
    EXPECT_FALSE(tree.visualItemRect(grandchild).isEmpty());
    // Only the root is folded. The grandchild's parent is still expanded, so IsItemShown has to
    // look at all ancestors and not just at the nearest.
    root->setExpanded(false);
    EXPECT_FALSE(tree.IsItemShown(child));
    EXPECT_FALSE(tree.IsItemShown(grandchild)) << "also under an expanded child";
    EXPECT_TRUE(tree.visualItemRect(grandchild).isEmpty());
    EXPECT_TRUE(child->isExpanded()) << "the child keeps its own state";
}

TEST(TreeView, TheContentIsAsWideAsTheWidestShownItem)
{
    TTarn2LIBFMXTreeView tree;
    auto* root = new TTarn2LIBTreeViewItem(&tree, QStringList{QStringLiteral("A")});
    const QString longText = QStringLiteral("Gmina o bardzo długiej nazwie, szersza niż drzewo");
    auto* wide = new TTarn2LIBTreeViewItem(root, QStringList{longText});
    new TTarn2LIBTreeViewItem(root, QStringList{QStringLiteral("B")});
    tree.resize(120, 200);
    tree.show();
    const QFontMetrics metrics(tree.font());
    // The width is the text plus 19 for each level and a fixed 20. The root is on level one, which
    // adds 39; its children are on level two, which adds 58.
    EXPECT_EQ(tree.ContentWidth(), metrics.horizontalAdvance(QStringLiteral("A")) + 19 + 20) << "folded";
    root->setExpanded(true);
    EXPECT_EQ(tree.ContentWidth(), metrics.horizontalAdvance(longText) + 2 * 19 + 20)
        << "a later narrow sibling does not narrow it";
    QApplication::processEvents();
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
    // The widest item has become short, so the width has to be worked out anew and not just kept
    // as a maximum.
    wide->setText(0, QStringLiteral("C"));
    EXPECT_LT(tree.ContentWidth(), 120);
    // Content narrower than the tree does not shrink the column, which fills the viewport instead.
    EXPECT_EQ(tree.header()->sectionSize(0), tree.viewport()->width());
}

TEST(TreeView, TheOwnerSeesTheKeysFirstAndMaySwallowThem)
{
    TTarn2LIBFMXTreeView tree;
    auto* first = new TTarn2LIBTreeViewItem(&tree, QStringList{QStringLiteral("A")});
    new TTarn2LIBTreeViewItem(&tree, QStringList{QStringLiteral("B")});
    tree.setCurrentItem(first);
    QList<int> seen;
    tree.OnDialogKey = [&](QObject*, int& Key, QChar& KeyChar, Qt::KeyboardModifiers) {
        seen << Key;
        EXPECT_EQ(KeyChar, QChar(Key));
        if (Key == Qt::Key_Down)
            Key = 0;
    };
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.currentItem(), first);
    tree.OnDialogKey = nullptr;
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_NE(tree.currentItem(), first);
    // One entry for two presses: the second came after the handler was removed and went straight
    // to the tree.
    EXPECT_EQ(seen, QList<int>{Qt::Key_Down});
}

} // namespace
