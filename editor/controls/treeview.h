#pragma once

// The in-house tree view: its owner sees the dialog keys first, and its content is as
// wide as the widest shown item's text, so that long items scroll sideways instead of
// being cut.

#include <QTreeWidget>
#include <functional>

namespace editor {

// A tree item with the design's tag.
class TTarn2LIBTreeViewItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    int Tag() const;
    void SetTag(int Value);
    QString Text() const { return text(0); }
};

class TTarn2LIBFMXTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // Key and KeyChar go in and out: a handler clears Key to swallow the key.
    using TKeyEvent = std::function<void(QObject* Sender, int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)>;

    // One level's indentation.
    static constexpr int kLevelIndent = 19;

    explicit TTarn2LIBFMXTreeView(QWidget* Parent = nullptr);

    TKeyEvent OnDialogKey;

    // The content's width: the widest shown item's text plus its level's indentation
    // and 20.
    int ContentWidth() const { return FContentWidth; }
    // Recomputes the content's width and the sideways scrolling.
    void UpdateContentBounds();
    // True when the item is laid out: no ancestor is folded or hidden.
    bool IsItemShown(const QTreeWidgetItem* Item) const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void rowsInserted(const QModelIndex& Parent, int Start, int End) override;
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                     const QList<int>& Roles = QList<int>()) override;

private:
    int LayOut(QTreeWidgetItem* Item, int Level) const;
    int FContentWidth = 0;
    bool FUpdating = false;
};

} // namespace editor
