/*
 * Draws and places two floating callouts beside a form field: a row of action buttons and a box of
 * messages. Free functions do the geometry and key matching on plain values, while a common base
 * holds the fading, the delayed closing and the watch on the field's lifetime. Each panel keeps
 * its size unscaled and turns it into pixels in ApplyGeometry. The calls run in order: SetControl
 * names the field, Arrange measures and places the panel, and Open fades it in, which it does only
 * once Arrange has made the panel active. When the field moves, UpdatePositionByControl places the
 * panel again without measuring.
 */
#include "editor/classes/panels.h"

#include "editor/controls/sizegrip.h"
#include "editor/controls/speedbutton.h"
#include "editor/controls/timersource.h"
#include "editor/windows/errorbox.h"

#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace editor {

// --- placement -----------------------------------------------------------------------

namespace {
// True when the arrow sits on the top or bottom edge, so that its length counts in the panel's
// height and not in its width.
bool PanelsVerticalSide(TCalloutSide Side)
{
    return Side == TCalloutPanel::cpTop || Side == TCalloutPanel::cpBottom;
}
} // namespace

// Side names the edge that carries the arrow, so cpRight puts the panel left of the field. The
// order of choice is left, above, below, and right of the field when none of those has room. Size
// must already include the arrow along the axis given by Side, otherwise the conversion between
// the two orientations goes wrong. With A starting at 0, a field at left 50, top 100 and a panel
// of 80 x 20, the left would need -30, so the panel goes above at y = 80.
TButtonsPlacement PlaceButtonsPanel(const QRectF& R, const QRectF& A, QSizeF Size, qreal Scale, TCalloutSide Side,
                                    qreal CalloutLength)
{
    TButtonsPlacement result;
    const qreal w = Size.width() * Scale, h = Size.height() * Scale;
    if (R.left() - w >= A.left())
        result.Side = TCalloutPanel::cpRight;
    else if (R.top() - h >= A.top())
        result.Side = TCalloutPanel::cpBottom;
    else if (R.bottom() + h > A.bottom())
        result.Side = TCalloutPanel::cpLeft;
    else
        result.Side = TCalloutPanel::cpTop;
    result.Size = Size;
    // Turning the arrow from a side edge to the top or bottom moves its length from the width to
    // the height, and back. A size of 52 x 22 with an arrow of 8 becomes 44 x 30.
    if (PanelsVerticalSide(Side) != PanelsVerticalSide(result.Side)) {
        if (PanelsVerticalSide(result.Side))
            result.Size = QSizeF(Size.width() - CalloutLength, Size.height() + CalloutLength);
        else
            result.Size = QSizeF(Size.width() + CalloutLength, Size.height() - CalloutLength);
    }
    // Placed with the size it ends up with, so that the arrow's tip touches the field
    // (the side decided with the size it had).
    const qreal nw = result.Size.width() * Scale, nh = result.Size.height() * Scale;
    const qreal middle = R.top() + (R.height() - nh) / 2;
    switch (result.Side) {
    case TCalloutPanel::cpRight:
        result.Pos = QPointF(R.left() - nw, middle);
        break;
    case TCalloutPanel::cpBottom:
        result.Pos = QPointF(R.left(), R.top() - nh);
        break;
    case TCalloutPanel::cpLeft:
        result.Pos = QPointF(R.right(), middle);
        break;
    case TCalloutPanel::cpTop:
        result.Pos = QPointF(R.left(), R.bottom());
        break;
    }
    return result;
}

// R and A are in pixels of the panel's parent, while Size, CalloutWidth and the returned Height
// and ArrowOffset are unscaled. The caller multiplies the last two by the scale again.
TInfoPlacement PlaceInfoPanel(const QRectF& R, const QRectF& A, QSizeF Size, qreal Scale, qreal CalloutWidth,
                              const QRectF& Excluded)
{
    TInfoPlacement result;
    const qreal w = Size.width() * Scale;
    qreal h = Size.height() * Scale;
    result.Height = Size.height();
    // 1. Centred on the field, pushed back inside the area; the arrow follows the field.
    qreal x = R.left() - (w - R.width()) / 2;
    // A panel 200 wide over a field at left 10, width 40, would start at -70 in an area starting
    // at 0. It is shifted by 70 to x = 0, and with an arrow 20 wide the offset drops from 90 to
    // 20. The arrow then spans 20 to 40, still centred on the field's middle at 30.
    qreal shift = 0;
    if (x + w > A.right())
        shift = A.right() - (x + w);
    else if (x < A.left())
        shift = A.left() - x;
    x += shift;
    qreal offset = (Size.width() - CalloutWidth) / 2 - (Scale > 0 ? shift / Scale : 0);
    // The arrow has to stay on the panel's edge even when the shift is larger than half the panel;
    // the lower limit is 0.01, not 0.
    if (offset > Size.width() - CalloutWidth)
        offset = Size.width() - CalloutWidth;
    if (offset < 0)
        offset = 0.01;
    result.ArrowOffset = offset;
    // 2. Below, else above and cut at the top.
    qreal y = R.bottom() + 2;
    result.Side = TCalloutPanel::cpTop;
    if (h + R.bottom() + 2 > A.bottom()) {
        y = R.top() - h - 2;
        result.Side = TCalloutPanel::cpBottom;
        // Here y is negative, so adding it to h removes just the part above the parent's top edge.
        // A field at top 50 and a panel 80 high give y = -32 and a remaining height of 48.
        if (y < 0) {
            h += y;
            result.Height = Scale > 0 ? h / Scale : h;
            result.Cut = true;
            y = 0;
        }
    }
    // 3. Never over what it must leave visible.
    if (!Excluded.isEmpty() && Excluded.intersects(QRectF(x, y, w, h)) && result.Side != TCalloutPanel::cpBottom) {
        // Only a panel below the field gets moved here; one already above stays where it is. An
        // empty Excluded rectangle turns the test off.
        y = R.top() - h;
        result.Side = TCalloutPanel::cpBottom;
    }
    result.Pos = QPointF(x, y);
    return result;
}

// Takes and returns unscaled widths, except AreaWidth, which is in pixels. The limits apply in
// order, so the last one, 95% of the area, wins over the minimum of 100 and over the field's
// width. A box of 400 on a field of 100 is halved to 200; in an area of 300 pixels at scale 2 that
// would be 400 pixels, so it is cut to 285 pixels, or 142.5 unscaled.
qreal InfoPanelAutoWidth(qreal BoxWidth, qreal ControlWidth, qreal AreaWidth, qreal Scale)
{
    qreal q = BoxWidth;
    if (ControlWidth * 3 < q)
        q = q / 2;
    if (ControlWidth > q)
        q = ControlWidth;
    if (q < 100)
        q = 100;
    if (Scale > 0 && q * Scale > 0.95 * AreaWidth)
        q = std::round(0.95 * AreaWidth) / Scale;
    return q;
}

// --- keys ----------------------------------------------------------------------------

namespace {
// The modifiers must match exactly, so Ctrl+F1 is not F1. The mask first drops flags such as the
// keypad's, which would otherwise spoil the comparison.
bool PanelsKeyIs(int Key, Qt::KeyboardModifiers Shift, const char* Shortcut)
{
    const QKeySequence sequence(QString::fromLatin1(Shortcut));
    if (sequence.isEmpty())
        return false;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return combination.key() == Qt::Key(Key) && combination.keyboardModifiers() == mods;
}
} // namespace

// F2 is shared, and the order of the tests settles who gets it: the list, then the calendar, then
// the special function. With both a list and a calendar, F2 opens the list and the calendar is
// still reached by Ctrl+D. The lock button has no key.
TPanelButton ButtonForKey(int Key, Qt::KeyboardModifiers Shift, const TButtonsKeyFlags& Flags)
{
    if (PanelsKeyIs(Key, Shift, "F1") && Flags.IsHelp)
        return TPanelButton::Help;
    if (PanelsKeyIs(Key, Shift, "F2") && Flags.IsList)
        return TPanelButton::List;
    if (PanelsKeyIs(Key, Shift, "F3") && Flags.CanAdder)
        return TPanelButton::Adder;
    if ((PanelsKeyIs(Key, Shift, "Ctrl+D") || PanelsKeyIs(Key, Shift, "F2")) && Flags.IsCalendar)
        return TPanelButton::Calendar;
    if (PanelsKeyIs(Key, Shift, "F4") && Flags.CanNotes)
        return TPanelButton::Notes;
    if ((PanelsKeyIs(Key, Shift, "F5") || PanelsKeyIs(Key, Shift, "F2")) && Flags.IsSpecFunction)
        return TPanelButton::SpecFunction;
    return TPanelButton::None;
}

// --- targets -------------------------------------------------------------------------

QRectF PanelTargetRectOf(QObject* Target, QWidget* PanelParent)
{
    // A target that implements IPanelTarget gives its own rectangle, which comes first because it
    // need not be a widget. A null target, or one that is neither, yields an empty rectangle.
    if (const auto* target = dynamic_cast<const IPanelTarget*>(Target))
        return target->PanelTargetRect(PanelParent);
    auto* widget = qobject_cast<QWidget*>(Target);
    if (!widget)
        return {};
    if (!PanelParent || !widget->parentWidget())
        return QRectF(widget->geometry());
    // Going through global coordinates lets the control sit in another branch of the widget tree
    // than the panel's parent.
    const QPoint topLeft = PanelParent->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0)));
    return QRectF(QRect(topLeft, widget->size()));
}

bool PanelTargetVisibleOf(QObject* Target)
{
    if (const auto* target = dynamic_cast<const IPanelTarget*>(Target))
        return target->PanelTargetVisible();
    // For a widget the deciding part is isHidden(), which is true only after an explicit hide. A
    // control whose window has not been shown yet therefore still counts as visible.
    if (auto* widget = qobject_cast<QWidget*>(Target))
        return widget->isVisible() || !widget->isHidden();
    // A control that is not a visual control counts as visible.
    return Target != nullptr;
}

// The room for a panel is the client area of its parent's parent, expressed in the parent's
// coordinates. If the parent is scrolled to y = -300 inside that outer widget, the area's top is
// 300, so the panel is placed within the part in view. Without an outer widget the parent's own
// rectangle is used.
QRectF PanelAreaOf(QWidget* Panel)
{
    QWidget* parent = Panel ? Panel->parentWidget() : nullptr;
    if (!parent)
        return {};
    QWidget* outer = parent->parentWidget();
    if (!outer)
        return QRectF(parent->rect());
    const QRect client = outer->isWindow() ? outer->contentsRect() : outer->rect();
    const QPoint topLeft = parent->mapFrom(outer, client.topLeft());
    return QRectF(QRect(topLeft, client.size()));
}

// --- what both panels share -----------------------------------------------------------

TFieldPanelBase::TFieldPanelBase(QWidget* Parent, const QString& CalloutName, const QString& AnimationName)
    : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    hide();
    cPanel = ResourceForm()->NewCalloutPanel(CalloutName, this);
    // The arrow's unscaled measures are kept here because ApplyGeometry overwrites those of cPanel
    // with scaled values.
    FCalloutLength = cPanel->CalloutLength;
    FCalloutWidth = cPanel->CalloutWidth;
    cPanel->SetOpacity(0);
    cPanel->installEventFilter(this);
    // The name must match an animation under cPanel, since FadeIn and PointerEnter use the pointer
    // directly.
    fa_opacity = cPanel->findChild<QPropertyAnimation*>(AnimationName);
}

void TFieldPanelBase::SetControl(QObject* Value)
{
    // Dropping the old connection first keeps the end of an earlier control from hiding a panel
    // that now serves another one, and keeps connections from piling up when the same control is
    // set again.
    if (FControl)
        disconnect(FControl, &QObject::destroyed, this, nullptr);
    FControl = Value;
    if (!Value) {
        hide();
        return;
    }
    // A freed control leaves the panel hidden.
    connect(Value, &QObject::destroyed, this, [this] { hide(); });
}

// Answers true only when the scale really changed, so callers can skip the geometry work. Zero and
// negative values are refused because sizes in pixels are divided by FScale elsewhere.
bool TFieldPanelBase::ChangeScale(qreal Value)
{
    if (Value <= 0 || qFuzzyCompare(Value, FScale))
        return false;
    FScale = Value;
    return true;
}

void TFieldPanelBase::FadeIn(bool Ghost, qreal GhostOpacity)
{
    fa_opacity->stop();
    // Starting from the present opacity avoids a jump when a fade is interrupted, for example when
    // a translucent panel is opened fully.
    fa_opacity->setStartValue(cPanel->Opacity());
    fa_opacity->setDuration(Ghost ? 900 : 150);
    fa_opacity->setEndValue(Ghost ? GhostOpacity : 1.0);
    fa_opacity->start();
    if (isHidden() && FControl && PanelTargetVisibleOf(FControl))
        show();
}

// Closing is delayed and can be taken back: Open drops the timer, and PointerEnter only stops it
// so that the next PointerLeave starts it again. A second call while one is pending does nothing.
// When HoldsClose says no, the timer object stays in place and the close remains pending. The
// panel frees itself through deleteLater, so a caller must not keep using it after the timer has
// run.
void TFieldPanelBase::Close()
{
    if (FCloseTimer)
        return;
    FCloseTimer = NewEditorTimer(true, [this] {
        if (HoldsClose())
            return;
        FCloseTimer.reset();
        hide();
        deleteLater();
    });
    // Asked while the pointer is on the panel: it closes when the pointer leaves.
    if (!FPointerOn)
        FCloseTimer->Start(1);
}

void TFieldPanelBase::PointerEnter()
{
    FPointerOn = true;
    if (FCloseTimer)
        FCloseTimer->Stop();
    // The fade has to stop first, or its next step would overwrite the full opacity.
    fa_opacity->stop();
    cPanel->SetOpacity(1);
}

void TFieldPanelBase::PointerLeave(int CloseDelayMs)
{
    FPointerOn = false;
    if (FCloseTimer)
        FCloseTimer->Start(CloseDelayMs);
}

// --- the buttons panel -----------------------------------------------------------------

TButtonsPanel::TButtonsPanel(QWidget* Parent)
    : TFieldPanelBase(Parent, QStringLiteral("cButtonsPanel"), QStringLiteral("ButtonsPanel_fa_opacity"))
{
    FInner = cPanel->findChild<QWidget*>(QStringLiteral("ButtonPanel"));
    const auto find = [this](const char* name) {
        auto* button = FInner->findChild<TFMXSpeedButton*>(QString::fromLatin1(name));
        button->installEventFilter(this);
        // The design sizes are recorded before ApplyGeometry resizes the buttons; every later
        // scale is computed from them, so rounding never builds up.
        FButtonSizes.push_back({button, QSizeF(button->size())});
        return button;
    };
    bHelp = find("bHelp");
    bList = find("bList");
    bSpecFunction = find("bSpecFunction");
    bNotes = find("bNotes");
    bAdder = find("bAdder");
    bLock = find("bLock");
    bCalendar = find("bCalendar");
    connect(bHelp, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::Help); });
    connect(bList, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::List); });
    connect(bSpecFunction, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::SpecFunction); });
    connect(bNotes, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::Notes); });
    connect(bAdder, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::Adder); });
    // The lock button opens a menu instead of raising its event; only the menu's unlock entry
    // calls Click with Lock.
    connect(bLock, &QAbstractButton::clicked, this, [this] { ShowLockMenu(); });
    connect(bCalendar, &QAbstractButton::clicked, this, [this] { Click(TPanelButton::Calendar); });
    FSize = QSizeF(cPanel->size());
}

TButtonsPanel::~TButtonsPanel()
{
    // The menu is made without a parent, so no widget frees it. It is null if it was never opened.
    delete pmLock;
}

TFMXSpeedButton* TButtonsPanel::Button(TPanelButton Which) const
{
    switch (Which) {
    case TPanelButton::Help:
        return bHelp;
    case TPanelButton::List:
        return bList;
    case TPanelButton::Notes:
        return bNotes;
    case TPanelButton::Adder:
        return bAdder;
    case TPanelButton::Lock:
        return bLock;
    case TPanelButton::SpecFunction:
        return bSpecFunction;
    case TPanelButton::Calendar:
        return bCalendar;
    case TPanelButton::None:
        break;
    }
    return nullptr;
}

// Changes the size only; the place beside the field is corrected by the next Arrange or
// UpdatePositionByControl.
void TButtonsPanel::SetScale(qreal Value)
{
    if (ChangeScale(Value))
        ApplyGeometry();
}

// Shared by mouse clicks, keys and the lock menu. An event without a handler is ignored, and no
// member is touched once the handler has returned.
void TButtonsPanel::Click(TPanelButton Which)
{
    const std::function<void()>* event = nullptr;
    switch (Which) {
    case TPanelButton::Help:
        event = &OnHelpClick;
        break;
    case TPanelButton::List:
        event = &OnListClick;
        break;
    case TPanelButton::Notes:
        event = &OnNotesClick;
        break;
    case TPanelButton::Adder:
        event = &OnAdderClick;
        break;
    case TPanelButton::Lock:
        event = &OnLockClick;
        break;
    case TPanelButton::SpecFunction:
        event = &OnSpecFunctionClick;
        break;
    case TPanelButton::Calendar:
        event = &OnCalendarClick;
        break;
    case TPanelButton::None:
        return;
    }
    // The handler may close (and so free) the panel: it runs on a copy.
    if (event && *event) {
        const std::function<void()> handler = *event;
        handler();
    }
}

void TButtonsPanel::ApplyGeometry()
{
    const QSize scaled(qRound(FSize.width() * FScale), qRound(FSize.height() * FScale));
    resize(scaled);
    cPanel->setGeometry(QRect(QPoint(0, 0), scaled));
    cPanel->CalloutPosition = FSide;
    cPanel->CalloutLength = qRound(FCalloutLength * FScale);
    cPanel->CalloutWidth = qRound(FCalloutWidth * FScale);
    // The margin on the arrow's side keeps the buttons off the arrow, since they are laid out in
    // what remains of cPanel.
    const int margin = cPanel->CalloutLength;
    QMargins margins;
    switch (FSide) {
    case TCalloutPanel::cpLeft:
        margins.setLeft(margin);
        break;
    case TCalloutPanel::cpRight:
        margins.setRight(margin);
        break;
    case TCalloutPanel::cpTop:
        margins.setTop(margin);
        break;
    case TCalloutPanel::cpBottom:
        margins.setBottom(margin);
        break;
    }
    cPanel->setContentsMargins(margins);
    FInner->setGeometry(cPanel->contentsRect());
    qreal x = 0;
    // The position is summed unscaled and rounded once per button. Buttons 22 wide at scale 1.25
    // start at 0, 28 and 55, whereas summing rounded widths would put the third at 56. The test is
    // isHidden() because isVisible() would be false for every button while the panel itself is
    // hidden.
    for (TFMXSpeedButton* button : {bHelp, bList, bNotes, bAdder, bLock, bSpecFunction, bCalendar}) {
        if (button->isHidden())
            continue;
        QSizeF size;
        for (const TButtonSize& entry : FButtonSizes)
            if (entry.Button == button)
                size = entry.Size;
        button->setGeometry(qRound(x * FScale), 0, qRound(size.width() * FScale), qRound(size.height() * FScale));
        x += size.width();
    }
    cPanel->update();
}

void TButtonsPanel::Arrange()
{
    setUpdatesEnabled(false);
    // The side is reset together with the size, because FSize below counts the arrow in the width.
    // Leaving an old top or bottom side here would make PlaceButtonsPanel skip the conversion.
    FSide = TCalloutPanel::cpLeft;
    qreal w = 0, h = 0;
    const std::pair<TFMXSpeedButton*, bool> shown[] = {{bHelp, IsHelp},        {bList, IsList},
                                                       {bNotes, IsNotes},      {bAdder, IsAdder},
                                                       {bLock, IsCalcLock},    {bSpecFunction, IsSpecFunction},
                                                       {bCalendar, IsCalendar}};
    for (const auto& [button, isShown] : shown) {
        button->setVisible(isShown);
        if (!isShown)
            continue;
        for (const TButtonSize& entry : FButtonSizes)
            if (entry.Button == button) {
                w += entry.Size.width();
                h = std::max(h, entry.Size.height());
            }
    }
    FSize = QSizeF(std::round(w + FCalloutLength), std::round(h));
    ApplyGeometry();
    UpdatePositionByControl();
    // Set after the placement, whose own setVisible still used the earlier value, so visibility is
    // decided again on the next line. With no button to show, the panel is inactive and Open hides
    // it.
    FActive = w > 0;
    setVisible(FActive && FControl && PanelTargetVisibleOf(FControl));
    setUpdatesEnabled(true);
}

void TButtonsPanel::UpdatePositionByControl()
{
    if (!FControl)
        return;
    const QRectF r = PanelTargetRectOf(FControl, parentWidget());
    const QRectF a = PanelAreaOf(this);
    const TButtonsPlacement placement = PlaceButtonsPanel(r, a, FSize, FScale, FSide, FCalloutLength);
    // FSide and FSize must be replaced as a pair: the next call reads from FSide which dimension
    // of FSize holds the arrow.
    FSide = placement.Side;
    FSize = placement.Size;
    ApplyGeometry();
    move(qRound(placement.Pos.x()), qRound(placement.Pos.y()));
    setVisible(FActive && PanelTargetVisibleOf(FControl));
}

void TButtonsPanel::Open(bool Ghost)
{
    FCloseTimer.reset();
    if (!FActive) {
        hide();
        return;
    }
    FadeIn(Ghost, 0.5);
}

// Returns true when the key was used. Adder and notes depend on CanAdder and CanNotes, not on the
// flags that show their buttons.
bool TButtonsPanel::KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    TButtonsKeyFlags flags;
    flags.IsHelp = IsHelp;
    flags.IsList = IsList;
    flags.CanAdder = CanAdder;
    flags.IsCalendar = IsCalendar;
    flags.CanNotes = CanNotes;
    flags.IsSpecFunction = IsSpecFunction;
    const TPanelButton which = ButtonForKey(Key, Shift, flags);
    if (which == TPanelButton::None)
        return false;
    // The handler may free the panel, so nothing after this call may use its members.
    Click(which);
    return true;
}

// The menu is built on first use and then reused. FLockPanel is true from just before it shows
// until it is about to hide. popup() returns at once, so the choice arrives later through the
// signal; the first entry has no action.
void TButtonsPanel::ShowLockMenu()
{
    if (!pmLock) {
        pmLock = new QMenu();
        pmLock->addAction(QStringLiteral("Pozostaw bez zmian"));
        QAction* unlock = pmLock->addAction(QStringLiteral("Odblokuj przeliczanie pola"));
        connect(unlock, &QAction::triggered, this, [this] { Click(TPanelButton::Lock); });
        connect(pmLock, &QMenu::aboutToShow, this, [this] { FLockPanel = true; });
        connect(pmLock, &QMenu::aboutToHide, this, [this] { FLockPanel = false; });
    }
    pmLock->popup(bLock->mapToGlobal(QPoint(0, bLock->height())));
}

// Entering a button counts as being on the panel, but only leaving cPanel counts as leaving it: a
// button's own Leave may just mean the pointer went on to its neighbour.
bool TButtonsPanel::eventFilter(QObject* Object, QEvent* Event)
{
    if (Event->type() == QEvent::Enter)
        PointerEnter();
    else if (Event->type() == QEvent::Leave && Object == cPanel)
        PointerLeave(1);
    return QWidget::eventFilter(Object, Event);
}

// --- the info panel ------------------------------------------------------------------

TInfoPanel::TInfoPanel(QWidget* Parent)
    : TFieldPanelBase(Parent, QStringLiteral("cInfoPanel"), QStringLiteral("InfoPanel_fa_opacity"))
{
    Panel = cPanel->findChild<QScrollArea*>(QStringLiteral("InfoPanel"));
    Panel->installEventFilter(this);
    Panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Small scroll bars.
    Panel->verticalScrollBar()->setFixedWidth(8);
    Panel->horizontalScrollBar()->setFixedHeight(8);
    SizeGrip = Panel->findChild<TControlSizeGrip*>(QStringLiteral("SizeGrip"));
    // The grip resizes its parent: the panel itself.
    SizeGrip->setParent(this);
    SizeGrip->SetMinWidth(30);
    SizeGrip->SetMinHeight(30);
    bCloseInfoPanel = cPanel->findChild<TFMXSpeedButton*>(QStringLiteral("bCloseInfoPanel"));
    bCloseInfoPanel->installEventFilter(this);
    // FIsClosed makes the user's choice last: Open and UpdatePositionByControl both keep the panel
    // hidden while it is set.
    connect(bCloseInfoPanel, &QAbstractButton::clicked, this, [this] {
        FIsClosed = true;
        hide();
    });
    FErrorBox = new TFMErrorBox();
    FErrorBox->installEventFilter(this);
    Panel->setWidget(FErrorBox);
    Panel->setWidgetResizable(true);
    // The fading opacity draws the panel from a picture of its content that the message
    // rows inside the scroll box do not renew: every step repaints them, or a callout
    // that stays translucent (resting the pointer on a field) shows an empty frame.
    connect(OpacityAnimation(), &QVariantAnimation::valueChanged, this, [this] {
        FErrorBox->update();
        Panel->viewport()->update();
    });
    FSize = QSizeF(cPanel->size());
    ApplyGeometry();
}

TInfoPanel::~TInfoPanel() = default;

void TInfoPanel::SetScale(qreal Value)
{
    if (!ChangeScale(Value))
        return;
    // The message box works in real pixels, so its font is scaled here, and Arrange divides the
    // box's measured size by FScale.
    FErrorBox->SetFontSize(float(12 * FScale));
    ApplyGeometry();
}

void TInfoPanel::AddErr(const QString& AID, const QString& AText, interfaces::TFormularzeZUV_ErrorRange AErrRange,
                        const QString& ATextEx)
{
    FErrorBox->AddError(AID, AText, AErrRange, ATextEx, QString(), 0);
}

void TInfoPanel::AddInfo(const QString& AID, const QString& AText, const QString& ATextEx)
{
    AddErr(AID, AText, interfaces::er_info, ATextEx);
}

void TInfoPanel::Clear()
{
    FErrorBox->Clear();
}

QString TInfoPanel::ErrorsAsText() const
{
    return FErrorBox->ErrorsAsText();
}

void TInfoPanel::SetHideErrors(const QString& Value)
{
    FErrorBox->SetHideErrors(Value);
}

// Names a control the panel should not cover. Null and repeated controls are ignored. The list
// holds guarded pointers, so a freed control simply stops counting.
void TInfoPanel::AddExcludeControl(QObject* Control)
{
    if (!Control)
        return;
    for (const QPointer<QObject>& c : FExcludeControls)
        if (c == Control)
            return;
    FExcludeControls.emplace_back(Control);
}

int TInfoPanel::ExcludeControlCount() const
{
    int count = 0;
    for (const QPointer<QObject>& c : FExcludeControls)
        count += c ? 1 : 0;
    return count;
}

// One rectangle around all the controls still alive, in the parent's coordinates, so the gaps
// between them are kept clear too. With none left it is empty.
QRectF TInfoPanel::ExcludedRect() const
{
    QRectF united;
    for (const QPointer<QObject>& c : FExcludeControls)
        if (c)
            united = united.united(PanelTargetRectOf(c, parentWidget()));
    return united;
}

void TInfoPanel::ApplyGeometry()
{
    // While this flag is set, resizeEvent does not read the size back from pixels. Otherwise a
    // width of 101 at scale 1.5 would be rounded to 152 pixels and return as 101.33.
    FApplying = true;
    const QSize scaled(qRound(FSize.width() * FScale), qRound(FSize.height() * FScale));
    resize(scaled);
    cPanel->setGeometry(QRect(QPoint(0, 0), scaled));
    cPanel->CalloutLength = qRound(FCalloutLength * FScale);
    cPanel->CalloutWidth = qRound(FCalloutWidth * FScale);
    const int margin = cPanel->CalloutLength;
    // The arrow's side must be set on cPanel before this call, because margins, grip and close
    // button all depend on it. The grip stays at the bottom right, above a bottom arrow; the close
    // button is at the top right, or at the bottom left when the arrow is below.
    const bool bottom = cPanel->CalloutPosition == TCalloutPanel::cpBottom;
    cPanel->setContentsMargins(0, bottom ? 0 : margin, 0, bottom ? margin : 0);
    Panel->setGeometry(cPanel->contentsRect().adjusted(1, 1, -1, -1));
    const int grip = qRound(13 * FScale);
    SizeGrip->setGeometry(scaled.width() - grip, scaled.height() - grip - (bottom ? margin : 0), grip, grip);
    const int close = qRound(14 * FScale);
    if (!bottom)
        bCloseInfoPanel->setGeometry(scaled.width() - close - 2, margin + 2, close, close);
    else
        bCloseInfoPanel->setGeometry(2, scaled.height() - margin - close - 2, close, close);
    bCloseInfoPanel->raise();
    SizeGrip->raise();
    cPanel->update();
    FApplying = false;
}

void TInfoPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (FApplying)
        return;
    // The size grip (or the window) resized the panel: its size becomes the panel's own.
    FSize = QSizeF(width() / FScale, height() / FScale);
    // Fits the inner parts to the new size. With FAutoSize on, the next Arrange measures the box
    // again and replaces this size.
    ApplyGeometry();
}

void TInfoPanel::Arrange()
{
    if (!FControl)
        return;
    setUpdatesEnabled(false);
    // 1. The box measures itself, free of the scroll box's width.
    Panel->setWidgetResizable(false);
    FErrorBox->SetAutoWidth(FAutoSize);
    FErrorBox->SetAutoHeight(FAutoSize);
    FErrorBox->Arrange();
    // 2. and 3.
    const QRectF r = PanelTargetRectOf(FControl, parentWidget());
    FControlRect = r;
    const QRectF a = PanelAreaOf(this);
    if (FAutoSize) {
        const qreal q = InfoPanelAutoWidth(FErrorBox->width() / FScale, r.width() / FScale, a.width(), FScale);
        FErrorBox->SetAutoWidth(false);
        // The width is fixed first and the height read only after DoResize. A box 60 pixels high
        // at scale 1.5 gives 40, plus an arrow of 8 and 1 spare, so the panel is 49 high.
        FErrorBox->resize(qRound(q * FScale), FErrorBox->height());
        FErrorBox->DoResize();
        FSize = QSizeF(q, std::round(FErrorBox->height() / FScale + FCalloutLength + 1));
        ApplyGeometry();
    }
    // 4.
    UpdatePositionByControl();
    // Set after the placement, so a first Arrange does not yet show the panel; Open does that.
    FActive = true;
    FErrorBox->SetAutoWidth(false);
    Panel->setWidgetResizable(true);
    setUpdatesEnabled(true);
}

void TInfoPanel::UpdatePositionByControl()
{
    if (!FControl)
        return;
    const QRectF r = PanelTargetRectOf(FControl, parentWidget());
    const QRectF a = PanelAreaOf(this);
    const TInfoPlacement placement = PlaceInfoPanel(r, a, FSize, FScale, FCalloutWidth, ExcludedRect());
    if (placement.Cut)
        FErrorBox->SetAutoWidth(false);
    // A height cut at the top edge stays in FSize, so later moves start from the cut height until
    // Arrange measures again or the panel is resized.
    FSize.setHeight(placement.Height);
    // Side and offset go to cPanel before ApplyGeometry, which reads the side to set the margins.
    cPanel->CalloutPosition = placement.Side;
    cPanel->CalloutOffset = placement.ArrowOffset * FScale;
    ApplyGeometry();
    move(qRound(placement.Pos.x()), qRound(placement.Pos.y()));
    FControlRect = r;
    setVisible(FActive && PanelTargetVisibleOf(FControl) && !FIsClosed);
}

void TInfoPanel::Open(bool Ghost)
{
    FCloseTimer.reset();
    if (!FActive || FIsClosed) {
        hide();
        return;
    }
    // A ghost panel appears without its close button and grip; PointerEnter brings the close
    // button back.
    bCloseInfoPanel->setVisible(!Ghost);
    SizeGrip->setVisible(!Ghost);
    FadeIn(Ghost, 0.7);
}

void TInfoPanel::PointerEnter()
{
    TFieldPanelBase::PointerEnter();
    bCloseInfoPanel->show();
}

void TInfoPanel::PointerLeave()
{
    TFieldPanelBase::PointerLeave(20);
    // The check waits for a moment because a Leave comes before the Enter of the widget the
    // pointer moves to. By the time it runs, bCloseMouseEnter and underMouse() tell whether the
    // pointer is still here. The timer is made once and reused.
    if (!bCloseTimer)
        bCloseTimer = NewEditorTimer(true, [this] {
            if (!bCloseMouseEnter && !underMouse())
                bCloseInfoPanel->hide();
        });
    bCloseTimer->Start(1);
}

bool TInfoPanel::eventFilter(QObject* Object, QEvent* Event)
{
    // The close button only records whether the pointer is on it, for the check in PointerLeave.
    // For the other watched widgets, Enter from any of them counts, but Leave only from cPanel.
    if (Object == bCloseInfoPanel) {
        if (Event->type() == QEvent::Enter)
            bCloseMouseEnter = true;
        else if (Event->type() == QEvent::Leave)
            bCloseMouseEnter = false;
    } else if (Event->type() == QEvent::Enter) {
        PointerEnter();
    } else if (Event->type() == QEvent::Leave && Object == cPanel) {
        PointerLeave();
    }
    return QWidget::eventFilter(Object, Event);
}

} // namespace editor
