// The desktop pointer in process on a private display: following the pointer never waits for a
// server that does not answer.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

// Xlib's macros would clash with Qt's headers, so it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

class DesktopPointerX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open({.windowManager = false}); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
    }

    // Puts the pointer at (x, y) from a connection of the test's own.
    static void warp(int x, int y) {
        Display* other = XOpenDisplay(display->name().c_str());
        ASSERT_NE(other, nullptr);
        XWarpPointer(other, None, DefaultRootWindow(other), 0, 0, 0, 0, x, y);
        XSync(other, False);
        XCloseDisplay(other);
    }

    // What a mouse does, through XTest from a connection of the test's own: relative motion, which
    // the server tells as raw motion (its absolute motion it does not), or the left button.
    static void nudge(int dx, int dy) {
        Display* other = XOpenDisplay(display->name().c_str());
        ASSERT_NE(other, nullptr);
        XTestFakeRelativeMotionEvent(other, dx, dy, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
    }
    static void leftButton(bool down) {
        Display* other = XOpenDisplay(display->name().c_str());
        ASSERT_NE(other, nullptr);
        XTestFakeButtonEvent(other, 1, down ? True : False, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
    }

    static PrivateDisplay* display;
};

PrivateDisplay* DesktopPointerX11Test::display = nullptr;

// Another client holds the server, which then answers nobody else: the pointer's reads wait for
// their answers without holding up the event loop, and go on once the server is free again.
TEST_F(DesktopPointerX11Test, FollowingThePointerKeepsTheEventLoopRunningWhileTheServerIsHeld) {
    const std::unique_ptr<DesktopPointer> pointer = DesktopPointer::x11();
    ASSERT_NE(pointer, nullptr);
    int moves = 0;
    QObject::connect(pointer.get(), &DesktopPointer::moved, [&] { ++moves; });
    pointer->setWantsMotion(true);
    warp(100, 100);
    ASSERT_TRUE(waitUntil([&] { return moves > 0; }, 10s)) << "a warp moves no raw motion: the reads see it";

    // The holder lets go when told, or after half a minute, so that an event loop that waits for the
    // server cannot hang the test.
    std::atomic<bool> held = false, heldToTheEnd = false;
    std::mutex letGoMutex;
    std::condition_variable letGoSaid;
    bool letGo = false;
    std::thread holder([&] {
        Display* other = XOpenDisplay(display->name().c_str());
        if (!other) return;
        XGrabServer(other);
        XSync(other, False);
        held = true;
        {
            std::unique_lock lock(letGoMutex);
            heldToTheEnd = !letGoSaid.wait_for(lock, 30s, [&] { return letGo; });
        }
        XUngrabServer(other);
        XCloseDisplay(other);
    });
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 10s));
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(10);
    // Long enough for the pointer to be read several times (every 50 ms) while the server is held.
    waitUntil([&] { return ticks >= 40 || heldToTheEnd; }, 60s);
    const bool ranWhileHeld = ticks >= 40 && !heldToTheEnd;
    {
        std::lock_guard lock(letGoMutex);
        letGo = true;
    }
    letGoSaid.notify_one();
    holder.join();
    EXPECT_TRUE(ranWhileHeld) << "the event loop stood still while the server was held";

    const int before = moves;
    warp(400, 300);
    EXPECT_TRUE(waitUntil([&] { return moves > before; }, 10s)) << "the reads go on once the server is free";
}

// The top-edge watch on a server that tells moves: after the first raw motion the pointer is no
// longer read on a clock, every later move still arrives, and a held button is read again (a
// drag source's grab may keep its release back) until it is let go.
TEST_F(DesktopPointerX11Test, StopsReadingThePointerOnceTheServerTellsItsMoves) {
    const std::unique_ptr<DesktopPointer> pointer = DesktopPointer::x11();
    ASSERT_NE(pointer, nullptr);
    int moves = 0;
    QObject::connect(pointer.get(), &DesktopPointer::moved, [&] { ++moves; });
    EXPECT_FALSE(pointer->readsPointer()) << "nobody asked for motion yet";
    pointer->setWantsMotion(true);
    EXPECT_TRUE(pointer->readsPointer()) << "no raw motion told yet: the pointer is read";

    warp(200, 200);
    nudge(5, 5);
    ASSERT_TRUE(waitUntil([&] { return moves > 0 && !pointer->readsPointer(); }, 10s))
        << "moves " << moves << ", still reading " << pointer->readsPointer();
    const int told = moves;
    nudge(-3, 4);
    EXPECT_TRUE(waitUntil([&] { return moves > told; }, 10s)) << "a later move is told by the server";
    EXPECT_FALSE(pointer->readsPointer());

    leftButton(true);
    EXPECT_TRUE(waitUntil([&] { return pointer->readsPointer(); }, 10s)) << "a held button is read";
    leftButton(false);
    EXPECT_TRUE(waitUntil([&] { return !pointer->readsPointer(); }, 10s)) << "the let-go button is not";

    pointer->setWantsMotion(false);
    EXPECT_FALSE(pointer->readsPointer());
}

}  // namespace
