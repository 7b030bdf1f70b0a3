/*
 * Lets the current row of a list be edited in place by a line edit laid over the viewport. A
 * request to open goes through OpenEdit twice: the first call starts a short timer, the next one
 * places the edit and notes its row. CloseEdit writes the text back to that row and hides the
 * edit, which is reused until Clear or the destructor deletes it. FClosing is raised around each
 * hide and delete, because an edit that loses the focus asks for CloseEdit by itself. Row widths
 * come from the creation width, from SetItemWidth or from texts measured while painting.
 */
#include "editor/controls/listbox.h"

#include "editor/controls/timersource.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace editor {

namespace {

// A press held longer than this opens the in-place edit.
constexpr qint64 kLongPressMs = 350;

} // namespace

// Rows take the list's item width and height where they are set.
class TTarn2LibFMXListBox::TRowDelegate : public QStyledItemDelegate
{
public:
    explicit TRowDelegate(TTarn2LibFMXListBox* List) : QStyledItemDelegate(List), FList(List) { }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        // Rounded up so that a fractional width does not cut the text: 80.25 gives 81. Zero keeps
        // the base delegate's hint.
        if (FList->FItemWidth > 0)
            size.setWidth(qCeil(FList->FItemWidth));
        if (FList->FItemHeight > 0)
            size.setHeight(qCeil(FList->FItemHeight));
        return size;
    }

private:
    TTarn2LibFMXListBox* FList;
};

// --- TMainEdit ------------------------------------------------------------------------

TMainEdit::TMainEdit(TTarn2LibFMXListBox* Owner) : QLineEdit(Owner->viewport()), FOwner(Owner)
{ }

bool TMainEdit::event(QEvent* Event)
{
    // Tab would move the focus before the key reaches the edit.
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A refused Tab, as on the last row, goes on to QLineEdit below.
            if (DialogKey(Qt::Key_Tab)) {
                Event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(Event);
}

void TMainEdit::keyPressEvent(QKeyEvent* Event)
{
    // With Ctrl or Alt held, the keys keep their line-edit meaning and do not move through the
    // list.
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    switch (Event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (DialogKey(Event->key())) {
            Event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(Event);
}

void TMainEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    // Leaving the edit keeps what was typed.
    if (!isHidden() && !FOwner->FClosing)
        FOwner->CloseEdit(true);
}

// False sends the key on to QLineEdit. That can happen after the edit was closed and its text
// saved, as with Down on the last row.
bool TMainEdit::DialogKey(int Key)
{
    if (isHidden() || !hasFocus())
        return false;
    TTarn2LibFMXListBox* list = FOwner;
    switch (Key) {
    case Qt::Key_Space: {
        QListWidgetItem* row = list->currentItem();
        // OpenEdit selects the whole text, so Space toggles the mark until the user changes the
        // selection; then it types a space. The empty text is excluded because its empty selection
        // would equal it.
        if (!list->ShowCheckboxes() || !row || text().isEmpty() || selectedText() != text())
            return false;
        row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
    case Qt::Key_Escape:
        // In lbem_AllwaysEdition CloseEdit refuses while the edit has the focus on the current
        // row, and Escape is then left to QLineEdit.
        if (!list->CloseEdit(false))
            return false;
        list->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        list->CloseEdit(true);
        list->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Down: {
        list->CloseEdit(true);
        // With 5 rows and row 4 current, next is 5 and the move is refused.
        const int next = list->ItemIndex() + 1;
        if (next >= list->count())
            return false;
        list->SetItemIndex(next);
        // In lbem_AllwaysEdition the row change has already asked through currentChanged, so this
        // second call opens the edit at once; in lbem_Edition it starts the timer.
        list->OpenEdit();
        return true;
    }
    case Qt::Key_Up: {
        list->CloseEdit(true);
        const int previous = list->ItemIndex() - 1;
        if (previous < 0)
            return false;
        list->SetItemIndex(previous);
        list->OpenEdit();
        return true;
    }
    default:
        return false;
    }
}

// --- TTarn2LibFMXListBox --------------------------------------------------------------

TTarn2LibFMXListBox::TTarn2LibFMXListBox(QWidget* Parent, float ItemWidth)
    : QListWidget(Parent), FItemWidthOrg(ItemWidth), FItemWidth(ItemWidth), FCanFocusOrg(focusPolicy())
{
    // The view does not own its delegate; having the list as parent is what frees it.
    setItemDelegate(new TRowDelegate(this));
    // CanOpenEdit may be switched off during the wait. The pending mark must then be cleared, or
    // the next request would skip its own wait.
    FTimer = NewEditorTimer(true, [this] {
        if (CanOpenEdit)
            OpenEdit();
        else
            FTimerPending = false;
    });
    // The first layout waits until the owner has set the list up.
    FTimerStart = NewEditorTimer(true, [this] {
        UpdateItemWidth();
        doItemsLayout();
    });
    FTimerStart->Start(1);
}

TTarn2LibFMXListBox::~TTarn2LibFMXListBox()
{
    // The edit goes first: as a child freed later it would lose the focus and call
    // back into a list that is no longer one.
    FClosing = true;
    delete FEdit;
    FEdit = nullptr;
}

void TTarn2LibFMXListBox::Clear()
{
    // Text still in the edit is dropped: with FClosing set, the focus loss during the delete does
    // not save it.
    FClosing = true;
    delete FEdit;
    FEdit = nullptr;
    FClosing = false;
    FEditRow = QPersistentModelIndex();
    // CloseEdit is not run for the deleted edit, so the focus policy taken away by OpenEdit is
    // given back here.
    RestoreCanFocus();
    clear();
}

void TTarn2LibFMXListBox::SetFont(const QFont& Value)
{
    setFont(Value);
    FontChanged();
}

void TTarn2LibFMXListBox::FontChanged()
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int i = 0; i < count(); ++i) {
        item(i)->setFont(font());
        widest = std::max(widest, metrics.horizontalAdvance(item(i)->text()));
    }
    // An empty list, or one with only empty texts, keeps its width. A later UpdateItemWidth
    // replaces the width set here.
    if (widest > 0)
        SetItemWidth(float(widest));
}

void TTarn2LibFMXListBox::SetEditingMode(TTarn2LIBListBoxEditingMode Value)
{
    // Stored before the calls below: CloseEdit would keep a focused edit open under the old
    // lbem_AllwaysEdition, and OpenEdit needs the new mode.
    FEditingMode = Value;
    if (Value == lbem_noEdition)
        CloseEdit(false);
    else if (Value == lbem_AllwaysEdition)
        OpenEdit();
}

void TTarn2LibFMXListBox::SetItemIndex(int Value)
{
    // A new row closes the edit in currentChanged; the same row changes nothing.
    setCurrentRow(Value);
}

void TTarn2LibFMXListBox::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QListWidget::currentChanged(Current, Previous);
    if (Current == Previous)
        return;
    // The current item is already the new row here, so the text finds its old row through
    // FEditRow.
    CloseEdit(true);
    if (FEditingMode == lbem_AllwaysEdition)
        OpenEdit();
}

void TTarn2LibFMXListBox::SetItemWidth(float Value)
{
    // UpdateItemWidth comes here on every resize, and a new layout can itself resize the viewport
    // by showing a scroll bar; an unchanged width must not start another layout.
    if (FItemWidth == Value)
        return;
    FItemWidth = Value;
    ApplyItemSize();
}

void TTarn2LibFMXListBox::SetItemHeight(float Value)
{
    if (FItemHeight == Value)
        return;
    FItemHeight = Value;
    ApplyItemSize();
}

void TTarn2LibFMXListBox::ApplyItemSize()
{
    // The layout asks TRowDelegate for its size hints again, which is how a new width or height
    // reaches the rows.
    doItemsLayout();
    viewport()->update();
}

void TTarn2LibFMXListBox::SetShowCheckboxes(bool Value)
{
    FShowCheckboxes = Value;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        if (Value) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            // A mark the row already has is kept. Only rows present now are handled; those added
            // later need another call.
            if (row->data(Qt::CheckStateRole).isNull())
                row->setCheckState(Qt::Unchecked);
        } else {
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            // The delegate draws a box for any valid check state, so clearing the flag alone would
            // leave it visible.
            row->setData(Qt::CheckStateRole, QVariant());
        }
    }
}

float TTarn2LibFMXListBox::CheckMargin()
{
    // Computed once, zero meaning not yet: an indicator of 13 and a spacing of 6 give 22.
    if (FLMarg == 0)
        FLMarg = float(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
                       + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this) + 3);
    return FLMarg;
}

void TTarn2LibFMXListBox::paintEvent(QPaintEvent* Event)
{
    QListWidget::paintEvent(Event);
    const QFontMetricsF metrics(font());
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        // The comparison matters: setting a row's font asks for a repaint, and doing so on every
        // paint would never end.
        if (FItemWidth == 0 && row->font() != font())
            row->setFont(font());
        // A text 100 wide counts as 120, plus the check margin. FItemWidthMax only grows, and
        // takes effect at the next UpdateItemWidth.
        float width = float(metrics.horizontalAdvance(row->text()) * 1.1 + 10);
        if (FShowCheckboxes)
            width += CheckMargin();
        FItemWidthMax = std::max(FItemWidthMax, width);
    }
}

void TTarn2LibFMXListBox::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    UpdateItemWidth();
}

void TTarn2LibFMXListBox::UpdateItemWidth()
{
    // Without a creation width and with a widest text of 240, a viewport of 300 gives 0, the
    // delegate's own size, while one of 200 gives 240 and the list scrolls sideways.
    if (FItemWidthOrg == 0)
        SetItemWidth(viewport()->width() >= FItemWidthMax ? 0 : FItemWidthMax);
    else
        SetItemWidth(FItemWidthOrg);
}

void TTarn2LibFMXListBox::mousePressEvent(QMouseEvent* Event)
{
    QListWidget::mousePressEvent(Event);
    // The events' own times, so that a held press is measured without the clock.
    FStartMouseDownTime = qint64(Event->timestamp());
}

void TTarn2LibFMXListBox::mouseReleaseEvent(QMouseEvent* Event)
{
    QListWidget::mouseReleaseEvent(Event);
    // A hold of exactly 350 ms does not count. OpenEdit checks the editing mode itself.
    if (qint64(Event->timestamp()) - FStartMouseDownTime > kLongPressMs)
        OpenEdit();
}

void TTarn2LibFMXListBox::focusInEvent(QFocusEvent* Event)
{
    QListWidget::focusInEvent(Event);
    if (FEditingMode == lbem_AllwaysEdition && (!FEdit || FEdit->isHidden()))
        OpenEdit();
}

void TTarn2LibFMXListBox::OpenEdit()
{
    if (!CanOpenEdit)
        return;
    // The first call waits one tick, so that the click or key that asked has ended.
    if (!FTimerPending) {
        FTimerPending = true;
        FTimer->Start(1);
        return;
    }
    // Cleared before the checks below, so that a request refused for its mode or for want of a row
    // does not stay pending.
    FTimerPending = false;
    FTimer->Stop();
    QListWidgetItem* row = currentItem();
    if ((FEditingMode != lbem_Edition && FEditingMode != lbem_AllwaysEdition) || !row)
        return;
    if (!FEdit) {
        FEdit = new TMainEdit(this);
        FEdit->hide();
    }
    FEdit->setFont(font());
    QPalette palette = FEdit->palette();
    const QVariant colour = row->data(Qt::ForegroundRole);
    palette.setColor(QPalette::Text,
                     colour.isValid() ? colour.value<QBrush>().color() : this->palette().color(QPalette::Text));
    FEdit->setPalette(palette);
    const QRect rect = visualItemRect(row);
    const int margin = FShowCheckboxes ? qRound(CheckMargin()) : 0;
    FEdit->setGeometry(rect.x() + margin, rect.y(), rect.width() - margin, rect.height());
    // Disconnected while setText runs, so OnChangeEdit is not fired for filling the edit, and a
    // reused edit does not collect a second connection.
    disconnect(FEdit, &QLineEdit::textChanged, this, nullptr);
    FEdit->setText(row->text());
    // A persistent index stays with its row when others are inserted or removed above it.
    FEditRow = indexFromItem(row);
    FEdit->show();
    FEdit->setFocus();
    FEdit->selectAll();
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        if (OnChangeEdit)
            OnChangeEdit(this);
    });
    // While the edit is open, a click or Tab must not give the focus to the list itself;
    // RestoreCanFocus undoes this.
    setFocusPolicy(Qt::NoFocus);
}

bool TTarn2LibFMXListBox::CloseEdit(bool Save)
{
    if (!FEdit || FEdit->isHidden()) {
        RestoreCanFocus();
        return false;
    }
    // The text goes back to the row the edit was opened on, also when the selection
    // has already moved on.
    QListWidgetItem* row = EditRow() ? EditRow() : currentItem();
    if (Save && row)
        row->setText(FEdit->text());
    // In lbem_AllwaysEdition a focused edit stays open on its current row. The text has been saved
    // by now, so false means only that nothing was hidden.
    if (FEditingMode == lbem_AllwaysEdition && currentItem() && currentItem() == EditRow() && FEdit->hasFocus())
        return false;
    FClosing = true;
    FEdit->hide();
    FClosing = false;
    FEditRow = QPersistentModelIndex();
    RestoreCanFocus();
    return true;
}

void TTarn2LibFMXListBox::RestoreCanFocus()
{
    setFocusPolicy(FCanFocusOrg);
}

} // namespace editor
