// The buttons and info panels: where they go (tables over the pure placements), their
// keys, their fades and their close timers on the hand-driven timers.

#include "editor/classes/panels.h"
#include "editor/controls/speedbutton.h"
#include "editor/windows/errorbox.h"
#include "tests/editor/editor_environment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Checks the callout panels that sit beside a field, first as pure arithmetic and then as live
// widgets. The earlier tests feed rectangles, widths and keys to free functions and compare the
// answers with tables, so they need no widget. The later ones build a window with a field, hand
// the field to a panel, set its flags or text, and call Arrange to size and place it before
// opening or closing it. Closing runs on a clock moved by hand, and a closed panel is gone only
// after the posted deletions are flushed.
struct PanelsButtonsCase
{
    const char* name;
    QRectF control;
    // The panel's own side that carries the callout, so it faces the field: a panel lying to the
    // left of the field expects cpRight.
    TCalloutSide side;
    QPointF pos;
    QSizeF size;
};

// One row for PlaceInfoPanel. The height is expected separately from the size because a panel with
// too little room above is cut, and the arrow is the offset of its near end along the panel's
// edge, not of its tip.
struct PanelsInfoCase
{
    const char* name;
    QRectF control;
    QSizeF size;
    // An area the panel must not cover; an empty rectangle means there is none.
    QRectF excluded;
    TCalloutSide side;
    QPointF pos;
    qreal height;
    qreal arrow;
};

// Delivers the event synchronously, so hover handling has finished on return and no real pointer
// is involved. The coordinates are placeholders; the tests depend only on the event's arrival.
void PanelsSendEnter(QWidget* Widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(Widget, &enter);
}

void PanelsSendLeave(QWidget* Widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Widget, &leave);
}

} // namespace

TEST(Panels, TheButtonsPanelGoesLeftElseAboveElseRightElseBelow)
{
    // The panel of three buttons: 56 + 7 wide, 20 high, callout on the left.
    const QRectF area(0, 0, 400, 300);
    // The width includes the callout's 7, because the panel starts with its callout on the left.
    // Turning to a vertical side moves that 7 to the height: 63 x 20 becomes 56 x 27.
    const QSizeF size(63, 20);
    // The rows fix the order left, above, below, right. In the first, x = 100 - 63 = 37 and y =
    // 105 - 10 = 95, centred on the field. In the second, 10 - 63 is negative, so the panel goes
    // above at 100 - 27 = 73, aligned with the field's left edge. In the third, 5 - 27 is negative
    // too and below wins, although the right would also fit.
    const PanelsButtonsCase cases[] = {
        {"room on the left", QRectF(100, 100, 50, 10), TCalloutPanel::cpRight, QPointF(37, 95), size},
        {"left page edge, room above", QRectF(10, 100, 50, 10), TCalloutPanel::cpBottom, QPointF(10, 73),
         QSizeF(56, 27)},
        {"left edge at the top, room below", QRectF(10, 5, 50, 10), TCalloutPanel::cpTop, QPointF(10, 15),
         QSizeF(56, 27)},
        {"left edge, no room above nor below", QRectF(10, 5, 50, 290), TCalloutPanel::cpLeft, QPointF(60, 140), size},
    };
    for (const PanelsButtonsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TButtonsPlacement p = PlaceButtonsPanel(c.control, area, size, 1, TCalloutPanel::cpLeft, 7);
        EXPECT_EQ(p.Side, c.side);
        EXPECT_EQ(p.Pos, c.pos);
        EXPECT_EQ(p.Size, c.size);
    }
    // Back from a vertical side to a horizontal one the length returns to the width; the
    // scale enlarges what has to fit.
    const TButtonsPlacement back =
        PlaceButtonsPanel(QRectF(100, 100, 50, 10), area, QSizeF(56, 27), 1, TCalloutPanel::cpTop, 7);
    EXPECT_EQ(back.Side, TCalloutPanel::cpRight);
    EXPECT_EQ(back.Size, size);
    const TButtonsPlacement scaled =
        PlaceButtonsPanel(QRectF(100, 100, 50, 10), area, size, 1.5, TCalloutPanel::cpLeft, 7);
    EXPECT_EQ(scaled.Side, TCalloutPanel::cpRight);
    // The logical size stays 63 while the page space taken is 94.5, so x is 5.5 and the left side
    // still just fits.
    EXPECT_DOUBLE_EQ(scaled.Pos.x(), 100 - 63 * 1.5);
}

TEST(Panels, TheInfoPanelIsCentredBelowTheFieldWithItsArrowKeptOnIt)
{
    const QRectF area(0, 0, 400, 300);
    const QSizeF size(100, 50);
    // Below, the panel keeps a gap of 2: y = 110 + 2 = 112, and x = 180 - 50 = 130. The arrow
    // offset is the field's centre within the panel less half the arrow: 50 - 7.5 = 42.5, or 75 -
    // 7.5 = 67.5 when pushed left. At the left edge 2 - 7.5 is negative and is held at 0.01. The
    // cut panel has 40 - 2 = 38 left above the field. Over an excluded frame it sits flush, at 100
    // - 50 = 50.
    const PanelsInfoCase cases[] = {
        {"centred below", QRectF(150, 100, 60, 10), size, {}, TCalloutPanel::cpTop, QPointF(130, 112), 50, 42.5},
        {"pushed left at the right edge",
         QRectF(360, 100, 30, 10),
         size,
         {},
         TCalloutPanel::cpTop,
         QPointF(300, 112),
         50,
         67.5},
        {"pushed right at the left edge, arrow clamped",
         QRectF(0, 100, 4, 10),
         QSizeF(100, 50),
         {},
         TCalloutPanel::cpTop,
         QPointF(0, 112),
         50,
         0.01},
        {"above near the bottom",
         QRectF(150, 260, 60, 10),
         size,
         {},
         TCalloutPanel::cpBottom,
         QPointF(130, 208),
         50,
         42.5},
        {"above and cut at the top",
         QRectF(150, 40, 60, 10),
         QSizeF(100, 280),
         {},
         TCalloutPanel::cpBottom,
         QPointF(130, 0),
         38,
         42.5},
        {"above an open sub-field frame", QRectF(150, 100, 60, 10), size, QRectF(140, 115, 80, 40),
         TCalloutPanel::cpBottom, QPointF(130, 50), 50, 42.5},
        {"a frame elsewhere changes nothing", QRectF(150, 100, 60, 10), size, QRectF(0, 250, 20, 20),
         TCalloutPanel::cpTop, QPointF(130, 112), 50, 42.5},
    };
    for (const PanelsInfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TInfoPlacement p = PlaceInfoPanel(c.control, area, c.size, 1, 15, c.excluded);
        EXPECT_EQ(p.Side, c.side);
        EXPECT_EQ(p.Pos, c.pos);
        EXPECT_DOUBLE_EQ(p.Height, c.height);
        EXPECT_DOUBLE_EQ(p.ArrowOffset, c.arrow);
    }
    // Far to the right the arrow stops at the panel's end.
    EXPECT_DOUBLE_EQ(PlaceInfoPanel(QRectF(399, 100, 300, 10), area, size, 1, 15, {}).ArrowOffset, 85);
}

TEST(Panels, TheInfoPanelsAutoWidthStaysBetweenTheFieldAndTheArea)
{
    // Halving applies only above three field widths: 600 exceeds 450 and gives 300, while 900 does
    // not exceed 1200 and is only capped. The cap is divided by the scale: 0.95 * 500 / 2 = 237.5.
    struct
    {
        qreal box, control, area, scale, width;
    } const cases[] = {
        {300, 150, 1000, 1, 300}, // the box as it is
        {600, 150, 1000, 1, 300}, // more than three fields: half
        {80, 150, 1000, 1, 150}, // at least the field
        {40, 20, 1000, 1, 100}, // at least 100
        {900, 400, 500, 1, 475}, // at most 0.95 of the area
        {900, 400, 500, 2, 237.5}, // the scale counts
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InfoPanelAutoWidth(c.box, c.control, c.area, c.scale), c.width) << c.box << " " << c.scale;
}

TEST(Panels, TheKeysClickTheFirstButtonThatMayAnswer)
{
    TButtonsKeyFlags all;
    all.IsHelp = all.IsList = all.CanAdder = all.IsCalendar = all.CanNotes = all.IsSpecFunction = true;
    // Has no list, so F2 falls through to the calendar. It also has a special function, which
    // shows that the calendar comes before it.
    TButtonsKeyFlags date;
    date.IsCalendar = date.IsSpecFunction = true;
    TButtonsKeyFlags special;
    special.IsSpecFunction = true;
    // F2 tries the list, then the calendar, then the special function. Shift blocks a key, whereas
    // the keypad modifier is ignored.
    struct
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers shift;
        TButtonsKeyFlags flags;
        TPanelButton button;
    } const cases[] = {
        {"F1", Qt::Key_F1, Qt::NoModifier, all, TPanelButton::Help},
        {"F1 without help", Qt::Key_F1, Qt::NoModifier, date, TPanelButton::None},
        {"F2 with a list", Qt::Key_F2, Qt::NoModifier, all, TPanelButton::List},
        {"F2 of a date field", Qt::Key_F2, Qt::NoModifier, date, TPanelButton::Calendar},
        {"F2 with only a special function", Qt::Key_F2, Qt::NoModifier, special, TPanelButton::SpecFunction},
        {"F3", Qt::Key_F3, Qt::NoModifier, all, TPanelButton::Adder},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, date, TPanelButton::Calendar},
        {"D alone", Qt::Key_D, Qt::NoModifier, date, TPanelButton::None},
        {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, all, TPanelButton::None},
        {"F4", Qt::Key_F4, Qt::NoModifier, all, TPanelButton::Notes},
        {"F5", Qt::Key_F5, Qt::NoModifier, special, TPanelButton::SpecFunction},
        {"F5 on the keypad flag", Qt::Key_F5, Qt::KeypadModifier, special, TPanelButton::SpecFunction},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonForKey(c.key, c.shift, c.flags), c.button) << c.name;
}

TEST(Panels, TheButtonsPanelShowsItsButtonsInOrderAndF3OpensTheAdderWithoutItsButton)
{
    QWidget window;
    window.resize(600, 400);
    QWidget layout(&window);
    layout.setGeometry(0, 0, 600, 400);
    QWidget field(&layout);
    field.setGeometry(300, 200, 60, 12);
    window.show();
    // Allocated on the heap because a closed panel deletes itself; this test never closes it and
    // so deletes it by hand.
    auto* panel = new TButtonsPanel(&layout);
    panel->SetControl(&field);
    panel->IsHelp = panel->IsList = panel->IsNotes = panel->IsAdder = panel->IsCalcLock = panel->IsSpecFunction =
        panel->IsCalendar = true;
    panel->Arrange();
    // All seven: 125 wide plus the callout, 20 high, to the field's left.
    EXPECT_EQ(panel->LogicalSize(), QSizeF(132, 20));
    EXPECT_EQ(panel->Side(), TCalloutPanel::cpRight);
    EXPECT_EQ(panel->pos(), QPoint(300 - 132, 196));
    // Starts below zero so that a first button placed at x = 0 still counts as further right.
    int x = -1;
    for (TPanelButton b : {TPanelButton::Help, TPanelButton::List, TPanelButton::Notes, TPanelButton::Adder,
                           TPanelButton::Lock, TPanelButton::SpecFunction, TPanelButton::Calendar}) {
        EXPECT_GT(panel->Button(b)->x(), x);
        x = panel->Button(b)->x();
    }
    EXPECT_TRUE(panel->isVisible());

    // An amount field: no adder button, F3 still opens the adder; keys of hidden
    // buttons do nothing.
    int adder = 0, help = 0;
    panel->OnAdderClick = [&] { ++adder; };
    panel->OnHelpClick = [&] { ++help; };
    panel->IsHelp = panel->IsList = panel->IsNotes = panel->IsAdder = panel->IsCalcLock = panel->IsSpecFunction =
        panel->IsCalendar = false;
    // CanAdder answers the key and IsAdder shows the button, so F3 can work while the button stays
    // hidden.
    panel->CanAdder = true;
    panel->IsHelp = true;
    panel->Arrange();
    EXPECT_TRUE(panel->Button(TPanelButton::Adder)->isHidden());
    EXPECT_TRUE(panel->KeyDown(Qt::Key_F3, Qt::NoModifier));
    EXPECT_EQ(adder, 1);
    EXPECT_FALSE(panel->KeyDown(Qt::Key_F4, Qt::NoModifier));
    panel->Button(TPanelButton::Help)->click();
    EXPECT_EQ(help, 1);

    // No button: the panel is not active and stays hidden.
    panel->IsHelp = false;
    panel->Arrange();
    // CanAdder is still set here, so a permitted key alone does not make the panel active; it
    // takes a shown button.
    EXPECT_FALSE(panel->Active());
    EXPECT_FALSE(panel->isVisible());
    delete panel;
}

TEST(Panels, PanelsFadeGhostOrOpaqueAndCloseAfterTheirTicksUnlessPointedAt)
{
    // Declared before the widgets, so it is destroyed after them.
    testsupport::ManualTimers timers;
    QWidget window;
    window.resize(600, 400);
    QWidget layout(&window);
    layout.setGeometry(0, 0, 600, 400);
    QWidget field(&layout);
    field.setGeometry(300, 200, 60, 12);
    window.show();

    // QPointer turns null when the panel is deleted, which is how the test sees a close complete.
    QPointer<TButtonsPanel> buttons = new TButtonsPanel(&layout);
    buttons->SetControl(&field);
    buttons->IsHelp = true;
    buttons->Arrange();
    // True opens the panel as a ghost: a slow fade to half opacity. False asks for full opacity,
    // quickly. The animation's target is checked, so the test need not wait for the fade.
    buttons->Open(true);
    EXPECT_EQ(buttons->OpacityAnimation()->endValue().toDouble(), 0.5);
    EXPECT_EQ(buttons->OpacityAnimation()->duration(), 900);
    buttons->Open(false);
    EXPECT_EQ(buttons->OpacityAnimation()->endValue().toDouble(), 1.0);
    EXPECT_EQ(buttons->OpacityAnimation()->duration(), 150);

    QPointer<TInfoPanel> info = new TInfoPanel(&layout);
    info->SetControl(&field);
    info->AddInfo(QStringLiteral("a"), QStringLiteral("Uwaga"), QString());
    info->SetAutoSize(true);
    info->Arrange();
    info->SetAutoSize(false);
    EXPECT_EQ(info->Side(), TCalloutPanel::cpTop);
    EXPECT_GE(info->LogicalSize().width(), 100);
    info->Open(true);
    EXPECT_EQ(info->OpacityAnimation()->endValue().toDouble(), 0.7);
    // A ghost info panel offers no close button; it appears once the panel is opened opaque.
    EXPECT_TRUE(info->CloseButton()->isHidden());
    info->Open(false);
    EXPECT_EQ(info->OpacityAnimation()->endValue().toDouble(), 1.0);
    EXPECT_FALSE(info->CloseButton()->isHidden());
    EXPECT_TRUE(info->isVisible());

    // The pointer moved onto the panels: a close waits until it leaves.
    PanelsSendEnter(buttons->Callout());
    PanelsSendEnter(info->Callout());
    EXPECT_EQ(buttons->Callout()->Opacity(), 1.0);
    buttons->Close();
    info->Close();
    // Longer than either panel's close delay, so only the pointer can be keeping them alive.
    timers.Advance(50);
    // No event loop runs in the test, so deferred deletions have to be flushed explicitly before
    // the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(buttons);
    ASSERT_TRUE(info);
    PanelsSendLeave(buttons->Callout());
    PanelsSendLeave(info->Callout());
    timers.Advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(buttons); // 1 ms after leaving
    ASSERT_TRUE(info);
    // Together with the 1 ms above this makes 20 ms, the info panel's delay; the buttons panel
    // needed only the first.
    timers.Advance(19);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(info); // 20 ms after leaving

    // Open cancels a pending close.
    QPointer<TInfoPanel> again = new TInfoPanel(&layout);
    again->SetControl(&field);
    again->AddInfo(QStringLiteral("a"), QStringLiteral("Uwaga"), QString());
    again->Arrange();
    again->Close();
    again->Open(false);
    timers.Advance(5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(again);
    // Closed by its button: hidden and staying so until made again.
    again->CloseButton()->click();
    EXPECT_TRUE(again->IsClosed());
    // Closing by the button outlasts later calls to Open, unlike a timed close, which Open
    // cancels.
    again->Open(false);
    EXPECT_FALSE(again->isVisible());
    delete again;
}

TEST(Panels, TheLockMenuKeepsTheButtonsPanelAndItsUnlockItemRaisesTheEvent)
{
    testsupport::ManualTimers timers;
    QWidget window;
    window.resize(600, 400);
    QWidget field(&window);
    field.setGeometry(300, 200, 60, 12);
    window.show();
    QPointer<TButtonsPanel> panel = new TButtonsPanel(&window);
    panel->SetControl(&field);
    panel->IsCalcLock = true;
    panel->Arrange();
    int unlocked = 0;
    panel->OnLockClick = [&] { ++unlocked; };
    // The click returns with the menu still open and raises no event itself; OnLockClick runs only
    // from the menu's second item.
    panel->Button(TPanelButton::Lock)->click();
    ASSERT_TRUE(panel->LockMenu());
    EXPECT_TRUE(panel->LockMenuOpen());
    ASSERT_EQ(panel->LockMenu()->actions().size(), 2);
    EXPECT_EQ(panel->LockMenu()->actions()[0]->text(), QStringLiteral("Pozostaw bez zmian"));
    panel->Close();
    // Well past the 1 ms close delay. No enter event was sent, so it is the open menu that holds
    // the panel.
    timers.Advance(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(panel);
    panel->LockMenu()->actions()[1]->trigger();
    EXPECT_EQ(unlocked, 1);
    // Triggering the action from code does not dismiss the menu, so it is hidden explicitly to
    // release the panel.
    panel->LockMenu()->hide();
    EXPECT_FALSE(panel->LockMenuOpen());
    // The pointer leaving the panel now lets the close happen.
    PanelsSendLeave(panel->Callout());
    timers.Advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel);
}

TEST(Panels, APanelWhoseControlIsFreedHidesAndDoesNothing)
{
    QWidget window;
    window.resize(600, 400);
    // On the heap so that the test can free it while the panel still refers to it.
    auto* field = new QWidget(&window);
    field->setGeometry(300, 200, 60, 12);
    window.show();
    // On the stack, so it must not be closed here: a finished close would delete it.
    TInfoPanel panel(&window);
    panel.SetControl(field);
    panel.AddInfo(QStringLiteral("a"), QStringLiteral("Uwaga"), QString());
    panel.Arrange();
    panel.Open(false);
    EXPECT_TRUE(panel.isVisible());
    const QPoint before = panel.pos();
    delete field;
    EXPECT_EQ(panel.Control(), nullptr);
    EXPECT_FALSE(panel.isVisible());
    // With no control left, both calls must return without moving the panel or touching the freed
    // field.
    panel.UpdatePositionByControl();
    panel.Arrange();
    EXPECT_EQ(panel.pos(), before);
}
