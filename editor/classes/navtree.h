#pragma once

// The navigation tree of the documents in a pages viewer: forms, pages and fields as
// nodes, their filling into a tree view under a search text, and the selection of the
// item of the field being edited or of the page in view.

#include "core/lists/treenode.h"
#include "editor/classes/shapes.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

namespace editor {

class TFMDokument;
class TFMPagesViewer;
class TFMRysownik;

// An item of the navigation view: the node it shows and the background it paints.
class TMainTreeViewItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 113;
    TMainTreeViewItem() : QTreeWidgetItem(ItemType) { }

    TBrushKind BrushKind = TBrushKind::None;
    TAlphaColor Color = 0;
    // 0: the view's own text colour.
    TAlphaColor FontColor = 0;
    // Free for the caller; not owned.
    void* Obj = nullptr;
    // The node shown; owned by the tree the view was filled from.
    core::TTarn2LibTreeNode* TreeNode = nullptr;

    // Expands the item and leaves its sub-items as they were; nothing when expanded.
    void ExpandedSelfOnly();

    // An item that is not selected is filled with Color in the manner BrushKind; the
    // text takes the item's font colour.
    QVariant data(int Column, int Role) const override;
};

// The node symbols.
inline constexpr const char* NavFormSymbol = "form";
inline constexpr const char* NavPageSymbol = "page";
inline constexpr const char* NavFieldSymbol = "fr";

// A new tree (the caller owns it) of the documents in order: form nodes, page nodes
// and, under them, the fields that can be edited (AllFields: every field with a data
// field), sorted by their symbols.
std::unique_ptr<core::TTarn2LibTreeNode> BuildNavigationTree(const std::vector<TFMDokument*>& Documents, bool FormNodes,
                                                             bool AllFields, bool PageNodes);
std::unique_ptr<core::TTarn2LibTreeNode> BuildViewerNavigationTree(TFMPagesViewer* Viewer, bool FormNodes,
                                                                   bool PageNodes, bool AllFields);

// Fills View from Root, keeping the items that match SearchText or keep a child. A
// text of at most 3 characters that reads as an integer is searched as a whole word,
// any other as a substring in any letter case.
void FillNavigationTreeView(QTreeWidget* View, core::TTarn2LibTreeNode* Root, const QString& SearchText,
                            bool ExpandForms, bool ExpandPages);

// Selects the item of the field being edited (ByEditor) or else of the page in view
// (ByView).
void SelectNavigationTreeItem(TFMPagesViewer* Viewer, QTreeWidget* View, core::TTarn2LibTreeNode* Root, bool ByEditor,
                              bool ByView);

// The text a field node shows: the symbol, then the caption and output text as the
// tree writes them.
QString NavigationFieldText(const QString& Symbol, const QString& Caption, const QString& OutputText);

// Whether an item's text matches a search text as FillNavigationTreeView reads it
// (Search already trimmed); TopLevel splits words at the hyphen too.
bool NavigationTextMatches(const QString& ItemText, const QString& Search, bool TopLevel);

// The page whose rectangle meets the band around the viewer's vertical middle.
TFMRysownik* NavigationPageInView(TFMPagesViewer* Viewer);

} // namespace editor
