/*
 * Tests a registry with one slot per key type, reached through free function templates. A slot
 * holds a pointer when the key is an interface, or a value of the key's ServiceType when it names
 * one. One slot is followed through install, replacement and both kinds of reset, then the scoped
 * installer, the locked getter and the aborts off the main thread are exercised. Slots outlive a
 * test, so each test must leave the ones it used empty.
 */
#include "platform/runtime/services.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual QString Greet() = 0;
};

class TGreeter final : public IGreeter
{
public:
    explicit TGreeter(QString text) : text_(std::move(text)) { }
    QString Greet() override { return text_; }

private:
    QString text_;
};

// Two services of one value type stay apart because their keys differ.
struct FirstSink
{
    using ServiceType = std::function<int()>;
};
struct SecondSink
{
    using ServiceType = std::function<int()>;
};

TEST(Services, InstallReturnsWhatItReplacesAndResetEmptiesTheSlot)
{
    // The slot holds the bare address of these locals, so it has to be emptied before the test
    // returns.
    TGreeter first(QStringLiteral("pierwszy")), second(QStringLiteral("drugi"));
    EXPECT_EQ(platform::Service<IGreeter>(), nullptr);
    EXPECT_EQ(platform::InstallService<IGreeter>(&first), nullptr);
    EXPECT_EQ(platform::Service<IGreeter>()->Greet(), QStringLiteral("pierwszy"));
    EXPECT_EQ(platform::InstallService<IGreeter>(&second), &first);
    EXPECT_EQ(platform::ServiceFromAnyThread<IGreeter>(), &second);

    platform::ResetServiceIf<IGreeter>(&first); // not installed any more: stays
    EXPECT_EQ(platform::Service<IGreeter>(), &second);
    platform::ResetServiceIf<IGreeter>(&second);
    EXPECT_EQ(platform::Service<IGreeter>(), nullptr);

    platform::InstallService<IGreeter>(&first);
    platform::ResetService<IGreeter>();
    EXPECT_EQ(platform::Service<IGreeter>(), nullptr);
}

TEST(Services, KeysNameSlotsOfTheirOwnValueType)
{
    platform::InstallService<FirstSink>([] { return 1; });
    // Checked while FirstSink is filled: an empty std::function converts to false, so a slot
    // shared by value type would show here.
    EXPECT_FALSE(platform::Service<SecondSink>());
    platform::InstallService<SecondSink>([] { return 2; });
    EXPECT_EQ(platform::Service<FirstSink>()(), 1);
    EXPECT_EQ(platform::Service<SecondSink>()(), 2);
    platform::ResetService<FirstSink>();
    platform::ResetService<SecondSink>();
    EXPECT_FALSE(platform::Service<FirstSink>());
}

TEST(Services, ScopedServicePutsThePreviousOneBackEvenWhenNested)
{
    TGreeter outer(QStringLiteral("zewnętrzny")), inner(QStringLiteral("wewnętrzny"));
    {
        platform::ScopedService<IGreeter> a(&outer);
        {
            // Destruction runs inside out: b puts &outer back, then a puts back the null it found.
            platform::ScopedService<IGreeter> b(&inner);
            EXPECT_EQ(platform::Service<IGreeter>(), &inner);
        }
        EXPECT_EQ(platform::Service<IGreeter>(), &outer);
    }
    EXPECT_EQ(platform::Service<IGreeter>(), nullptr);
}

TEST(Services, WorkerThreadsReadThroughTheLockedGetter)
{
    platform::ScopedService<FirstSink> sink([] { return 7; });
    int seen = 0;
    std::thread worker([&] { seen = platform::ServiceFromAnyThread<FirstSink>()(); });
    // The join orders the worker's write to seen before the read below.
    worker.join();
    EXPECT_EQ(seen, 7);
}

TEST(ServicesDeathTest, InstallingOrReadingOffTheMainThreadAbortsTheTest)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TGreeter greeter(QStringLiteral("x"));
    // The statement runs in the child, so the parent's slot stays empty. The pattern is matched
    // against the child's error output.
    EXPECT_DEATH(
        {
            std::thread worker([&] { platform::InstallService<IGreeter>(&greeter); });
            worker.join();
        },
        "InstallService.*IGreeter.*called outside the main thread");
    EXPECT_DEATH(
        {
            std::thread worker([] { platform::Service<IGreeter>(); });
            worker.join();
        },
        "Service.*IGreeter.*called outside the main thread");
}

} // namespace
