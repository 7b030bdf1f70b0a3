/*
 * Checks the error list and the parent links of the library's base object. Errors are kept as
 * "id=text" lines per object, but counting, indexing and clearing run from an object up through
 * its parents. A registered child sits in its parent's list and holds a reference to it, so the
 * parent lives at least as long; a detached one reads the parent's errors without either tie.
 */
#include "core/base/mainobject.h"

#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

using namespace core;
using platform::IntfPtr;

namespace {

// Reports its destruction, so that tests can see a parent go.
class TWatched : public TTarn2MainObjectNOCOM
{
public:
    // The flag belongs to the test and must outlive the object, whose destructor writes to it.
    TWatched(TTarn2MainObjectNOCOM* parent, bool* destroyed) : TTarn2MainObjectNOCOM(parent), destroyed_(destroyed) { }
    ~TWatched() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// A descendant that neither registers with its parent nor keeps it alive.
class TDetached : public TTarn2MainObjectNOCOM
{
public:
    // The second argument, true, selects the detached behaviour.
    explicit TDetached(TTarn2MainObjectNOCOM* parent) : TTarn2MainObjectNOCOM(parent, true) { }
};

IntfPtr<TTarn2MainObjectNOCOM> MakeObject(TTarn2MainObjectNOCOM* parent = nullptr)
{
    return IntfPtr<TTarn2MainObjectNOCOM>(New<TTarn2MainObjectNOCOM>(parent));
}

int32_t ErrorID(IBase* obj, int32_t index)
{
    // -99 is used by no test as an identifier, so it would show up if the call left its output
    // unwritten.
    int32_t id = -99;
    EXPECT_EQ(obj->Get_Errors(index, &id), platform::S_OK);
    return id;
}

TEST(MainObjectTest, AddErrorBuildsLinesAndSkipsEqualOnes)
{
    auto obj = MakeObject();
    obj->AddError(5, {QStringLiteral("a"), QStringLiteral("b")});
    obj->AddError(5, {QStringLiteral("a"), QStringLiteral("b")});
    obj->AddError(5, {QStringLiteral("A"), QStringLiteral("B")}); // equal without regard to case
    obj->AddError(7);
    obj->AddError(-3, {QStringLiteral("x")});
    // Parameters are joined by a blank before the comparison, so "a", "b" and the single "a b"
    // both give "5=a b". Six calls leave three lines.
    obj->AddError(5, {QStringLiteral("a b")}); // the same line from other parameters

    const platform::TStringList& errors = obj->Errors();
    ASSERT_EQ(errors.Count(), 3);
    EXPECT_EQ(errors.Strings(0), u"5=a b");
    EXPECT_EQ(errors.Strings(1), u"7=");
    EXPECT_EQ(errors.Strings(2), u"-3=x");
}

TEST(MainObjectTest, ErrorsAreCountedAndIndexedThroughTheParentChain)
{
    auto root = MakeObject();
    auto parent = MakeObject(root.Get());
    auto child = MakeObject(parent.Get());
    root->AddError(9);
    parent->AddError(3, {QStringLiteral("p")});
    child->AddError(1);
    child->AddError(2, {QStringLiteral("q")});
    // Goes straight into the list, past AddError, which takes a numeric identifier and could not
    // make such a line.
    child->Errors().Add(QStringLiteral("abc=x")); // an identifier that is no number

    // Three lines of its own, one of the parent and one of the root.
    EXPECT_EQ(child->ErrorCount(), 5);
    EXPECT_EQ(parent->ErrorCount(), 2);

    // Own lines come first, then the parent's, then the root's: index 3 is past the child's three
    // lines and lands on the parent's 3, index 4 on the root's 9. An index out of range still
    // succeeds and gives 0, the same answer as the line without a number at index 2.
    const struct
    {
        int32_t index;
        int32_t id;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {4, 9}, {5, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorID(child.Get(), c.index), c.id) << "index " << c.index;

    int32_t id = 0;
    EXPECT_EQ(child->Get_Errors(0, nullptr), platform::E_POINTER);
    EXPECT_EQ(root->Get_Errors(0, &id), platform::S_OK);
    EXPECT_EQ(id, 9);
}

TEST(MainObjectTest, ErrorsClearEmptiesTheChainUpwardsOnly)
{
    auto root = MakeObject();
    auto parent = MakeObject(root.Get());
    auto child = MakeObject(parent.Get());
    auto sibling = MakeObject(parent.Get());
    root->AddError(1);
    parent->AddError(2);
    child->AddError(3);
    sibling->AddError(4);

    // Clearing passes through the parent to the root but does not come down again to other
    // children.
    EXPECT_EQ(child->ErrorsClear(), platform::S_OK);
    EXPECT_EQ(root->Errors().Count(), 0);
    EXPECT_EQ(parent->Errors().Count(), 0);
    EXPECT_EQ(child->Errors().Count(), 0);
    EXPECT_EQ(sibling->ErrorCount(), 1) << "a sibling keeps its own lines";
}

TEST(MainObjectTest, ErrorInterfaceIsReachableByItsGuid)
{
    auto obj = MakeObject();
    obj->AddError(12);
    IntfPtr<platform::IInterface> unknown(obj->AsIInterface());
    IntfPtr<IBase> base = unknown.Query<IBase>();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->ErrorCount(), 1);
    EXPECT_EQ(ErrorID(base.Get(), 0), 12);
    // Callers find the interface by this value, so it has to stay as it is.
    EXPECT_EQ(platform::GUIDToString(IBase::IID), u"{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D}");
}

TEST(MainObjectTest, RegisteredChildKeepsItsParentAlive)
{
    bool parentGone = false;
    // A raw pointer is enough: the count is zero until the child takes the first reference, and
    // from then on the child decides how long the parent lives.
    auto* parent = New<TWatched>(nullptr, &parentGone);
    EXPECT_EQ(parent->RefCount(), 0);

    IntfPtr<TTarn2MainObjectNOCOM> child(New<TTarn2MainObjectNOCOM>(parent));
    EXPECT_EQ(parent->RefCount(), 1);
    ASSERT_EQ(parent->ObjectCount(), 1);
    EXPECT_EQ(parent->GetObjects(0), child.Get());
    // An index past the end gives null instead of raising.
    EXPECT_EQ(parent->GetObjects(1), nullptr);
    EXPECT_EQ(child->Parent(), parent);

    child.Reset(); // the child leaves and drops the parent's last reference
    EXPECT_TRUE(parentGone);
}

TEST(MainObjectTest, ChildrenLeaveTheParentsListInAnyOrder)
{
    auto parent = MakeObject();
    auto a = MakeObject(parent.Get());
    auto b = MakeObject(parent.Get());
    auto c = MakeObject(parent.Get());
    // One reference from the local pointer and one from each of the three children.
    EXPECT_EQ(parent->RefCount(), 4);

    // Removing the middle child must close the gap and keep the order of the others.
    b.Reset();
    ASSERT_EQ(parent->ObjectCount(), 2);
    EXPECT_EQ(parent->GetObjects(0), a.Get());
    EXPECT_EQ(parent->GetObjects(1), c.Get());
    EXPECT_EQ(parent->RefCount(), 3);

    auto stranger = MakeObject();
    // -1 stands for not found. Dropping a reference here would take away one that belongs to a
    // real child.
    EXPECT_EQ(parent->RemoveObj(stranger.Get()), -1);
    EXPECT_EQ(parent->RefCount(), 3) << "removing a non-child releases nothing";
}

TEST(MainObjectTest, DetachedDescendantReadsTheParentsErrorsWithoutHoldingIt)
{
    auto parent = MakeObject();
    parent->AddError(8);
    IntfPtr<TDetached> child(New<TDetached>(parent.Get()));
    EXPECT_EQ(parent->ObjectCount(), 0);
    // Just the local pointer counts, so the parent has to be kept alive by someone else while the
    // child reads from it.
    EXPECT_EQ(parent->RefCount(), 1);
    EXPECT_EQ(child->ErrorCount(), 1);
    EXPECT_EQ(ErrorID(child.Get(), 0), 8);
    child.Reset();
    // A detached child took no reference, so it must not give one back on its way out.
    EXPECT_EQ(parent->RefCount(), 1);
}

} // namespace
