/*
 * Builds small trees and checks how a child is numbered and linked to its parent, how the
 * not-empty mark climbs, and what clearing leaves. Each tree hangs from a root on the stack, and
 * the tests never delete a child themselves.
 */
#include "core/lists/treenode.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(TreeNodeTest, ChildrenTakeTheirValuesParentAndLevel)
{
    TTarn2LibTreeNode root;
    int element = 0;
    // The overload that takes values returns the new child's index, while the one without
    // arguments returns the node itself.
    EXPECT_EQ(root.NewChildNode(QStringLiteral("A"), QStringLiteral("Pierwszy"), &element), 0);
    TTarn2LibTreeNode* second = root.NewChildNode();
    ASSERT_EQ(root.ChildNodeCount(), 2);
    EXPECT_EQ(root.GetChildNodes(1), second);

    TTarn2LibTreeNode* first = root.GetChildNodes(0);
    EXPECT_EQ(first->Symbol(), u"A");
    EXPECT_EQ(first->Text(), u"Pierwszy");
    EXPECT_EQ(first->Element(), &element);
    EXPECT_EQ(first->ParentNode(), &root);
    EXPECT_EQ(first->Level(), 1);
    EXPECT_EQ(first->Tag(), 0);
    EXPECT_TRUE(second->Symbol().isEmpty());
    EXPECT_EQ(second->Element(), nullptr);

    EXPECT_EQ(second->NewChildNode(QString(), QString(), nullptr), 0);
    EXPECT_EQ(second->GetChildNodes(0)->Level(), 2);
    EXPECT_EQ(root.Level(), 0);
    EXPECT_EQ(root.ParentNode(), nullptr);

    // With two children the valid indexes are 0 and 1; one below, one just past and one far past
    // the range must all give null.
    for (int index : {-1, 2, 100})
        EXPECT_EQ(root.GetChildNodes(index), nullptr) << index;
}

TEST(TreeNodeTest, NotEmptyClimbsUntilAnAncestorAlreadyHoldsIt)
{
    TTarn2LibTreeNode root;
    TTarn2LibTreeNode* child = root.NewChildNode();
    TTarn2LibTreeNode* grandchild = child->NewChildNode();

    grandchild->SetNotEmpty(true);
    EXPECT_TRUE(child->NotEmpty());
    EXPECT_TRUE(root.NotEmpty());

    // grandchild true, child false, root true
    child->SetNotEmpty(false);
    // Clearing child also cleared root by the climb, so root is set again to get a true above a
    // false.
    root.SetNotEmpty(true);
    EXPECT_TRUE(grandchild->NotEmpty()) << "the mark never spreads downwards";
    EXPECT_FALSE(child->NotEmpty());

    grandchild->SetNotEmpty(false);
    EXPECT_FALSE(grandchild->NotEmpty());
    EXPECT_TRUE(root.NotEmpty()) << "the climb stops at the child that is already false";
}

TEST(TreeNodeTest, ClearFreesEveryChild)
{
    TTarn2LibTreeNode root;
    root.NewChildNode()->NewChildNode();
    root.NewChildNode();
    root.Clear();
    EXPECT_EQ(root.ChildNodeCount(), 0);
    EXPECT_EQ(root.GetChildNodes(0), nullptr);
    // Index 0 shows that numbering starts anew in the emptied node.
    EXPECT_EQ(root.NewChildNode(QStringLiteral("B"), QString(), nullptr), 0);
}

} // namespace
