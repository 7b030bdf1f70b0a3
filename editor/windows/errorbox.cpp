/*
 * Keeps a list of messages and shows them as stacked labels, the highest range first. Adding,
 * removing and clearing schedule a rebuild, while showing the box and the menu commands rebuild at
 * once; Arrange discards the old labels and makes new ones from the records. A label knows its
 * message by the index in the list and reports clicks with it through callbacks, so changes are
 * made to the records and not to the labels. Hidden messages are remembered by ID beside the list
 * and stay hidden when added again. A small container widget that takes in objects as children
 * follows at the end.
 */
#include "editor/windows/errorbox.h"

#include "editor/controls/resourceform.h"
#include "editor/controls/speedbutton.h"
#include "editor/controls/timersource.h"
#include "platform/runtime/stringlist.h"

#include <QAction>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace editor {

using namespace interfaces;

// The limit matches the one in ShownText: a text of exactly 200 characters is shown whole and
// needs no button.
bool TErrRec::HasMoreText() const
{
    return !TextExt.isEmpty() || Text.size() > 200;
}

QString TErrRec::ShownText() const
{
    if (UseTextExt) {
        if (TextExt.isEmpty())
            return Text;
        if (TextExt.startsWith(Text))
            return TextExt;
        return Text + u'\n' + TextExt;
    }
    return Text.size() > 200 ? Text.left(100) + QStringLiteral("...") : Text;
}

// er_none and a value without a case of its own share the neutral look after the switch, neither
// bold nor italic.
TFMErrorBox::TRangeLook TFMErrorBox::RangeLook(TFormularzeZUV_ErrorRange Range)
{
    switch (Range) {
    case er_info:
        return {0xFFFFFFFF, 0xFF00008B, false, true};
    case er_Low:
        return {0xFFFFF0F0, 0xFF800000, false, false};
    case er_Mid:
        return {0xFFFFE3C7, 0xFF000000, false, false};
    case er_High:
        return {0xFFFF6347, 0xFFFFFFFF, true, false};
    case er_none:
        break;
    }
    return {0xFFFFFFFF, 0xFF000000, false, false};
}

// --- the label of one message ----------------------------------------------------

TFMErrorBox::TMainFMXHTMLLabel::TMainFMXHTMLLabel(QWidget* Parent) : TFMXHTMLLabel(Parent)
{ }

TFMErrorBox::TMainFMXHTMLLabel::~TMainFMXHTMLLabel() = default;

void TFMErrorBox::TMainFMXHTMLLabel::SetTopLine(bool Value)
{
    FTopLine = Value;
    update();
}

// Called with false when the pointer enters and with true by the box some time after a rebuild;
// the latter leaves the hide button invisible. The buttons are made at the first need and reused
// by later calls.
void TFMErrorBox::TMainFMXHTMLLabel::PrepareHover(bool NoHideButton)
{
    FNoHideButton = NoHideButton;
    if (!FTimer1)
        FTimer1 = NewEditorTimer(false, [this] { HoverCheck(); });
    // Keeps checking the pointer while it is over the label; HoverCheck stops the timer once it
    // has gone.
    FTimer1->Start(100);
    if (!FHideButton) {
        FHideButton = ResourceForm()->NewSpeedButton(QStringLiteral("bClose1"), this);
        SetTag(FHideButton, FMyIndex);
        FHideButton->setFocusPolicy(Qt::NoFocus);
        // The pictures are chosen when the button is made. Toggling Hide from the menu rebuilds
        // the labels, and the new button chooses again.
        if (FErrRec.Hide) {
            FHideButton->SetBitmap(ResourceForm()->Picture(QStringLiteral("IOKDisabled")));
            FHideButton->SetBitmapMouseEnter(ResourceForm()->Picture(QStringLiteral("iOKEnabled")));
        }
        QObject::connect(FHideButton, &QAbstractButton::clicked, this, [this] { ShowHideMenu(); });
    }
    FHideButton->setVisible(!FNoHideButton);
    if (FErrRec.HasMoreText()) {
        if (!FMoreButton) {
            FMoreButton = new TFMXSpeedButton(this);
            FMoreButton->setObjectName(QStringLiteral("bMoreText"));
            FMoreButton->setFocusPolicy(Qt::NoFocus);
            FMoreButton->resize(30, 17);
            QObject::connect(FMoreButton, &QAbstractButton::clicked, this, [this] {
                if (OnMenuMoreOnClick)
                    OnMenuMoreOnClick(FMoreButton, FMyIndex);
            });
        }
        QFont font = Font();
        // The label's font may be italic for its range or underlined by an earlier hover over a
        // link; the button shows neither.
        font.setItalic(false);
        font.setUnderline(false);
        FMoreButton->setFont(font);
        FMoreButton->SetTextColor(Fill());
        FMoreButton->SetAutoWidth(true);
        FMoreButton->SetText(FErrRec.UseTextExt ? QStringLiteral("[<mniej]") : QStringLiteral("[więcej>]"));
        FMoreButton->show();
    }
    if (!FErrRec.Link.isEmpty()) {
        QFont font = Font();
        font.setUnderline(true);
        SetFont(font);
        setCursor(Qt::PointingHandCursor);
    }
    // Comes last because the buttons' sizes and the label's font decide the positions.
    PlaceButtons();
}

// Also runs on a resize before any hover, when neither button exists yet. The place of an
// invisible hide button is still kept free.
void TFMErrorBox::TMainFMXHTMLLabel::PlaceButtons()
{
    int hideLeft = width() - 1;
    if (FHideButton) {
        FHideButton->move(width() - FHideButton->width() - 1, (height() - FHideButton->height()) / 2);
        hideLeft = FHideButton->x();
    }
    if (FMoreButton) {
        // The end of the text: its widest line as it is wrapped into the label.
        const QFontMetricsF metrics(Font(), this);
        // The same width that the margin leaves to the text, but at least 1 so that a very narrow
        // label still gives a usable rectangle.
        const qreal room = qMax<qreal>(1, width() - MarginRight());
        const QRectF measured =
            metrics.boundingRect(QRectF(0, 0, room, 1e6), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), Text());
        const qreal textEnd = qMin(measured.right(), room);
        // The button follows the text by 15 but stays left of the hide button. In a label 300 wide
        // with a hide button 20 and a more button 30 wide, a text ending at 100 puts it at 115;
        // one ending at 235 would put it at 250, so it stops at 248.
        const int x = qMin(qRound(textEnd) + 15, hideLeft - 1 - FMoreButton->width());
        FMoreButton->move(x, (height() - FMoreButton->height()) / 2);
    }
}

// The pointer's position is asked for directly, and a visible button counts as part of the label.
// The more button stays visible; the hide button goes, and the timer with it.
void TFMErrorBox::TMainFMXHTMLLabel::HoverCheck()
{
    const auto over = [](const QWidget* w) {
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
    };
    if (over(this) || over(FHideButton) || over(FMoreButton))
        return;
    if (FHideButton)
        FHideButton->hide();
    if (FTimer1)
        FTimer1->Stop();
}

void TFMErrorBox::TMainFMXHTMLLabel::enterEvent(QEnterEvent* Event)
{
    TFMXHTMLLabel::enterEvent(Event);
    PrepareHover(false);
}

void TFMErrorBox::TMainFMXHTMLLabel::leaveEvent(QEvent* Event)
{
    TFMXHTMLLabel::leaveEvent(Event);
    if (!FTimer1)
        FTimer1 = NewEditorTimer(false, [this] { HoverCheck(); });
    // The short interval brings the check forward from the usual 100, so the hide button goes soon
    // after the pointer.
    FTimer1->Start(1);
    QFont font = Font();
    if (font.underline()) {
        font.setUnderline(false);
        SetFont(font);
    }
    unsetCursor();
}

// Takes over Menu and deletes the one opened before. popup returns at once, so the menu has to
// outlive this call and is kept until the next one opens.
void TFMErrorBox::TMainFMXHTMLLabel::OpenMenu(QMenu* Menu, const QPoint& Global)
{
    delete FPopupMenu;
    FPopupMenu = Menu;
    for (QAction* action : Menu->actions()) {
        const int tag = TagOf(action);
        QObject::connect(action, &QAction::triggered, this, [this, action, tag] {
            // The action's tag picks the callback: 2 hides, 3 shows more or less, 4 follows the
            // link. Other tags are ignored by the range check below.
            const TMenuEvent& handler = tag == 2 ? OnMenuHideOnClick
                : tag == 3                       ? OnMenuMoreOnClick
                                                 : OnMenuGotoLinkOnClick;
            if (tag >= 2 && tag <= 4 && handler)
                handler(action, FMyIndex);
        });
    }
    Menu->popup(Global);
}

// Reached through the hide button's click, so the button exists here. The menu opens at its upper
// right corner.
void TFMErrorBox::TMainFMXHTMLLabel::ShowHideMenu()
{
    QMenu* menu = ResourceForm()->NewPopupMenu(
        FErrRec.Hide ? QStringLiteral("pm_HideError2") : QStringLiteral("pm_HideError"), this);
    OpenMenu(menu, FHideButton->mapToGlobal(QPoint(FHideButton->width(), 0)));
}

void TFMErrorBox::TMainFMXHTMLLabel::mousePressEvent(QMouseEvent* Event)
{
    TFMXHTMLLabel::mousePressEvent(Event);
    if (Event->button() == Qt::RightButton) {
        QMenu* menu = ResourceForm()->NewPopupMenu(
            FErrRec.Hide ? QStringLiteral("pm_ErrorMenu2") : QStringLiteral("pm_ErrorMenu"), this);
        // Tag 4 is the link entry and tag 3 the more entry, as in OpenMenu. A menu without the
        // entry gives null and is left unchanged.
        if (QAction* go = qobject_cast<QAction*>(TResourceForm::FindControl(menu, 4)))
            go->setEnabled(!FErrRec.Link.isEmpty());
        if (QAction* more = qobject_cast<QAction*>(TResourceForm::FindControl(menu, 3))) {
            more->setEnabled(FErrRec.HasMoreText());
            // The menu is made anew for each press, so its text needs changing just for an
            // expanded message.
            if (FErrRec.UseTextExt)
                more->setText(QStringLiteral("<< Mniej"));
        }
        OpenMenu(menu, Event->globalPosition().toPoint());
    } else if (Event->button() == Qt::LeftButton && !FErrRec.Link.isEmpty() && OnMenuGotoLinkOnClick) {
        OnMenuGotoLinkOnClick(this, FMyIndex);
    }
}

void TFMErrorBox::TMainFMXHTMLLabel::paintEvent(QPaintEvent* Event)
{
    TFMXHTMLLabel::paintEvent(Event);
    if (FTopLine) {
        QPainter painter(this);
        QPen pen(Qt::black, 0.1, Qt::DashLine);
        // A cosmetic pen keeps its width whatever scaling the painter has.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, 0), QPointF(width(), 0));
    }
}

void TFMErrorBox::TMainFMXHTMLLabel::resizeEvent(QResizeEvent* Event)
{
    TFMXHTMLLabel::resizeEvent(Event);
    // Both buttons are centred in the height and placed from the right edge, so a new size moves
    // them.
    PlaceButtons();
}

// --- the box -----------------------------------------------------------------------

TFMErrorBox::TFMErrorBox(QWidget* Parent) : QWidget(Parent), FHideErrors(std::make_unique<platform::TStringList>())
{
    // Sorted with duplicates ignored, so an ID hidden twice is kept once.
    FHideErrors->SetSorted(true);
    FHideErrors->SetDuplicates(platform::TDuplicates::dupIgnore);
    // A plain QWidget subclass needs this to paint a background given by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
}

TFMErrorBox::~TFMErrorBox() = default;

// A running timer is not restarted, so twenty messages added in a row lead to one rebuild, counted
// from the first of them.
void TFMErrorBox::ScheduleArrange()
{
    if (!FTimer1)
        FTimer1 = NewEditorTimer(true, [this] { Arrange(); });
    if (!FTimer1->IsActive())
        FTimer1->Start(50);
}

// An empty text adds nothing, and a given ID already in the list leaves the earlier message
// unchanged. Without an ID the text serves as one and no duplicate is looked for: "Disk full"
// added twice that way makes two records, after which a message with the explicit ID "Disk full"
// is refused.
void TFMErrorBox::AddError(const QString& AID, const QString& AText, TFormularzeZUV_ErrorRange AErrRange,
                           const QString& ATextExt, const QString& ALink, int ATimeInSec)
{
    if (AText.isEmpty())
        return;
    if (!AID.isEmpty())
        for (const TErrRec& rec : FErrList)
            if (rec.ID == AID)
                return;
    ScheduleArrange();
    TErrRec rec;
    rec.ID = AID.isEmpty() ? AText : AID;
    rec.Text = AText;
    rec.ErrRange = AErrRange;
    rec.TextExt = ATextExt;
    rec.Link = ALink;
    // The list of hidden IDs outlives the messages, so one hidden earlier comes back hidden.
    rec.Hide = FHideErrors->IndexOf(rec.ID) >= 0;
    rec.TimeInSec = ATimeInSec;
    FErrList.push_back(rec);
    // A running timer is left alone, as starting it again would lengthen the current second for
    // the messages already counting. A lifetime below 1 means the message does not expire.
    if (ATimeInSec >= 1 && !(FTimer3 && FTimer3->IsActive())) {
        if (!FTimer3)
            FTimer3 = NewEditorTimer(false, [this] { Ageing(); });
        FTimer3->Start(1000);
    }
}

// Index must be valid. The records behind it move down by one, so an index kept from before no
// longer names the same message.
void TFMErrorBox::RemoveError(int Index)
{
    Q_ASSERT(Index >= 0 && Index < int(FErrList.size()));
    FErrList.erase(FErrList.begin() + Index);
    ScheduleArrange();
}

// The hidden IDs are kept. A running ageing timer stops itself at its next tick, when it finds no
// message with a lifetime.
void TFMErrorBox::Clear()
{
    FErrList.clear();
    ShowExtIndex = -1;
    ScheduleArrange();
}

int TFMErrorBox::ErrorCount(bool ExcludeHidden, const TErrorRanges& ErrorRanges) const
{
    if (!ExcludeHidden && ErrorRanges.empty())
        return int(FErrList.size());
    int count = 0;
    // An empty ErrorRanges stands for every range.
    for (const TErrRec& rec : FErrList)
        if (!rec.Hide && (ErrorRanges.empty() || ErrorRanges.contains(rec.ErrRange)))
            ++count;
    return count;
}

// The highest range among messages that are not hidden, even while hidden ones are displayed;
// er_none when there is none. It relies on the enumeration rising in importance, as the loop in
// Arrange does.
TFormularzeZUV_ErrorRange TFMErrorBox::ErrorRange() const
{
    TFormularzeZUV_ErrorRange range = er_none;
    for (const TErrRec& rec : FErrList)
        if (!rec.Hide && rec.ErrRange > range)
            range = rec.ErrRange;
    return range;
}

// Answers a copy, so changing it does not touch the list; an index out of range gives a default
// record.
TErrRec TFMErrorBox::GetErrRec(int Index) const
{
    return Index >= 0 && Index < int(FErrList.size()) ? FErrList[Index] : TErrRec();
}

// "~" separates the four fields and "#" the messages: ID "E1" with the text "Bad date" and neither
// extension nor link gives "E1~Bad date~~".
QString TFMErrorBox::ErrorsAsText() const
{
    QStringList parts;
    for (const TErrRec& rec : FErrList)
        parts << rec.ID + u'~' + rec.Text + u'~' + rec.TextExt + u'~' + rec.Link;
    return parts.join(u'#');
}

QString TFMErrorBox::HideErrors() const
{
    return FHideErrors->Text();
}

void TFMErrorBox::SetHideErrors(const QString& Value)
{
    // The text is loaded with sorting off, and the lookups below wait until it is on again. Each
    // record's flag then follows the new list in both directions, so an ID missing from it becomes
    // visible.
    FHideErrors->SetSorted(false);
    FHideErrors->SetText(Value);
    FHideErrors->SetSorted(true);
    for (TErrRec& rec : FErrList)
        rec.Hide = FHideErrors->IndexOf(rec.ID) >= 0;
}

void TFMErrorBox::SetHidenVisible(bool Value)
{
    FHidenVisible = Value;
    ScheduleArrange();
}

bool TFMErrorBox::IsShown(const TErrRec& Rec) const
{
    return !Rec.Hide || FHidenVisible;
}

// Index is the position in FErrList, not among the labels, because the callbacks use it to find
// the record. Painting is off until the label is complete.
TFMErrorBox::TMainFMXHTMLLabel* TFMErrorBox::NewLabel(int Index, const TErrRec& Rec)
{
    auto* label = new TMainFMXHTMLLabel(this);
    label->setUpdatesEnabled(false);
    label->SetMyIndex(Index);
    SetTag(label, Index);
    label->SetErrRec(Rec);
    // Keeps room at the right for the more button that PrepareHover places.
    label->SetMarginRight(Rec.HasMoreText() ? 65 : 0);
    const TRangeLook look = RangeLook(Rec.ErrRange);
    QFont font(QStringLiteral("Arial"));
    // QFont accepts just sizes above zero, hence the lower limit.
    font.setPixelSize(qMax(1, qRound(FFontSize)));
    font.setBold(look.Bold);
    font.setItalic(look.Italic);
    label->SetFont(font);
    label->SetFill(look.TextColor);
    label->SetBackground(Rec.Hide ? kHiddenBackground : look.Background);
    label->OnMenuHideOnClick = [this](QObject* Sender, int I) { MenuHideOnClick(Sender, I); };
    label->OnMenuMoreOnClick = [this](QObject* Sender, int I) { MenuMoreOnClick(Sender, I); };
    label->OnMenuGotoLinkOnClick = [this](QObject* Sender, int I) { MenuGotoLinkOnClick(Sender, I); };
    label->setFocusPolicy(Qt::NoFocus);
    label->SetText(Rec.ShownText());
    label->setUpdatesEnabled(true);
    label->show();
    return label;
}

void TFMErrorBox::Arrange()
{
    // A direct call does the work of a scheduled one, so the waiting timer is dropped.
    if (FTimer1)
        FTimer1->Stop();
    // A hidden box keeps its old labels; setVisible arranges again when it is shown.
    if (isHidden())
        return;
    // The resizes below send resize events, and DoResize must not lay out the labels while they
    // are being rebuilt.
    NoResize = true;
    setUpdatesEnabled(false);
    // 1. The labels go (later: a label may be the sender of the menu that got here).
    for (TMainFMXHTMLLabel* label : FLabels) {
        label->hide();
        label->deleteLater();
    }
    FLabels.clear();
    // 2. Highest range first, in list order within a range; unwrapped and auto-sized.
    int y = 0;
    int widest = 0;
    // One pass over the list per range. Messages in the order Low, High, Low are shown as High,
    // then the first Low, then the second.
    for (int range = er_High; range >= er_none; --range)
        for (int i = 0; i < int(FErrList.size()); ++i) {
            const TErrRec& rec = FErrList[i];
            if (rec.ErrRange != range || !IsShown(rec))
                continue;
            TMainFMXHTMLLabel* label = NewLabel(i, rec);
            label->SetTopLine(!FLabels.empty());
            // Unwrapped, the label's width is that of its text, from which the automatic box width
            // is taken.
            label->SetWordWrap(false);
            label->SetAutoSize(true);
            label->move(0, y);
            y += label->height();
            widest = qMax(widest, label->width());
            FLabels.push_back(label);
        }
    // 3. and 4. The box's width, then every label wrapped to it.
    if (FAutoWidth)
        resize(widest + 10, height());
    // The first heights were those of unwrapped text. Wrapping to the final width can add lines,
    // so the positions are summed again.
    y = 0;
    for (TMainFMXHTMLLabel* label : FLabels) {
        label->SetWordWrap(true);
        label->setGeometry(0, y, width(), label->height());
        label->AdjustSize();
        y += label->height();
    }
    if (FAutoHeight)
        resize(width(), y);
    // 6. The "more" buttons and links show without hovering, a little later.
    if (!FTimer2)
        FTimer2 = NewEditorTimer(true, [this] {
            // Reads FLabels when the timer fires, so it meets the labels of the latest rebuild.
            for (TMainFMXHTMLLabel* label : FLabels)
                label->PrepareHover(true);
        });
    FTimer2->Start(200);
    setUpdatesEnabled(true);
    NoResize = false;
}

void TFMErrorBox::DoResize()
{
    if (NoResize)
        return;
    int y = 0;
    for (TMainFMXHTMLLabel* label : FLabels) {
        label->move(0, y);
        // Auto-size is off while the new width is set, then on so that the label finds its height.
        // The second resize restores the full width, whatever auto-size made of it, and keeps that
        // height.
        label->SetAutoSize(false);
        label->resize(width(), label->height());
        label->SetAutoSize(true);
        label->resize(width(), label->height());
        y += label->height();
    }
    // The box's own resize would otherwise come back here through resizeEvent.
    NoResize = true;
    resize(width(), y);
    NoResize = false;
}

void TFMErrorBox::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    DoResize();
}

void TFMErrorBox::setVisible(bool Visible)
{
    // Must come first: Arrange returns at once while the box still counts as hidden.
    QWidget::setVisible(Visible);
    if (Visible) {
        Arrange();
        DoResize();
    }
}

// Switches a message between hidden and visible and keeps FHideErrors in step, so the choice also
// holds for a later message with the same ID.
void TFMErrorBox::MenuHideOnClick(QObject* Sender, int Index)
{
    if (Index < 0 || Index >= int(FErrList.size()))
        return;
    TErrRec& rec = FErrList[Index];
    rec.Hide = !rec.Hide;
    if (rec.Hide) {
        FHideErrors->Add(rec.ID);
    } else if (const int at = FHideErrors->IndexOf(rec.ID); at >= 0) {
        FHideErrors->Delete(at);
    }
    // rec refers into FErrList, and the handler below may change that list, so it gets copies.
    const QString id = rec.ID;
    const bool hide = rec.Hide;
    // The labels are rebuilt before the handler runs. The Sender may belong to an old label, which
    // is still alive because Arrange deletes labels later.
    Arrange();
    if (OnHideError)
        OnHideError(Sender, id, hide);
    else
        DoResize();
}

void TFMErrorBox::MenuMoreOnClick(QObject* Sender, int Index)
{
    if (Index < 0 || Index >= int(FErrList.size()) || !FErrList[Index].HasMoreText())
        return;
    // Arrange then makes a label with the other text and the matching button caption.
    FErrList[Index].UseTextExt = !FErrList[Index].UseTextExt;
    Arrange();
    if (OnChangeError)
        OnChangeError(Sender);
    else
        DoResize();
}

void TFMErrorBox::MenuGotoLinkOnClick(QObject*, int Index)
{
    if (Index < 0 || Index >= int(FErrList.size()))
        return;
    // The handler gets the box as sender, not the label or menu entry that was clicked.
    if (OnGotoLink)
        OnGotoLink(this, FErrList[Index].Link);
}

// Every second: a message with a lifetime counts it down and goes when it is over.
void TFMErrorBox::Ageing()
{
    // Backwards, because RemoveError moves the later records down and a forward loop would skip
    // one.
    for (int i = int(FErrList.size()) - 1; i >= 0; --i) {
        TErrRec& rec = FErrList[i];
        // With a lifetime of 2 and Timer starting at 0, the message survives ticks one and two and
        // goes at the third. rec must not be used after the removal.
        if (rec.TimeInSec > 0 && ++rec.Timer > rec.TimeInSec)
            RemoveError(i);
    }
    const bool timed = std::any_of(FErrList.begin(), FErrList.end(), [](const TErrRec& r) { return r.TimeInSec > 0; });
    // Without timed messages the ticking ends; AddError starts it again for the next one.
    if (!timed && FTimer3)
        FTimer3->Stop();
}

// --- the layout of the pages viewer ------------------------------------------------

TFMLayout::TFMLayout(QWidget* Parent) : QWidget(Parent)
{ }

void TFMLayout::AddObject(QObject* AObject)
{
    if (auto* widget = qobject_cast<QWidget*>(AObject)) {
        // Read before setParent, which hides a widget. One that was not hidden is shown again, and
        // one hidden on purpose stays so.
        const bool hidden = widget->isHidden();
        widget->setParent(this);
        widget->raise();
        if (!hidden)
            widget->show();
    } else if (AObject) {
        // An object that is no widget just becomes a child and is deleted with the layout.
        AObject->setParent(this);
    }
    update();
}

// Widget itself counts, and the nearest layout upwards wins; null when there is none or Widget is
// null.
TFMLayout* TFMLayout::LayoutOf(QWidget* Widget)
{
    for (QWidget* w = Widget; w; w = w->parentWidget())
        if (auto* layout = qobject_cast<TFMLayout*>(w))
            return layout;
    return nullptr;
}

} // namespace editor
