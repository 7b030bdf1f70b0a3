/*
 * Builds a table widget whose columns, cell editors and Tab order are managed here instead of by
 * Qt's defaults. The delegate creates one line editor per edited cell; that editor copies the
 * column's settings, turns a typed "." into the column's decimal separator and regroups thousands
 * from a timer. Tab reaches the grid from the open editor, the key handler or Qt's focus chain,
 * and all three end in the same walk, which closes the open editor before it looks for the next
 * cell. Columns must be added through AddColumn, since both the delegate and the walk index the
 * grid's own column list.
 */
#include "editor/controls/grids.h"

#include "core/text/numberutils.h"
#include "editor/controls/timersource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace editor {

TFMXStringColumn::TFMXStringColumn(const QString& AHeader) : Header(AHeader)
{ }

// The grid is found through the column's parent, which AddColumn sets. Before that only the flag
// is stored, and editors made later copy it in their constructor.
void TFMXFloatColumn::SetAutoThousand(bool Value)
{
    if (Value == FAutoThousand)
        return;
    FAutoThousand = Value;
    if (auto* grid = qobject_cast<TFMXStringGrid*>(parent()))
        for (TFMXTextCell* cell : grid->findChildren<TFMXTextCell*>())
            if (cell->Column() == this)
                cell->AutoThousand = Value;
}

TFMXTextCell::TFMXTextCell(TFMXStringColumn* Column, QWidget* Parent) : QLineEdit(Parent), FColumn(Column)
{
    if (auto* floats = qobject_cast<TFMXFloatColumn*>(Column))
        AutoThousand = floats->AutoThousand();
    connect(this, &QLineEdit::textChanged, this, &TFMXTextCell::TextWritten);
}

TFMXTextCell::~TFMXTextCell() = default;

void TFMXTextCell::keyPressEvent(QKeyEvent* Event)
{
    // The key is replaced only when "." can have no other meaning in this column: it is neither
    // the decimal nor the thousand separator. With the default "," a typed "12.5" becomes "12,5".
    if (auto* floats = qobject_cast<TFMXFloatColumn*>(FColumn); floats && Event->text() == u"."
        && !floats->DecimalSeparator.isNull() && floats->DecimalSeparator != u'.'
        && floats->ThousandSeparator != u'.') {
        // QLineEdit inserts an event's text, so key code 0 is enough. The accepted state is copied
        // back because Qt looks at the original event to decide whether the parent gets the key.
        QKeyEvent replaced(Event->type(), 0, Event->modifiers(), QString(floats->DecimalSeparator));
        QLineEdit::keyPressEvent(&replaced);
        Event->setAccepted(replaced.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

// A deletion regroups a second after the last one; typing regroups after the event.
void TFMXTextCell::TextWritten(const QString& Text)
{
    // The last text is recorded even when the method returns early, so that the next change is
    // compared with what the field really held, including text written by Regroup.
    const QString before = std::exchange(FLastText, Text);
    if (!AutoThousand || FRegrouping)
        return;
    // A shorter text counts as a deletion. Its timer is started anew each time, so the digits do
    // not jump while the user is still erasing.
    if (Text.size() < before.size()) {
        if (!Timer1)
            Timer1 = NewEditorTimer(true, [this] { Regroup(); });
        Timer1->Start(1000);
    }
    // A pending timer is left alone: a character typed within the second after a deletion waits
    // for that deletion's regrouping.
    if (!Text.isEmpty() && !Timer1) {
        Timer1 = NewEditorTimer(true, [this] { Regroup(); });
        Timer1->Start(1);
    }
}

// The caret goes to the formatter counted from 1 and is converted back afterwards, because setText
// leaves the cursor at the end of the text. Dropping Timer1 at the end lets the next typed
// character schedule a new run.
void TFMXTextCell::Regroup()
{
    if (auto* floats = qobject_cast<TFMXFloatColumn*>(FColumn)) {
        int caret = cursorPosition() + 1;
        const QString grouped =
            core::FormatNumbersInTextEx(text(), floats->DecimalSeparator, floats->ThousandSeparator, true, caret);
        // setText raises textChanged again; the flag keeps TextWritten from scheduling another
        // regrouping for it.
        FRegrouping = true;
        setText(grouped);
        FRegrouping = false;
        if (caret >= 1)
            setCursorPosition(caret - 1);
    }
    Timer1.reset();
}

namespace {

class TGridCellDelegate : public QStyledItemDelegate
{
public:
    explicit TGridCellDelegate(TFMXStringGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) { }

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const override
    {
        TFMXStringColumn* column = FGrid->Column(Index.column());
        auto* cell = new TFMXTextCell(column, Parent);
        // The option is read once, when the editor is made. createEditor is const while commitData
        // is a non-const signal, hence the cast.
        if (column && column->ApplyImmediately)
            QObject::connect(cell, &QLineEdit::textChanged, cell,
                             [this, cell] { const_cast<TGridCellDelegate*>(this)->commitData(cell); });
        return cell;
    }
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        // Tab belongs to the grid's own walk.
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // The key is consumed whether or not the walk moved; otherwise the base filter
                // would commit the editor and open a neighbouring cell on its own.
                FGrid->DialogKey(key->key(), key->modifiers());
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(Object, Event);
    }

private:
    TFMXStringGrid* FGrid;
};

} // namespace

TFMXStringGrid::TFMXStringGrid(QWidget* Parent) : QTableWidget(Parent)
{
    setItemDelegate(new TGridCellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // With Qt's own Tab navigation on, the view would move the current cell without asking
    // DialogKey.
    setTabKeyNavigation(false);
    horizontalHeader()->setStretchLastSection(false);
    // The grid sets its columns' widths itself (auto-size columns down to 20).
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->hide();
}

TFMXStringGrid::~TFMXStringGrid() = default;

void TFMXStringGrid::AddColumn(TFMXStringColumn* Column)
{
    // Parenting gives the grid ownership and lets SetAutoThousand find it. The header text is read
    // only here, so a later change of Header does not show.
    Column->setParent(this);
    FColumns.append(Column);
    setColumnCount(int(FColumns.size()));
    setHorizontalHeaderItem(int(FColumns.size()) - 1, new QTableWidgetItem(Column->Header));
    setColumnWidth(int(FColumns.size()) - 1, qRound(Column->Width));
    AutoSizeColumns();
}

// W is the width inside the vertical scroll bar; the auto-size columns share what the
// others leave, equally, each at least 20 wide.
void TFMXStringGrid::AutoSizeColumns()
{
    if (FColumns.isEmpty())
        return;
    // Before the viewport has a width, the widget's own width less a visible scroll bar is used.
    const qreal W = viewport()->width() > 0
        ? viewport()->width()
        : width() - (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    int n = 0;
    qreal S = 0;
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i]->WidthAutoSize)
            ++n;
        else
            S += columnWidth(i);
    }
    if (n == 0)
        return;
    // One pixel is set aside per fixed column. With W = 300, one fixed column of 64 and two
    // auto-size ones, the share is (300 - 1 - 64) / 2 = 117.5, set as 117; with W = 100 it would
    // be 17.5 and is raised to 20.
    const qreal share = qMax<qreal>(20, (W - (FColumns.size() - n) - S) / n);
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i]->WidthAutoSize) {
            FColumns[i]->Width = share;
            setColumnWidth(i, qFloor(share));
        }
}

void TFMXStringGrid::resizeEvent(QResizeEvent* Event)
{
    QTableWidget::resizeEvent(Event);
    AutoSizeColumns();
}

void TFMXStringGrid::keyPressEvent(QKeyEvent* Event)
{
    if ((Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) && DialogKey(Event->key(), Event->modifiers()))
        return;
    QTableWidget::keyPressEvent(Event);
}

bool TFMXStringGrid::focusNextPrevChild(bool Next)
{
    // The grid's own walk decides; focus leaves it only when the walk cannot move.
    if (DialogKey(Next ? Qt::Key_Tab : Qt::Key_Backtab, Next ? Qt::NoModifier : Qt::ShiftModifier))
        return true;
    return QTableWidget::focusNextPrevChild(Next);
}

bool TFMXStringGrid::DialogKey(int Key, Qt::KeyboardModifiers Shift)
{
    // Qt normally reports Shift+Tab as Key_Backtab; Tab with the Shift modifier is taken the same
    // way.
    if (Key == Qt::Key_Backtab || (Key == Qt::Key_Tab && (Shift & Qt::ShiftModifier)))
        return MoveBackward();
    if (Key == Qt::Key_Tab)
        return MoveForward();
    return false;
}

void TFMXStringGrid::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    QTableWidget::closeEditor(Editor, Hint);
    // Called through a copy, so the handler may replace or clear OnEdititingDone while it runs. It
    // also runs during a Tab move, before the next cell is entered.
    if (std::function<void(TFMXStringGrid*)> handler = OnEdititingDone)
        handler(this);
}

void TFMXStringGrid::CommitEditor()
{
    // An open editor writes its value back as it closes.
    if (state() == QAbstractItemView::EditingState)
        if (auto* editor = qobject_cast<TFMXTextCell*>(focusWidget())) {
            // The value must be written first, as closing alone does not store it. NoHint keeps Qt
            // from opening another cell by itself.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
}

// The column becomes current in the row and its editor takes the focus; the move
// counts when the column's edit mode is not negative.
bool TFMXStringGrid::EnterCell(int Row, int Col)
{
    setCurrentCell(Row, Col);
    // A cell that was never filled has no item; creating one means an entered cell can be read
    // through item().
    if (!item(Row, Col))
        setItem(Row, Col, new QTableWidgetItem);
    edit(model()->index(Row, Col));
    return FColumns[Col]->EditMode >= 0;
}

// Starts one column after the current one and changes row at most once. With two writable columns,
// Tab in row 0, column 1 gives col = 2, wraps and enters row 1, column 0. A false result still
// leaves the previous editor closed.
bool TFMXStringGrid::MoveForward()
{
    if (FColumns.isEmpty() || rowCount() == 0)
        return false;
    CommitEditor();
    int row = qMax(0, currentRow());
    int col = currentColumn() + 1;
    int wraps = 0;
    for (;;) {
        bool wrap = col >= FColumns.size();
        if (!wrap) {
            TFMXStringColumn* column = FColumns[col];
            if (!column->ReadOnly) {
                if (EnterCell(row, col))
                    return true;
            } else if (column->EditMode >= 0) {
                // A read-only column ends the row unless its edit mode is negative, in which case
                // it is merely stepped over.
                wrap = true;
            }
        }
        if (wrap) {
            if (row >= rowCount() - 1 || ++wraps > 1)
                return false;
            ++row;
            setCurrentCell(row, 0);
            col = 0;
            continue;
        }
        ++col;
    }
}

// The mirror of MoveForward: it wraps from before column 0 to the last column of the row above,
// and returns false in the first row.
bool TFMXStringGrid::MoveBackward()
{
    if (FColumns.isEmpty() || rowCount() == 0)
        return false;
    CommitEditor();
    int row = qMax(0, currentRow());
    int col = currentColumn() - 1;
    int wraps = 0;
    for (;;) {
        bool wrap = col < 0;
        if (!wrap) {
            TFMXStringColumn* column = FColumns[col];
            if (!column->ReadOnly) {
                if (EnterCell(row, col))
                    return true;
            } else if (column->EditMode >= 0) {
                wrap = true;
            }
        }
        if (wrap) {
            if (row <= 0 || ++wraps > 1)
                return false;
            --row;
            col = int(FColumns.size()) - 1;
            setCurrentCell(row, col);
            continue;
        }
        --col;
    }
}

} // namespace editor
