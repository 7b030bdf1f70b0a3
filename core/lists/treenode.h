#pragma once

#include "platform/runtime/object.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace core {

// A plain tree node with a symbol, a display text and the caller's element; it owns
// its children. The "not empty" mark spreads up to the root.
class TTarn2LibTreeNode : public platform::TObject
{
public:
    TTarn2LibTreeNode() = default;
    ~TTarn2LibTreeNode() override;

    // Appends a child one level deeper with these values; the child's index.
    int NewChildNode(const QString& ASymbol, const QString& AText, void* AElement);
    // Appends an empty child and returns it.
    TTarn2LibTreeNode* NewChildNode();
    // Frees every child, the last first.
    void Clear();

    TTarn2LibTreeNode* ParentNode() const { return FParentNode; }
    int ChildNodeCount() const { return int(FChildNodes.size()); }
    // nullptr outside 0..ChildNodeCount - 1.
    TTarn2LibTreeNode* GetChildNodes(int index) const;

    const QString& Symbol() const { return FSymbol; }
    void SetSymbol(const QString& Value) { FSymbol = Value; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    // The caller's object for the node; not owned.
    void* Element() const { return FElement; }
    void SetElement(void* Value) { FElement = Value; }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }
    // 0 for a root, the parent's level + 1 for a child.
    int32_t Level() const { return FLevel; }
    bool NotEmpty() const { return FNotEmpty; }
    // A changed value is also set on the ancestors, up to the first one that already
    // holds it.
    void SetNotEmpty(bool Value);

private:
    std::vector<TTarn2LibTreeNode*> FChildNodes;
    QString FSymbol;
    void* FElement = nullptr;
    QString FText;
    TTarn2LibTreeNode* FParentNode = nullptr;
    int32_t FLevel = 0;
    bool FNotEmpty = false;
    int32_t FTag = 0;
};

} // namespace core
