/*
 * Exercises interface identifiers, reference-counted objects and the IntfPtr holder that does the
 * counting for its user. A small animal hierarchy supplies the interfaces, TCounted supplies the
 * count, and Implements adds the lookup of the listed interfaces on top. Objects start at count
 * zero, so the first reference taken brings them to one, and the release that reaches zero deletes
 * them. The destructor increments an int owned by the test, which is how a leak or an early delete
 * shows up.
 */
#include "platform/runtime/interface.h"

#include <QString>
#include <gtest/gtest.h>

#include <unordered_set>

using namespace platform;

namespace {

// --- GUIDs ------------------------------------------------------------------------

constexpr TGUID kBase = TGUID::Parse("{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D}");

TEST(GUIDTest, ParsesDesignTextIntoFields)
{
    // Parse runs at compile time here, so a wrong field stops the build and not just the test. D1
    // to D3 hold the numbers as written, while D4 keeps the last sixteen digits in text order, one
    // byte per pair.
    static_assert(kBase.D1 == 0x1EF4779Au && kBase.D2 == 0x00E4 && kBase.D3 == 0x4E10);
    const uint8_t d4[8] = {0x8C, 0xD3, 0x5B, 0x48, 0xEC, 0xE7, 0x44, 0x5D};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kBase.D4[i], d4[i]) << i;
}

TEST(GUIDTest, TryParseRefusesMalformedText)
{
    const char* bad[] = {
        "",
        "1EF4779A-00E4-4E10-8CD3-5B48ECE7445D", // no braces
        "{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D", // no closing brace
        "{1EF4779A-00E4-4E10-8CD35B48ECE7445DX}", // dash moved
        "{1EF4779G-00E4-4E10-8CD3-5B48ECE7445D}", // not a hex digit
        "{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D}x", // trailing text
    };
    for (const char* text : bad) {
        // Starting from a valid value makes a partial write by a failed parse visible.
        TGUID g = kBase;
        EXPECT_FALSE(TGUID::TryParse(text, g)) << text;
        EXPECT_EQ(g, kBase) << "out must stay unchanged for " << text;
    }
    TGUID lower{};
    ASSERT_TRUE(TGUID::TryParse("{1ef4779a-00e4-4e10-8cd3-5b48ece7445d}", lower));
    EXPECT_EQ(lower, kBase);
}

TEST(GUIDTest, WritesUpperCaseTextThatParsesBack)
{
    EXPECT_EQ(GUIDToString(kBase), QStringLiteral("{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D}"));
    EXPECT_EQ(GUIDToString(IInterface::IID), QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
}

TEST(GUIDTest, EqualityAndHashSeeEveryByte)
{
    TGUID other = kBase;
    // Flips one bit of the last byte, 0x5D to 0x5C, which a comparison that stopped early would
    // miss.
    other.D4[7] ^= 1;
    EXPECT_NE(other, kBase);
    std::unordered_set<TGUID> set{kBase, IInterface::IID};
    EXPECT_EQ(set.count(kBase), 1u);
    EXPECT_EQ(set.count(other), 0u);
    // The copy is a separate object, so the hash has to depend on the contents and not on the
    // address.
    EXPECT_EQ(qHash(kBase), qHash(TGUID(kBase)));
}

// --- Interfaces and the helper -----------------------------------------------------

class IAnimal : public IInterface
{
    FZ_INTERFACE(IAnimal, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{6B0F2A10-0001-4000-8000-000000000001}");
    virtual int32_t Legs() = 0;
};

class IDog : public IAnimal
{
    FZ_INTERFACE(IDog, IAnimal)
public:
    static constexpr TGUID IID = TGUID::Parse("{6B0F2A10-0002-4000-8000-000000000002}");
    virtual int32_t Bark() = 0;
};

// No IID of its own: reachable only through the object.
class IPet : public IAnimal
{
    FZ_INTERFACE(IPet, IAnimal)
public:
    virtual int32_t Name() = 0;
};

class IOther : public IInterface
{
    FZ_INTERFACE(IOther, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{6B0F2A10-0003-4000-8000-000000000003}");
    virtual int32_t Other() = 0;
};

// The base of IPet has an IID, so HasIID must tell an interface's own identifier from one declared
// in its base.
static_assert(HasIID<IInterface> && HasIID<IAnimal> && HasIID<IDog> && !HasIID<IPet>);

// A minimal counted base: the real one lives above this layer.
class TCounted : public IInterface
{
public:
    // The counter must outlive the object, because the destructor writes through this pointer.
    explicit TCounted(int* destroyed) : destroyed_(destroyed) { }
    virtual ~TCounted() { ++*destroyed_; }
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override
    {
        // A hit takes a reference on behalf of the caller, who has to release it. A miss nulls the
        // output, so no stale pointer is left to be used.
        if (iid == IInterface::IID) {
            _AddRef();
            *obj = static_cast<IInterface*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() noexcept override { return ++count_; }
    int32_t _Release() noexcept override
    {
        // The new count is kept in a local because count_ no longer exists once the object has
        // deleted itself.
        const int32_t c = --count_;
        if (c == 0)
            delete this;
        return c;
    }
    // Starts at zero, so a bare new holds no reference until a pointer or _AddRef takes one. It is
    // public so that tests can read the exact count.
    int32_t count_ = 0;

private:
    int* destroyed_;
};

// IDog and IPet each bring an IAnimal base, and the single Legs override serves both. A direct
// conversion from TDog to IAnimal would be ambiguous, so the tests go through IDog to reach it.
class TDog : public Implements<TCounted, IDog, IPet>
{
public:
    using Implements::Implements;
    int32_t Legs() override { return 4; }
    int32_t Bark() override { return 1; }
    int32_t Name() override { return 7; }
};

// Stacks a second interface list on a class that already has one: IOther is new here, while IDog
// and IPet come from TDog.
class TLoudDog : public Implements<TDog, IOther>
{
public:
    using Implements::Implements;
    int32_t Other() override { return 9; }
};

TEST(InterfaceTest, FirstThreeSlotsAreTheCountingOperations)
{
    // A separately built library calls through the table by position.
    int destroyed = 0;
    auto* dog = new TDog(&destroyed);
    IDog* intf = dog;
    using Slot = void*;
    // Reads the table pointer from the start of the interface. Slot 0 belongs to QueryInterface, 1
    // and 2 to the counting calls, then parents come before children: Legs from IAnimal at 3 and
    // Bark from IDog at 4. A virtual function inserted earlier would shift them and break callers
    // that go by position.
    Slot* table = *reinterpret_cast<Slot**>(intf);
    using AddRefFn = int32_t (*)(IDog*);
    using ReleaseFn = int32_t (*)(IDog*);
    using LegsFn = int32_t (*)(IDog*);
    using BarkFn = int32_t (*)(IDog*);
    EXPECT_EQ(reinterpret_cast<AddRefFn>(table[1])(intf), 1);
    EXPECT_EQ(reinterpret_cast<LegsFn>(table[3])(intf), 4);
    EXPECT_EQ(reinterpret_cast<BarkFn>(table[4])(intf), 1);
    // This drops the last reference and the object deletes itself, so intf is dangling from here
    // on.
    EXPECT_EQ(reinterpret_cast<ReleaseFn>(table[2])(intf), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfaceTest, QueryFindsListedInterfacesAndParentsWithOneCount)
{
    int destroyed = 0;
    IntfPtr<IDog> dog(new TDog(&destroyed));
    ASSERT_EQ(dog->_AddRef(), 2);
    ASSERT_EQ(dog->_Release(), 1);

    // The entry for IDog answers for its parent too. The result carries one reference of its own,
    // so the count becomes 2.
    IntfPtr<IAnimal> animal = dog.Query<IAnimal>();
    ASSERT_TRUE(animal);
    EXPECT_EQ(animal->Legs(), 4);
    EXPECT_EQ(static_cast<TDog*>(dog.Get())->count_, 2);

    IntfPtr<IInterface> unknown1 = dog.Query<IInterface>();
    IntfPtr<IInterface> unknown2 = animal.Query<IInterface>();
    EXPECT_EQ(unknown1, unknown2) << "IInterface is the object's one identity";

    EXPECT_FALSE(dog.Query<IOther>());
    // A non-null start value tells a miss that clears the output from one that leaves it alone.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(dog->QueryInterface(IOther::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dog->QueryInterface(IDog::IID, nullptr), E_POINTER);

    // The three queried references go first, which must leave the object alive until dog, the last
    // holder, lets go.
    animal.Reset();
    unknown1.Reset();
    unknown2.Reset();
    EXPECT_EQ(destroyed, 0);
    dog.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfaceTest, DerivedImplementsAddsInterfacesAndKeepsThoseOfItsBase)
{
    int destroyed = 0;
    IntfPtr<IOther> other(new TLoudDog(&destroyed));
    EXPECT_EQ(other->Other(), 9);
    IntfPtr<IDog> dog;
    ASSERT_TRUE(Supports(other, dog));
    EXPECT_EQ(dog->Bark(), 1);
    // Going from IOther to IDog and back shows that the lookup crosses between the two lists in
    // both directions.
    IntfPtr<IOther> back = dog.Query<IOther>();
    EXPECT_EQ(back, other);
    // The form without an output just asks. A reference left behind by it would keep destroyed at
    // 0 below.
    EXPECT_TRUE(Supports<IAnimal>(other));
    other.Reset();
    dog.Reset();
    back.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfaceTest, SupportsOnNullGivesFalseAndClearsOut)
{
    int destroyed = 0;
    // The output holds a live object first, so clearing it also has to release that object, which
    // takes destroyed to 1.
    IntfPtr<IDog> out(new TDog(&destroyed));
    EXPECT_FALSE(Supports(static_cast<IAnimal*>(nullptr), out));
    EXPECT_FALSE(out);
    EXPECT_EQ(destroyed, 1);
}

// --- IntfPtr ----------------------------------------------------------------------

TEST(IntfPtrTest, CopiesAddAndResetsRelease)
{
    int destroyed = 0;
    auto* raw = new TDog(&destroyed);
    {
        // Construction from a raw pointer adds a reference, unlike AdoptIntf and Attach.
        IntfPtr<IDog> a(raw);
        EXPECT_EQ(raw->count_, 1);
        IntfPtr<IDog> b = a;
        EXPECT_EQ(raw->count_, 2);
        IntfPtr<IAnimal> c = b; // converting copy
        EXPECT_EQ(raw->count_, 3);
        // A move hands over the reference of b, so the count stays at 3 and b is left empty.
        IntfPtr<IDog> d = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->count_, 3);
        a = a; // self-assignment keeps the reference
        EXPECT_EQ(raw->count_, 3);
        c = nullptr;
        EXPECT_EQ(raw->count_, 2);
        EXPECT_TRUE(a == d);
        EXPECT_TRUE(a == raw);
        EXPECT_FALSE(a == nullptr);
    }
    // With b moved from and c cleared, a and d held the last two references, and both ended with
    // the block.
    EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, AdoptAttachAndDetachDoNotCount)
{
    int destroyed = 0;
    auto* raw = new TDog(&destroyed);
    // Stands for a reference that the caller already owns. AdoptIntf takes it over, so the count
    // stays at 1 and does not rise to 2.
    raw->_AddRef();
    IntfPtr<IDog> a = AdoptIntf<IDog>(raw);
    EXPECT_EQ(raw->count_, 1);
    IDog* detached = a.Detach();
    EXPECT_FALSE(a);
    EXPECT_EQ(raw->count_, 1);
    IntfPtr<IDog> b;
    b.Attach(detached);
    EXPECT_EQ(raw->count_, 1);
    // The one reference has passed from a to detached to b, so a single Reset destroys the object.
    b.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, ReceiveReleasesTheOldReferenceFirst)
{
    int destroyed = 0;
    IntfPtr<IDog> a(new TDog(&destroyed));
    // Receive hands out the address of the inner pointer for a function to fill. Such a function
    // overwrites it without releasing, so the old object has to be let go beforehand.
    IDog** slot = a.Receive();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(*slot, nullptr);
}

TEST(IntfPtrTest, ResetClearsThePointerBeforeTheReleaseRuns)
{
    // A destructor that looks back at the holder must find it empty.
    struct TWatcher : TCounted
    {
        using TCounted::TCounted;
        // Runs inside holder.Reset() while the holder itself still exists, so it can record
        // whether the pointer was already cleared when the release came.
        ~TWatcher() override { *seen = holder && !*holder; }
        IntfPtr<IInterface>* holder = nullptr;
        bool* seen = nullptr;
    };
    int destroyed = 0;
    bool seen = false;
    auto* w = new TWatcher(&destroyed);
    IntfPtr<IInterface> holder(w);
    // The holder is built from w, so the link back can be set only afterwards. Both fields must be
    // set before Reset, because the destructor writes through seen.
    w->holder = &holder;
    w->seen = &seen;
    holder.Reset();
    EXPECT_TRUE(seen);
}

} // namespace
