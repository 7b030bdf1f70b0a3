// Value lists of form modules as the choice window reads them: "name=value" lines whose
// leading spaces make a tree, searched for a phrase. The tree never grows deeper than
// its cap, every line is one node tagged with its index, and the marks stop after the
// hit cap.
#include "fuzz_support.h"

#include "core/lists/treenode.h"
#include "editor/windows/choicewindow.h"

namespace {

int FuzzChoiceCount(const core::TTarn2LibTreeNode* Node, int& Lines, int& Deepest)
{
    int marked = 0;
    for (int i = 0; i < Node->ChildNodeCount(); ++i) {
        const core::TTarn2LibTreeNode* child = Node->GetChildNodes(i);
        Deepest = std::max(Deepest, int(child->Level()));
        if (child->Tag() >= 0)
            ++Lines;
        marked += FuzzChoiceCount(child, Lines, Deepest);
    }
    return marked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    // The first line is the phrase, the rest the list.
    QStringList items = text.split(QLatin1Char('\n'));
    const QString phrase = items.takeFirst().toUpper();
    for (const bool captions : {true, false}) {
        const editor::TChoiceLines lines = editor::ChoiceLinesOf(items, captions);
        FUZZ_CHECK(lines.Shown.size() == items.size() && lines.Depth.size() == size_t(items.size()));
        core::TTarn2LibTreeNode root;
        const int marked = editor::BuildChoiceTree(lines, phrase, 50, root);
        FUZZ_CHECK(marked <= 51);
        int nodes = 0;
        int deepest = 0;
        FuzzChoiceCount(&root, nodes, deepest);
        FUZZ_CHECK(deepest <= editor::TChoiceLines::kMaxDepth + 1);
        FUZZ_CHECK(nodes <= items.size());
        FUZZ_CHECK(marked > 50 || nodes == items.size());
    }
    return 0;
}
