/*
 * Exercises the two-way map between window objects and native handles. A window has at most one
 * handle and a handle at most one window; the newest registration wins on both sides, and
 * destroying the object removes its entry. The map outlives each test and RegisteredWindowCount()
 * counts everything in it, so the exact counts hold only because earlier windows have already died
 * or been unregistered.
 */
#include "platform/os/windowhandles.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// A window as RegisterNativeWindow sees it: an object with a native id.
class FakeNativeWindow : public QObject
{
public:
    explicit FakeNativeWindow(quintptr id) : id_(id) { }
    // RegisterNativeWindow can reach this non-virtual method only through the pointer's static
    // type, so no real widget or window class is needed.
    quintptr winId() const { return id_; }

private:
    quintptr id_;
};

TEST(WindowHandles, RegisteredWindowsAreFoundBothWays)
{
    QObject main, dialog;
    EXPECT_TRUE(RegisterWindowHandle(&main, 0x4a00001));
    EXPECT_TRUE(RegisterWindowHandle(&dialog, 0x4a00002));
    EXPECT_EQ(WindowFromHandle(0x4a00001), &main);
    EXPECT_EQ(WindowFromHandle(0x4a00002), &dialog);
    EXPECT_EQ(HandleOfWindow(&main), 0x4a00001);
    EXPECT_EQ(HandleOfWindow(&dialog), 0x4a00002);
    EXPECT_EQ(RegisteredWindowCount(), 2);
    // Registering again under the same handle changes nothing.
    EXPECT_TRUE(RegisterWindowHandle(&main, 0x4a00001));
    EXPECT_EQ(RegisteredWindowCount(), 2);
}

TEST(WindowHandles, UnknownHandlesAndHandleZeroFindNothing)
{
    QObject window;
    EXPECT_EQ(WindowFromHandle(0), nullptr);
    EXPECT_EQ(WindowFromHandle(0x1234), nullptr);
    EXPECT_EQ(HandleOfWindow(&window), 0);
    EXPECT_EQ(HandleOfWindow(nullptr), 0);
    // Handle 0 names no window and a null window has no handle: both are refused.
    EXPECT_FALSE(RegisterWindowHandle(&window, 0));
    EXPECT_FALSE(RegisterWindowHandle(nullptr, 0x1234));
    EXPECT_EQ(WindowFromHandle(0x1234), nullptr);
    // The refused registrations left no half-made entry behind.
    EXPECT_EQ(RegisteredWindowCount(), 0);
    UnregisterWindowHandle(&window); // nothing registered: nothing happens
    UnregisterWindowHandle(nullptr);
}

TEST(WindowHandles, ADestroyedWindowLeavesTheMap)
{
    // Held by pointer so that the window can be destroyed in the middle of the test while the map
    // is still in use.
    auto window = std::make_unique<QObject>();
    QObject other;
    ASSERT_TRUE(RegisterWindowHandle(window.get(), 77));
    ASSERT_TRUE(RegisterWindowHandle(&other, 78));
    window.reset();
    EXPECT_EQ(WindowFromHandle(77), nullptr);
    EXPECT_EQ(WindowFromHandle(78), &other);
    EXPECT_EQ(RegisteredWindowCount(), 1);

    // A window destroyed by its parent goes too.
    auto parent = std::make_unique<QObject>();
    // Owned by its parent, so it must not be deleted here; resetting the parent destroys it.
    auto* child = new QObject(parent.get());
    ASSERT_TRUE(RegisterWindowHandle(child, 79));
    parent.reset();
    EXPECT_EQ(WindowFromHandle(79), nullptr);
    EXPECT_EQ(RegisteredWindowCount(), 1);
}

TEST(WindowHandles, AHandleTheSystemReusesGoesToTheNewWindow)
{
    auto old = std::make_unique<QObject>();
    QObject newer;
    ASSERT_TRUE(RegisterWindowHandle(old.get(), 500));
    // The first window is still alive but loses its entry, so from here on it has no handle.
    ASSERT_TRUE(RegisterWindowHandle(&newer, 500));
    EXPECT_EQ(WindowFromHandle(500), &newer);
    EXPECT_EQ(HandleOfWindow(old.get()), 0);
    // The old window's end no longer touches the handle.
    old.reset();
    // Removing by handle alone, without regard to the present owner, would have dropped the new
    // window here.
    EXPECT_EQ(WindowFromHandle(500), &newer);
    EXPECT_EQ(RegisteredWindowCount(), 1);
}

TEST(WindowHandles, AWindowWithANewNativeIdKeepsOnlyTheNewHandle)
{
    auto window = std::make_unique<QObject>();
    ASSERT_TRUE(RegisterWindowHandle(window.get(), 600));
    // Handle 600 has to go at this point; otherwise it would still lead to the window after its
    // destruction below.
    ASSERT_TRUE(RegisterWindowHandle(window.get(), 601));
    EXPECT_EQ(WindowFromHandle(600), nullptr);
    EXPECT_EQ(WindowFromHandle(601), window.get());
    EXPECT_EQ(HandleOfWindow(window.get()), 601);
    window.reset();
    EXPECT_EQ(WindowFromHandle(601), nullptr);
    EXPECT_EQ(RegisteredWindowCount(), 0);
}

TEST(WindowHandles, UnregisteredWindowsAreForgotten)
{
    QObject window;
    ASSERT_TRUE(RegisterWindowHandle(&window, 700));
    // The object stays alive, so this shows that an entry can be removed without the window's end.
    UnregisterWindowHandle(&window);
    EXPECT_EQ(WindowFromHandle(700), nullptr);
    EXPECT_EQ(HandleOfWindow(&window), 0);
    EXPECT_EQ(RegisteredWindowCount(), 0);
}

TEST(WindowHandles, NativeWindowsRegisterUnderTheirOwnId)
{
    FakeNativeWindow window(0x5c00007);
    EXPECT_EQ(RegisterNativeWindow(&window), 0x5c00007);
    EXPECT_EQ(WindowFromHandle(0x5c00007), &window);
    // The cast gives the null pointer a type that has winId(). Null must be caught before that
    // method is called, and the answer is 0.
    EXPECT_EQ(RegisterNativeWindow(static_cast<FakeNativeWindow*>(nullptr)), 0);
    FakeNativeWindow noId(0);
    // An id of 0 counts as no handle, so nothing is registered and 0 comes back.
    EXPECT_EQ(RegisterNativeWindow(&noId), 0);
    EXPECT_EQ(HandleOfWindow(&noId), 0);
}

} // namespace
