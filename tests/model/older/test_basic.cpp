#include "model/older/basic.h"
#include "model/older/idbasiclist.h"

#include "platform/runtime/stringlist.h"
#include "tests/support/logcapture.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <map>

using model::BasicAddRef;
using model::BasicRelease;
using model::TOperation;
using model::TVKD2BasicComponent;
using model::TVKD2BasicManager;
using model::TVKD2IDBasic;
using model::TVKD2IDBasicList;

namespace {

// Counts its destructions, so that tests see exactly when an object is freed.
class Probe : public TVKD2IDBasic
{
public:
    explicit Probe(int id, int* freed) : freed_(freed) { SetID(id); }
    ~Probe() override { ++*freed_; }

private:
    int* freed_;
};

// A component that records the notifications it receives and tells when it is freed.
// Names are kept by address, so that a component being destroyed can still be named.
class Watcher : public TVKD2BasicComponent
{
public:
    Watcher(TVKD2BasicComponent* owner, QStringList* log, const QString& name) : TVKD2BasicComponent(owner), log_(log)
    {
        Names()[this] = name;
    }
    ~Watcher() override { *log_ << Names()[this] + QStringLiteral(" freed"); }
    void Notification(TVKD2BasicComponent* component, TOperation operation) override
    {
        if (operation == TOperation::opRemove)
            *log_ << Names()[this] + QStringLiteral(" told of ") + Names()[component];
        TVKD2BasicComponent::Notification(component, operation);
    }
    static std::map<const void*, QString>& Names()
    {
        static std::map<const void*, QString> names;
        return names;
    }

private:
    QStringList* log_;
};

} // namespace

TEST(VKD2Basic, CountsItsOwnReferences)
{
    int freed = 0;
    auto* obj = new Probe(1, &freed);
    EXPECT_EQ(obj->RefCount(), 0);
    BasicAddRef(obj);
    BasicAddRef(obj);
    EXPECT_EQ(obj->RefCount(), 2);
    EXPECT_EQ(BasicRelease(obj, true), obj);
    EXPECT_EQ(obj->RefCount(), 1);
    // Without AFree an object at 0 stays alive.
    EXPECT_EQ(BasicRelease(obj, false), obj);
    EXPECT_EQ(obj->RefCount(), 0);
    EXPECT_EQ(freed, 0);
    BasicAddRef(obj);
    EXPECT_EQ(BasicRelease(obj, true), nullptr);
    EXPECT_EQ(freed, 1);

    // Nil is no object.
    BasicAddRef(nullptr);
    EXPECT_EQ(BasicRelease(static_cast<TVKD2IDBasic*>(nullptr), true), nullptr);
}

// A pen or font shared by ID across many pages gains more holders than 16 bits count;
// the object must live until the last of them lets go.
TEST(VKD2Basic, SeventyThousandHoldersKeepTheObjectAlive)
{
    constexpr int kHolders = 70000;
    int freed = 0;
    auto* obj = new Probe(1, &freed);
    for (int i = 0; i < kHolders; ++i)
        BasicAddRef(obj);
    EXPECT_EQ(obj->RefCount(), kHolders);
    for (int i = 1; i < kHolders; ++i)
        ASSERT_EQ(BasicRelease(obj, true), obj) << "freed with " << kHolders - i << " holders left";
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(obj->RefCount(), 1);
    EXPECT_EQ(BasicRelease(obj, true), nullptr);
    EXPECT_EQ(freed, 1);
}

TEST(VKD2IDBasicList, HoldsOneReferencePerEntry)
{
    int freed = 0;
    auto* shared = new Probe(1, &freed);
    auto* single = new Probe(2, &freed);
    {
        TVKD2IDBasicList first;
        TVKD2IDBasicList second;
        EXPECT_EQ(first.Add(shared), 0);
        EXPECT_EQ(first.Add(single), 1);
        EXPECT_EQ(second.Add(shared), 0);
        EXPECT_EQ(shared->RefCount(), 2);
        EXPECT_EQ(single->RefCount(), 1);

        // Held by the other list, the object survives one removal.
        EXPECT_EQ(first.Remove(shared), 0);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(first.Count(), 1);
        EXPECT_EQ(first.IndexOf(single), 0);
        EXPECT_EQ(first.Remove(shared), -1);
        // The last holder frees it.
        EXPECT_EQ(second.Remove(shared), 0);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(second.ItemByID(1), nullptr);
    }
    // The list's destruction released the rest.
    EXPECT_EQ(freed, 2);
}

TEST(VKD2IDBasicList, FindsTheLastOfEqualIDs)
{
    int freed = 0;
    TVKD2IDBasicList list;
    auto* a = new Probe(5, &freed);
    auto* b = new Probe(5, &freed);
    auto* c = new Probe(10, &freed);
    list.Add(a);
    list.Add(c);
    list.Add(b);
    EXPECT_EQ(list.ItemByID(5), b);
    EXPECT_EQ(list.ItemByID(10), c);
    EXPECT_EQ(list.ItemByID(9), nullptr);
    list.Delete(2);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.ItemByID(5), a);

    // Replacing files the new item under its ID and releases the old one.
    auto* d = new Probe(7, &freed);
    list.SetItems(0, d);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(list.ItemByID(5), nullptr);
    EXPECT_EQ(list.ItemByID(7), d);
    EXPECT_EQ(list.GetItems(0), d);
    // An item is found under the ID it was filed with.
    d->SetID(8);
    EXPECT_EQ(list.ItemByID(7), d);
    EXPECT_THROW(list.GetItems(2), platform::EListError);

    list.Clear();
    EXPECT_EQ(freed, 4);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemByID(10), nullptr);
}

TEST(VKD2BasicComponent, OwnerFreesItsComponentsAndTellsReceivers)
{
    QStringList log;
    auto* owner = new Watcher(nullptr, &log, QStringLiteral("owner"));
    auto* first = new Watcher(owner, &log, QStringLiteral("first"));
    new Watcher(owner, &log, QStringLiteral("second"));
    Watcher outsider(nullptr, &log, QStringLiteral("outsider"));
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(first->Owner(), owner);
    owner->FreeNotification(&outsider);
    owner->FreeNotification(&outsider); // once only

    std::vector<QString> events;
    outsider.SetOnNotification([&](platform::TObject* sender, TVKD2BasicComponent*, TOperation op) {
        events.push_back(sender == &outsider && op == TOperation::opRemove ? QStringLiteral("remove")
                                                                           : QStringLiteral("other"));
    });

    delete owner;
    // The derived part goes first, as C++ destroys; the owner then tells the outsider
    // and frees its components, last first.
    EXPECT_EQ(log, QStringList({"owner freed", "outsider told of owner", "second freed", "first freed"}));
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("remove")});
    log.clear();
}

TEST(VKD2BasicComponent, ReceiversThatGoFirstAreForgotten)
{
    QStringList log;
    auto* sender = new Watcher(nullptr, &log, QStringLiteral("sender"));
    auto* receiver = new Watcher(nullptr, &log, QStringLiteral("receiver"));
    auto* removed = new Watcher(nullptr, &log, QStringLiteral("removed"));
    sender->FreeNotification(receiver);
    sender->FreeNotification(removed);
    sender->RemoveFreeNotification(removed);
    delete removed;
    delete receiver;
    // A component that goes is dropped from its owner's list; the owner is told.
    delete new Watcher(sender, &log, QStringLiteral("child"));
    EXPECT_EQ(sender->ComponentCount(), 0);
    log.clear();
    // Nobody is left to be told of the sender's end.
    delete sender;
    EXPECT_EQ(log, QStringList({"sender freed"}));
}

TEST(VKD2BasicComponent, AReceiverThatThrowsIsLoggedAndTheDestructorEnds)
{
    class Thrower : public TVKD2BasicComponent
    {
    public:
        using TVKD2BasicComponent::TVKD2BasicComponent;
        void Notification(TVKD2BasicComponent*, TOperation) override
        {
            throw platform::Exception(QStringLiteral("odbiorca zawiódł"));
        }
    };
    Thrower receiver(nullptr);
    auto* sender = new TVKD2BasicComponent(nullptr);
    sender->FreeNotification(&receiver);
    testsupport::LogCapture log;
    delete sender;
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_EQ(log.Categories().front(), QStringLiteral("fz.model"));
    EXPECT_TRUE(log.Lines().front().contains(QStringLiteral("odbiorca zawiódł"))) << log.Text().toStdString();
}

TEST(VKD2BasicManager, IssuesIDsAboveTheHighestInUse)
{
    class Design : public TVKD2BasicManager
    {
    public:
        int highest = 0;
        int asked = 0;

    protected:
        void UpdateMaxID() override
        {
            ++asked;
            RegisterID(highest);
        }
    };

    TVKD2BasicManager fresh;
    EXPECT_EQ(fresh.NewID(), 1);
    EXPECT_EQ(fresh.NewID(), 2);
    fresh.RegisterID(20);
    EXPECT_EQ(fresh.NewID(), 21);
    fresh.RegisterID(3);
    EXPECT_EQ(fresh.NewID(), 22);

    Design read;
    read.highest = 7; // pages with IDs 3 and 7
    EXPECT_EQ(read.NewID(), 8);
    EXPECT_EQ(read.NewID(), 9);
    EXPECT_EQ(read.asked, 1);

    fresh.AddErr(QStringLiteral("first"));
    fresh.AddErr(QStringLiteral("second"));
    EXPECT_EQ(fresh.ErrorsList().Text(), QStringLiteral("first\r\nsecond\r\n"));
}
