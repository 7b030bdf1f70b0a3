/*
 * Follows a reference-counted object from construction to destruction by way of a probe that
 * writes what it sees into a record owned by the test. New holds a count of one while the
 * constructor runs and leaves zero behind; from there the object ends either by Free or by the
 * release of its last reference. The tests check that both ways destroy it exactly once, that Free
 * refuses while references live, and that counting holds up across threads.
 */
#include "core/base/interfacedobject.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace core;
using platform::IntfPtr;
using testsupport::MessageOf;

namespace {

class IProbe : public platform::IInterface
{
    FZ_INTERFACE(IProbe, platform::IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{3C1D2E40-7A11-4B52-9E63-0F1A2B3C4D5E}");
    virtual int32_t Value() = 0;
};

// Counts destructions and records what the object saw while being destroyed.
struct TRecord
{
    int destroyed = 0;
    // No real count is -1, so this value would show that the constructor never recorded one.
    int countInConstructor = -1;
    bool destroyedFlagInDestructor = false;
};

// The two flags make the probe reference itself at the delicate moments, in its constructor or in
// its destructor.
class TProbe : public platform::Implements<TTarn2LibInterfacedObject, IProbe>
{
public:
    explicit TProbe(TRecord* record, bool touchSelfInConstructor = false, bool touchSelfInDestructor = false)
        : record_(record), touchSelfInDestructor_(touchSelfInDestructor)
    {
        // Read before any self-reference is taken, so this is the count that New itself set up.
        record_->countInConstructor = RefCount();
        if (touchSelfInConstructor) {
            // Taking and dropping a reference while constructing must not free the object.
            IntfPtr<IProbe> self(this);
            self.Reset();
        }
    }
    ~TProbe() override
    {
        record_->destroyedFlagInDestructor = FIsDestroyed;
        if (touchSelfInDestructor_) {
            // A reference taken and dropped by the object's own fields during its
            // destruction must not start a second destruction.
            IntfPtr<platform::IInterface> self(AsIInterface());
            self.Reset();
        }
        ++record_->destroyed;
    }
    int32_t Value() override { return 42; }

private:
    // Borrowed, and written to during destruction: the record has to outlive the probe, which is
    // why the tests declare it first.
    TRecord* record_;
    bool touchSelfInDestructor_;
};

TEST(InterfacedObjectTest, CountIsOneDuringConstructionAndZeroAfter)
{
    TRecord rec;
    TProbe* p = New<TProbe>(&rec, true);
    EXPECT_EQ(rec.countInConstructor, 1);
    EXPECT_EQ(rec.destroyed, 0) << "a reference dropped in the constructor must not free it";
    // Zero means that nobody holds the object yet; it stays alive until it is freed or a first
    // reference comes and goes.
    EXPECT_EQ(p->RefCount(), 0);
    p->Free();
    EXPECT_EQ(rec.destroyed, 1);
}

TEST(InterfacedObjectTest, UnreferencedObjectIsFreedByItsOwner)
{
    TRecord rec;
    TProbe* p = New<TProbe>(&rec);
    EXPECT_NO_THROW(p->Free());
    EXPECT_EQ(rec.destroyed, 1);
    EXPECT_TRUE(rec.destroyedFlagInDestructor);
}

// New has already ended the construction, so the explicit call is the second one.
TEST(InterfacedObjectDeathTest, EndingTheConstructionTwiceIsAFailedCheck)
{
    // The check runs in every build: the test runner makes it fatal.
    EXPECT_DEATH(
        {
            TRecord rec;
            New<TProbe>(&rec)->AfterConstruction();
        },
        "construction ended twice");
}

TEST(InterfacedObjectTest, FreeWithALiveReferenceRaisesAndKeepsTheObject)
{
    TRecord rec;
    TProbe* p = New<TProbe>(&rec);
    IntfPtr<IProbe> held(p);
    // The refusal has to come before destruction starts, since held still points to the object and
    // is used right after.
    EXPECT_EQ(MessageOf<platform::EInvalidPointer>([&] { p->Free(); }), QStringLiteral("Invalid pointer operation"));
    EXPECT_EQ(rec.destroyed, 0);
    EXPECT_EQ(held->Value(), 42);
    held.Reset();
    EXPECT_EQ(rec.destroyed, 1);
}

TEST(InterfacedObjectTest, LastReleaseDestroysOnceEvenWhenDestructorTouchesTheObject)
{
    TRecord rec;
    IntfPtr<IProbe> a(New<TProbe>(&rec, false, true));
    IntfPtr<IProbe> b = a;
    // Two pointers hold the object, so the extra reference makes three. The raw pair must balance,
    // or the resets below would not reach zero.
    EXPECT_EQ(a->_AddRef(), 3);
    EXPECT_EQ(a->_Release(), 2);
    a.Reset();
    EXPECT_EQ(rec.destroyed, 0);
    b.Reset();
    EXPECT_EQ(rec.destroyed, 1);
    EXPECT_TRUE(rec.destroyedFlagInDestructor);
}

// Same self-reference as in the previous test, but the destruction starts from Free with the count
// at zero.
TEST(InterfacedObjectTest, FreeIsSafeWhenTheDestructorTouchesTheObject)
{
    TRecord rec;
    TProbe* p = New<TProbe>(&rec, false, true);
    p->Free();
    EXPECT_EQ(rec.destroyed, 1);
}

TEST(InterfacedObjectTest, AnswersIInterfaceAndItsOwnInterfacesOnly)
{
    TRecord rec;
    IntfPtr<IProbe> probe = NewIntf<IProbe, TProbe>(&rec);
    IntfPtr<platform::IInterface> unknown = probe.Query<platform::IInterface>();
    ASSERT_TRUE(unknown);
    // Asking for the base interface must give the one pointer that stands for the object's
    // identity.
    EXPECT_EQ(unknown.Get(), static_cast<TProbe*>(probe.Get())->AsIInterface());
    EXPECT_EQ(probe.Query<IProbe>(), probe);

    // A non-null start shows that a refused query clears the output.
    void* out = reinterpret_cast<void*>(1);
    const platform::TGUID other = platform::TGUID::Parse("{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(probe->QueryInterface(other, &out), platform::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(probe->QueryInterface(IProbe::IID, nullptr), platform::E_POINTER);
    unknown.Reset();
    // One reference is left, so neither the successful queries nor the refused ones leaked any.
    EXPECT_EQ(static_cast<TProbe*>(probe.Get())->RefCount(), 1);
}

TEST(InterfacedObjectTest, DispatchVariantIsAPlainCountedObject)
{
    // No automation exists here: the class answers no dispatch interface at all.
    IntfPtr<TTarn2LibIDispatchObject> obj(New<TTarn2LibIDispatchObject>());
    EXPECT_EQ(obj->RefCount(), 1);
    void* out = nullptr;
    const platform::TGUID dispatch = platform::TGUID::Parse("{00020400-0000-0000-C000-000000000046}");
    // The identifier is the standard one of IDispatch, and the refusal is the expected answer.
    EXPECT_EQ(obj->QueryInterface(dispatch, &out), platform::E_NOINTERFACE);
}

TEST(InterfacedObjectTest, CountChangesAtomicallyAcrossThreads)
{
    TRecord rec;
    IntfPtr<IProbe> held(New<TProbe>(&rec));
    std::vector<std::thread> threads;
    // Four threads make 80,000 pairs of taking and dropping. With a plain counter some updates
    // would be lost and the final count would miss 1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // The threads only read held; what they change is the shared count behind it.
                IntfPtr<IProbe> copy = held;
                copy.Reset();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(static_cast<TProbe*>(held.Get())->RefCount(), 1);
    EXPECT_EQ(rec.destroyed, 0);
    held.Reset();
    EXPECT_EQ(rec.destroyed, 1);
}

} // namespace
