/*
 * Holds CachedCast to the results of dynamic_cast over a small class tree with several bases and a
 * virtual one. Every cast is repeated so that the remembered answer is tested as well as the
 * first. The other tests check that this answer fits each object's own address and no longer holds
 * once the object's derived part is gone.
 */
#include "model/newer/cachedcast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using model::CachedCast;

namespace {

// A small tree with the shapes the model has: an interface reached through two
// paths, several interfaces per class, a virtual base.
struct IBase
{
    virtual ~IBase() = default;
};
struct IMark : IBase
{ };
struct IOther : IBase
{ };
struct Object : IBase
{
    int tag = 1;
};
struct Marked : Object, IMark
{
    int mark = 2;
};
struct Twice : Marked, IOther
{ };
// The virtual base has no fixed offset from Shared, so the way from Object to Diamond depends on
// the complete object.
struct Shared : virtual Object
{ };
struct Diamond : Shared, IOther
{ };

// Reports from its destructor whether it is still seen as the derived class.
struct Checked : IBase
{
    ~Checked() override;
    bool* seenAsDerived = nullptr;
};
struct CheckedDerived : Checked
{ };
// Defined after CheckedDerived because the cast needs that class complete.
Checked::~Checked()
{
    if (seenAsDerived)
        *seenAsDerived = CachedCast<CheckedDerived>(static_cast<IBase*>(this)) != nullptr;
}

template <class T, class S>
void ExpectSameAsDynamicCast(S* p)
{
    // Twice each, so that the second answer comes from the cache.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(CachedCast<T>(p), dynamic_cast<T*>(p)) << "round " << round;
}

TEST(CachedCast, AnswersAsDynamicCastForEveryPartOfEveryClass)
{
    Object object;
    Marked marked;
    Twice twice;
    Diamond diamond;
    // Twice contains three IBase parts, so a direct conversion would be ambiguous; each
    // static_cast picks the part to start from.
    std::vector<IBase*> parts = {&object,
                                 static_cast<IMark*>(&marked),
                                 static_cast<Object*>(&marked),
                                 static_cast<IOther*>(&twice),
                                 static_cast<IMark*>(&twice),
                                 static_cast<Object*>(&twice),
                                 static_cast<IOther*>(&diamond),
                                 static_cast<Object*>(&diamond)};
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameAsDynamicCast<Object>(parts[i]);
        ExpectSameAsDynamicCast<Marked>(parts[i]);
        ExpectSameAsDynamicCast<IMark>(parts[i]);
        ExpectSameAsDynamicCast<IOther>(parts[i]);
        ExpectSameAsDynamicCast<Twice>(parts[i]);
        ExpectSameAsDynamicCast<Diamond>(parts[i]);
        ExpectSameAsDynamicCast<const Object>(static_cast<const IBase*>(parts[i]));
    }
    EXPECT_EQ(CachedCast<Marked>(static_cast<IBase*>(nullptr)), nullptr);
    EXPECT_EQ(CachedCast<Marked>(static_cast<IMark*>(&twice))->mark, 2);
}

TEST(CachedCast, ManyObjectsOfOneClassGetTheirOwnAddress)
{
    // A cache that kept an address instead of an offset would return the first object for the
    // other 49.
    std::vector<std::unique_ptr<Twice>> objects(50);
    for (auto& o : objects)
        o = std::make_unique<Twice>();
    for (auto& o : objects) {
        IOther* other = o.get();
        EXPECT_EQ(CachedCast<Marked>(other), static_cast<Marked*>(o.get()));
        EXPECT_EQ(CachedCast<Diamond>(other), nullptr);
    }
}

TEST(CachedCast, AnObjectBeingDestroyedIsOnlyTheClassBeingDestroyed)
{
    bool seen = false;
    {
        CheckedDerived live;
        // Stores a successful answer for the whole object, which the cast in the base destructor
        // must not receive.
        ASSERT_TRUE(CachedCast<CheckedDerived>(static_cast<IBase*>(&live))); // cached now
        live.seenAsDerived = &seen;
    }
    EXPECT_FALSE(seen);
}

} // namespace
