/*
 * Grows and frees an owning tree, where deleting a node takes its whole subtree along.
 */
#include "core/lists/treenode.h"

namespace core {

TTarn2LibTreeNode::~TTarn2LibTreeNode()
{
    Clear();
}

int TTarn2LibTreeNode::NewChildNode(const QString& ASymbol, const QString& AText, void* AElement)
{
    TTarn2LibTreeNode* child = NewChildNode();
    child->FSymbol = ASymbol;
    child->FText = AText;
    child->FElement = AElement;
    // The new child is last, so a third one gives 2.
    return ChildNodeCount() - 1;
}

TTarn2LibTreeNode* TTarn2LibTreeNode::NewChildNode()
{
    auto* child = new TTarn2LibTreeNode;
    child->FParentNode = this;
    child->FLevel = FLevel + 1;
    FChildNodes.push_back(child);
    return child;
}

void TTarn2LibTreeNode::Clear()
{
    while (!FChildNodes.empty()) {
        TTarn2LibTreeNode* last = FChildNodes.back();
        // Unlinked first, so the list never holds a freed pointer; the delete then recurses
        // through the child's own Clear.
        FChildNodes.pop_back();
        delete last;
    }
}

TTarn2LibTreeNode* TTarn2LibTreeNode::GetChildNodes(int index) const
{
    return index >= 0 && index < ChildNodeCount() ? FChildNodes[size_t(index)] : nullptr;
}

void TTarn2LibTreeNode::SetNotEmpty(bool Value)
{
    // True on a leaf below two false ancestors marks all three; a repeat stops at once.
    for (TTarn2LibTreeNode* node = this; node && node->FNotEmpty != Value; node = node->FParentNode)
        node->FNotEmpty = Value;
}

} // namespace core
