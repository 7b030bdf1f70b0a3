/*
 * Exercises a tree of value nodes in which a parent owns its children and reaches them by index.
 * Add builds the trees, and Names flattens what lies below a node into one string, so that a whole
 * shape is compared in one assertion. The roots sit on the stack or in the fixture, while the
 * children are heap nodes that go with their parent. Filtered copies are separate trees, and a
 * derived node class shows that new nodes come from a virtual hook.
 */
#include "core/lists/genericvaluetree.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

using namespace core;

namespace {

struct TRec
{
    QString name;
    bool pass = false;
};

using TNode = TZUVTreeGenericValueNode<TRec>;

// Leaves out the node's own name and puts each child's descendants in brackets by recursion: d
// beside an a that holds a2 gives "a(a2),d". A node without children gives an empty text.
QString Names(const TNode& node)
{
    QString text;
    for (int i = 0; i < node.NodeCount(); ++i) {
        const TNode* child = node.GetNodes(i);
        if (!text.isEmpty())
            text += u',';
        text += child->Value().name;
        if (child->NodeCount() > 0)
            text += u'(' + Names(*child) + u')';
    }
    return text;
}

// The parent owns the node returned, so calls can be nested to go deeper, and callers don't free
// the result.
TNode* Add(TNode* parent, const char* name, bool pass)
{
    return parent->NewNode(TRec{QString::fromUtf8(name), pass});
}

TEST(GenericValueTreeTest, NewAndAddedNodesBecomeOwnedChildren)
{
    TNode root;
    TNode* a = Add(&root, "a", false);
    EXPECT_EQ(a->ParentNode(), &root);
    EXPECT_EQ(a->Value().name, u"a");
    TNode* empty = root.NewNode();
    EXPECT_TRUE(empty->Value().name.isEmpty());

    EXPECT_EQ(root.AddNode(nullptr), -1);
    auto* loose = new TNode;
    // The index is 2 because a and the unnamed node hold 0 and 1, and the refused null took no
    // place. From here the root owns the node.
    EXPECT_EQ(root.AddNode(loose), 2);
    EXPECT_EQ(loose->ParentNode(), &root);
    ASSERT_EQ(root.NodeCount(), 3);
    for (int index : {-1, 3})
        EXPECT_EQ(root.GetNodes(index), nullptr) << index;
}

TEST(GenericValueTreeTest, ConstructorWithParentDoesNotAddTheNode)
{
    TNode root;
    Add(&root, "a", false);
    {
        // The inner scope destroys this node while the root still exists, so its destructor runs
        // with a valid parent that doesn't list it.
        TNode outsider(&root);
        EXPECT_EQ(outsider.ParentNode(), &root);
        EXPECT_EQ(root.NodeCount(), 1);
    }
    EXPECT_EQ(Names(root), u"a") << "a node that is not a child changes nothing when it goes";
}

TEST(GenericValueTreeTest, ClearFreesTheChildrenButKeepsTheNodeInItsParent)
{
    TNode root;
    TNode* a = Add(&root, "a", false);
    Add(a, "a1", false);
    Add(Add(a, "a2", false), "a21", false);
    Add(&root, "b", false);

    a->Clear();
    EXPECT_EQ(a->NodeCount(), 0);
    EXPECT_EQ(Names(root), u"a,b");
    EXPECT_EQ(a->ParentNode(), &root);
}

TEST(GenericValueTreeTest, DestroyedChildLeavesItsParentClosingTheGap)
{
    TNode root;
    Add(&root, "a", false);
    TNode* b = Add(&root, "b", false);
    Add(b, "b1", false);
    Add(&root, "c", false);

    // A child may be deleted directly: it takes b1 along and leaves the root's list, so the root
    // won't free it a second time.
    delete b;
    EXPECT_EQ(Names(root), u"a,c");
}

TEST(GenericValueTreeTest, SortOrdersTheDirectChildrenOnly)
{
    TNode root;
    TNode* c = Add(&root, "c", false);
    Add(c, "z", false);
    Add(c, "y", false);
    Add(&root, "a", false);
    Add(&root, "b", false);

    // A null comparison leaves the order of insertion as it is.
    root.Sort(nullptr);
    EXPECT_EQ(Names(root), u"c(z,y),a,b");

    root.Sort([](const TNode* l, const TNode* r) { return l->Value().name.compare(r->Value().name); });
    EXPECT_EQ(Names(root), u"a,b,c(z,y)");
}

// root: a(ok) [a1, a2(ok)], b [b1(ok) [b11]], c [c1], d(ok)
class FilteredNodesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root's own value fails the filter on purpose: the copy keeps its top node whatever
        // the filter says.
        root_.SetValue(TRec{QStringLiteral("root"), false});
        TNode* a = Add(&root_, "a", true);
        Add(a, "a1", false);
        Add(a, "a2", true);
        TNode* b = Add(&root_, "b", false);
        Add(Add(b, "b1", true), "b11", false);
        Add(Add(&root_, "c", false), "c1", false);
        Add(&root_, "d", true);
    }
    static bool Passes(const TRec& rec) { return rec.pass; }

    TNode root_;
};

TEST_F(FilteredNodesTest, WithoutFilterChildsAFailingChildTakesItsSubtreeAlong)
{
    // b fails, so b1 is lost although it passes itself.
    std::unique_ptr<TNode> copy = root_.FilteredNodes(Passes, false);
    EXPECT_EQ(Names(*copy), u"a(a2),d");
    EXPECT_EQ(copy->Value().name, u"root");
    EXPECT_EQ(copy->ParentNode(), nullptr);
}

TEST_F(FilteredNodesTest, WithFilterChildsPassingDescendantsKeepTheirAncestors)
{
    std::unique_ptr<TNode> copy = root_.FilteredNodes(Passes, true);
    // b stays only for the sake of b1, while a1 and b11 fail with nothing passing below them.
    EXPECT_EQ(Names(*copy), u"a(a2),b(b1),d") << "c has no passing descendant";
    EXPECT_EQ(Names(root_), u"a(a1,a2),b(b1(b11)),c(c1),d") << "the source stays as it was";
}

// A derived node class: NewNode and FilteredNodes build nodes of it.
class TTaggedNode : public TNode
{
public:
    using TNode::TNode;

protected:
    // Passing the parent to the constructor only sets the link back, so adding the node to the
    // children is left to the caller of this hook.
    TNode* CreateNode(TNode* AParentNode) const override { return new TTaggedNode(AParentNode); }
};

TEST(GenericValueTreeTest, DerivedClassBuildsNodesOfItsOwnClass)
{
    TTaggedNode root;
    Add(Add(&root, "a", true), "a1", true);
    EXPECT_NE(dynamic_cast<TTaggedNode*>(root.GetNodes(0)), nullptr);

    std::unique_ptr<TNode> copy = root.FilteredNodes([](const TRec& r) { return r.pass; }, false);
    EXPECT_NE(dynamic_cast<TTaggedNode*>(copy.get()), nullptr);
    // Looks two levels down, since a copy that used the hook for its top node alone would pass the
    // check before.
    EXPECT_NE(dynamic_cast<TTaggedNode*>(copy->GetNodes(0)->GetNodes(0)), nullptr);
}

} // namespace
