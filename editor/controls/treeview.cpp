/*
 * Keeps a one-column tree whose column is as wide as its widest shown text, and offers key presses
 * to the owner's handler before Qt's own handling. Unfolding, folding, resizing, inserting and
 * changing data lead to UpdateContentBounds, which has LayOut walk the shown items and then sizes
 * the header section. For resizes, insertions and data changes the base class runs first, so the
 * measuring sees the tree's new state.
 */
#include "editor/controls/treeview.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace editor {

int TTarn2LIBTreeViewItem::Tag() const
{
    return data(0, Qt::UserRole).toInt();
}

void TTarn2LIBTreeViewItem::SetTag(int Value)
{
    // A changed value on an item that is already in a tree emits the model's change signal, so
    // setting a tag also measures the content again.
    setData(0, Qt::UserRole, Value);
}

TTarn2LIBFMXTreeView::TTarn2LIBFMXTreeView(QWidget* Parent) : QTreeWidget(Parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(kLevelIndent);
    // The only column is also the last one; stretching would tie it to the view's width and
    // override the size set in UpdateContentBounds.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTreeWidget::itemExpanded, this, &TTarn2LIBFMXTreeView::UpdateContentBounds);
    connect(this, &QTreeWidget::itemCollapsed, this, &TTarn2LIBFMXTreeView::UpdateContentBounds);
}

void TTarn2LIBFMXTreeView::keyPressEvent(QKeyEvent* Event)
{
    if (OnDialogKey) {
        int key = Event->key();
        QChar keyChar(key);
        OnDialogKey(this, key, keyChar, Event->modifiers());
        if (key == 0) {
            Event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(Event);
}

namespace {

int TreeViewTextWidth(const QTreeWidgetItem* Item, const QFont& Font)
{
    const QVariant font = Item->data(0, Qt::FontRole);
    return QFontMetrics(font.isValid() ? font.value<QFont>() : Font).horizontalAdvance(Item->text(0));
}

} // namespace

int TTarn2LIBFMXTreeView::LayOut(QTreeWidgetItem* Item, int Level) const
{
    // The widest of the item and its shown descendants: a later narrow child must not
    // narrow the content below an earlier wide one.
    if (Item->isHidden())
        return 0;
    // With the top level at 1, a text 100 wide gives 100 + 19 + 20 = 139; one level deeper it
    // gives 158.
    int width = TreeViewTextWidth(Item, font()) + Level * kLevelIndent + 20;
    if (Item->isExpanded())
        for (int i = 0; i < Item->childCount(); ++i)
            width = std::max(width, LayOut(Item->child(i), Level + 1));
    return width;
}

void TTarn2LIBFMXTreeView::UpdateContentBounds()
{
    // Resizing the section can change the scroll bars and so come back here through resizeEvent;
    // FUpdating stops that loop. With updates disabled nothing is measured, so after a bulk fill
    // the caller has to call this itself.
    if (FUpdating || !updatesEnabled())
        return;
    FUpdating = true;
    int width = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        width = std::max(width, LayOut(topLevelItem(i), 1));
    FContentWidth = width;
    // The column is the content: wider than the view, the view scrolls sideways.
    header()->resizeSection(0, std::max(width, viewport()->width()));
    FUpdating = false;
}

bool TTarn2LIBFMXTreeView::IsItemShown(const QTreeWidgetItem* Item) const
{
    if (!Item || Item->isHidden())
        return false;
    for (const QTreeWidgetItem* parent = Item->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded() || parent->isHidden())
            return false;
    return true;
}

void TTarn2LIBFMXTreeView::resizeEvent(QResizeEvent* Event)
{
    QTreeWidget::resizeEvent(Event);
    UpdateContentBounds();
}

void TTarn2LIBFMXTreeView::rowsInserted(const QModelIndex& Parent, int Start, int End)
{
    QTreeWidget::rowsInserted(Parent, Start, End);
    UpdateContentBounds();
}

void TTarn2LIBFMXTreeView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                                       const QList<int>& Roles)
{
    QTreeWidget::dataChanged(TopLeft, BottomRight, Roles);
    UpdateContentBounds();
}

} // namespace editor
