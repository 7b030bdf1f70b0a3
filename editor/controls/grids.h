#pragma once
#include "editor/controls/timersource.h"

// The in-house string grid: columns that share the free width, a number column whose
// cells take "." as the decimal separator and regroup thousands as the user types,
// and Tab walking through the editable cells across rows.

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace editor {

class TFMXStringGrid;

// A text column; with WidthAutoSize it takes the width the other columns leave.
// A read-only column is not edited; a negative edit mode is passed over by Tab.
class TFMXStringColumn : public QObject
{
    Q_OBJECT
public:
    explicit TFMXStringColumn(const QString& Header = QString());

    QString Header;
    bool WidthAutoSize = false;
    bool ReadOnly = false;
    int EditMode = 0;
    // The cell's editor stores every change into the grid at once.
    bool ApplyImmediately = false;
    qreal Width = 64;
};

// A number column: its cells group thousands with ThousandSeparator as the user types.
class TFMXFloatColumn : public TFMXStringColumn
{
    Q_OBJECT
public:
    using TFMXStringColumn::TFMXStringColumn;

    bool AutoThousand() const { return FAutoThousand; }
    // Hands the value to every editor of the column that exists.
    void SetAutoThousand(bool Value);
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QChar(0xA0);

private:
    bool FAutoThousand = false;
};

// The cell editor of both columns.
class TFMXTextCell : public QLineEdit
{
    Q_OBJECT
public:
    TFMXTextCell(TFMXStringColumn* Column, QWidget* Parent);
    ~TFMXTextCell() override;

    TFMXStringColumn* Column() const { return FColumn; }
    bool AutoThousand = false;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void TextWritten(const QString& Text);
    void Regroup();

    TFMXStringColumn* FColumn;
    QString FLastText;
    std::unique_ptr<TEditorTimer> Timer1;
    bool FRegrouping = false;
};

class TFMXStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TFMXStringGrid(QWidget* Parent = nullptr);
    ~TFMXStringGrid() override;

    // Appends a column (the grid owns it).
    void AddColumn(TFMXStringColumn* Column);
    TFMXStringColumn* Column(int Index) const { return FColumns.value(Index); }
    int ColumnCount() const { return int(FColumns.size()); }
    // Tab and Shift+Tab: true when the move to the next (previous) editable cell succeeded.
    bool DialogKey(int Key, Qt::KeyboardModifiers Shift);
    // Sets the auto-size columns' widths from the grid's width.
    void AutoSizeColumns();
    // A cell's editor is open.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Told when a cell's editor has closed (its value written back or dropped).
    std::function<void(TFMXStringGrid* Sender)> OnEdititingDone;

protected:
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    bool MoveForward();
    bool MoveBackward();
    bool EnterCell(int Row, int Col);
    void CommitEditor();

    QList<TFMXStringColumn*> FColumns;
};

} // namespace editor
