#pragma once

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/object.h"

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace core {

// Tells whether a value passes a filter of TZUVTreeGenericValueNode::FilteredNodes.
template <class T>
using IZUVFilter = std::function<bool(const T& AValue)>;

// A tree node holding a copy of a value of type T; it owns its children. A node
// leaves its parent's children when it is destroyed.
//
// Derived node classes override CreateNode, so that NewNode and FilteredNodes build
// nodes of the derived class.
template <class T>
class TZUVTreeGenericValueNode : public platform::TObject
{
public:
    using TNode = TZUVTreeGenericValueNode<T>;
    // Orders two nodes for Sort: < 0, 0 or > 0.
    using TComparer = std::function<int(const TNode* Left, const TNode* Right)>;

    // Stores the parent only: the node is not added to the parent's children.
    explicit TZUVTreeGenericValueNode(TNode* AParentNode = nullptr) : FParentNode(AParentNode) { }

    ~TZUVTreeGenericValueNode() override
    {
        Clear();
        if (FParentNode)
            FParentNode->RemoveNode(this);
    }

    // Appends ANode (which must not be another node's child) and makes this node its
    // parent and owner; the index, or -1 for nullptr.
    int AddNode(TNode* ANode)
    {
        if (!ANode)
            return -1;
        FNodes.push_back(ANode);
        ANode->FParentNode = this;
        return NodeCount() - 1;
    }

    // Appends a new child of this node's class holding a copy of AValue.
    TNode* NewNode(const T& AValue)
    {
        TNode* node = CreateNode(this);
        node->FValue = AValue;
        AddNode(node);
        return node;
    }
    TNode* NewNode() { return NewNode(T()); }

    // Frees every child. The node itself stays where it is in its parent.
    void Clear()
    {
        std::vector<TNode*> nodes;
        nodes.swap(FNodes);
        for (TNode* node : nodes) {
            // Cut first, so that the child does not look for itself in this node.
            node->FParentNode = nullptr;
            delete node;
        }
    }

    // Orders the direct children; an empty comparer does nothing.
    void Sort(const TComparer& Comparer)
    {
        if (!Comparer)
            return;
        std::stable_sort(FNodes.begin(), FNodes.end(),
                         [&Comparer](const TNode* a, const TNode* b) { return Comparer(a, b) < 0; });
    }

    // A new root (no parent, owned by the caller) holding a copy of this node's value
    // and a filtered copy of the subtree, in the same order: a child whose value
    // passes is copied with its filtered children. A child that fails is dropped with
    // its subtree, unless FilterChilds: then it is copied while some descendant passes.
    // The source tree is not changed. AFilter must be set.
    std::unique_ptr<TNode> FilteredNodes(const IZUVFilter<T>& AFilter, bool FilterChilds) const
    {
        if (!AFilter)
            platform::FailedCheck(Q_FUNC_INFO, "no filter"); // a node with children raises bad_function_call
        std::unique_ptr<TNode> root(CreateNode(nullptr));
        root->FValue = FValue;
        FilterInto(*root, AFilter, FilterChilds);
        return root;
    }

    // nullptr outside 0..NodeCount - 1.
    TNode* GetNodes(int Index) const { return Index >= 0 && Index < NodeCount() ? FNodes[size_t(Index)] : nullptr; }
    int NodeCount() const { return int(FNodes.size()); }
    TNode* ParentNode() const { return FParentNode; }

    const T& Value() const { return FValue; }
    T& Value() { return FValue; }
    void SetValue(const T& AValue) { FValue = AValue; }

protected:
    // The design's virtual constructor: a new node of this node's class.
    virtual TNode* CreateNode(TNode* AParentNode) const { return new TNode(AParentNode); }

private:
    // Takes ANode out of the children, closing the gap; nothing when it is not one.
    void RemoveNode(TNode* ANode)
    {
        const auto it = std::find(FNodes.begin(), FNodes.end(), ANode);
        if (it != FNodes.end())
            FNodes.erase(it);
    }

    void FilterInto(TNode& Target, const IZUVFilter<T>& AFilter, bool FilterChilds) const
    {
        for (const TNode* child : FNodes) {
            const bool passes = AFilter(child->FValue);
            if (!passes && !FilterChilds)
                continue;
            TNode* copy = Target.NewNode(child->FValue);
            child->FilterInto(*copy, AFilter, FilterChilds);
            if (!passes && copy->NodeCount() == 0)
                delete copy; // leaves Target's children again
        }
    }

    std::vector<TNode*> FNodes;
    TNode* FParentNode = nullptr;
    T FValue{};
};

} // namespace core
