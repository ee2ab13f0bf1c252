/*
 * Checks when FullScreenFront takes the front window for one that plays video, using a faked
 * desktop and hand-made lists of locks. Each lister returns an optional list, where no value means
 * that nobody answered and an empty list means that no locks are held. together() joins two such
 * listers, and playsVideo() weighs the result against the front window's id, process and
 * application. The last test asks the real session manager lister with a bus address that leads
 * nowhere.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "CorvaneApp/Pointer/FullScreenFront.hpp"

using namespace corvane;

namespace {

// Only the front window matters here.
class FrontOnly final : public DesktopPointer {
public:
    QPoint position() const override { return {}; }
    bool leftButtonDown() const override { return false; }
    long long dragChangeCount() const override { return 0; }
    std::vector<std::string> dragTypes() override { return {}; }
    std::string dragUriList() override { return {}; }
    std::optional<Window> frontWindow() override { return front; }
    std::vector<Window> windowList() override { return {}; }

    // Set by the test before it asks playsVideo(). FullScreenFront is given a pointer to this
    // desktop, so the tests declare the desktop first and it outlives the object.
    std::optional<Window> front;
};

using Inhibitors = std::optional<std::vector<FullScreenFront::Inhibitor>>;

// Builds a lock that can match by application id or window but sets no process id. A window of 0
// stands for a lock that names none.
FullScreenFront::Inhibitor sessionLock(std::string what, std::string appId, unsigned long window = 0) {
    FullScreenFront::Inhibitor lock;
    lock.what = std::move(what);
    lock.appId = std::move(appId);
    // Copied from the field, because the parameter has already been moved from.
    lock.who = lock.appId;
    lock.window = window;
    return lock;
}

// The counterpart for logind: the process id is what ties this lock to an application, as no
// application id or window is given.
FullScreenFront::Inhibitor processLock(std::string what, pid_t pid) { return {std::move(what), "player", pid}; }

// The front window is this test program's own, so its executable's name is known.
const std::string kExecutable = "PointerTests";

TEST(FullScreenFront, TheSessionManagersLocksCountOnlyForTheFrontApplication) {
    FrontOnly desktop;
    // The window id 7 is what the rows below refer to: a lock on window 7 matches, one on window 8
    // does not.
    desktop.front = DesktopPointer::Window{7, ::getpid(), QRect(0, 0, 1920, 1080), true, "org.example.Player"};
    struct Case {
        const char* why;
        Inhibitors logind, session;
        bool video;
    };
    // A bare {} is a lister that does not answer, while {{...}} is a list with one lock. The
    // "suspend:logout" row matches by both application id and window 7 and still expects false,
    // since "idle" is not among its colon-separated words. The executable row holds only while the
    // test binary is called PointerTests.
    const Case cases[] = {
        {"an idle lock under the front window's application id",
         {},
         {{sessionLock("idle", "org.example.Player")}},
         true},
        {"the id as a desktop file name, in another case",
         {},
         {{sessionLock("suspend:idle", "ORG.example.player.desktop")}},
         true},
        {"the id is the executable's name", {}, {{sessionLock("idle", kExecutable)}}, true},
        {"the lock names the front window", {}, {{sessionLock("idle", "something-else", 7)}}, true},
        {"another application's idle lock", {}, {{sessionLock("idle", "org.example.Other", 8)}}, false},
        {"a lock that names nothing", {}, {{sessionLock("idle", "")}}, false},
        {"the front application keeps the machine up, not the display",
         {},
         {{sessionLock("suspend:logout", "org.example.Player", 7)}},
         false},
        {"no session manager, logind's idle lock of the front process",
         {{processLock("idle:sleep", ::getpid())}},
         {},
         true},
        {"logind's lock of another process, the session manager's of another application",
         {{processLock("idle", 1)}},
         {{sessionLock("idle", "org.example.Other")}},
         false},
        {"neither answers", {}, {}, false},
    };
    for (const Case& c : cases) {
        // The listers capture the row by reference, which is sound because the object ends with
        // the same loop turn.
        FullScreenFront front(&desktop,
                              FullScreenFront::together([&c] { return c.logind; }, [&c] { return c.session; }),
                              [](pid_t) { return std::optional<pid_t>(); });
        // The front process here is this test program, which stands for another application.
        front.setOwnProcess(0);
        EXPECT_EQ(front.playsVideo(), c.video) << c.why;
    }
}

TEST(FullScreenFront, OwnIdleLocksNeverCount) {
    FrontOnly desktop;
    desktop.front = DesktopPointer::Window{7, ::getpid(), QRect(0, 0, 1920, 1080), true, "org.example.Player"};
    FullScreenFront front(
        &desktop, [] { return Inhibitors({processLock("idle", ::getpid())}); },
        [](pid_t) { return std::optional<pid_t>(); });
    // Without a call to setOwnProcess() the running process counts as the object's own, so its
    // lock is ignored although the front window has the same process id.
    EXPECT_FALSE(front.playsVideo());
    // Only the own process changes between the two questions, so the second answer must be worked
    // out anew and not remembered from the first.
    front.setOwnProcess(0);
    EXPECT_TRUE(front.playsVideo());
}

TEST(FullScreenFront, TwoListsTogetherAreNoneOnlyWhenNeitherAnswers) {
    const auto none = [] { return Inhibitors(); };
    const auto one = [] { return Inhibitors({processLock("idle", 5)}); };
    const auto empty = [] { return Inhibitors(std::vector<FullScreenFront::Inhibitor>{}); };
    // This tests whether the optional holds a value, not whether the list has entries.
    EXPECT_FALSE(FullScreenFront::together(none, none)());
    EXPECT_EQ(FullScreenFront::together(none, one)()->size(), 1u);
    EXPECT_EQ(FullScreenFront::together(one, none)()->size(), 1u);
    // The lists are appended without removing duplicates: the same lock from both sides counts
    // twice.
    EXPECT_EQ(FullScreenFront::together(one, one)()->size(), 2u);
    // One empty answer is enough for the result to be a list.
    EXPECT_TRUE(FullScreenFront::together(empty, none)()->empty());
    // A null lister is allowed and counts as one that does not answer.
    EXPECT_EQ(FullScreenFront::together(nullptr, one)()->size(), 1u);
}

TEST(FullScreenFront, WithoutASessionBusTheSessionManagerListsNothing) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-session-bus", 1);
    // The first call makes the lister and the second runs it. No connection must give no value,
    // not an empty list, so that together() can tell the two apart.
    EXPECT_FALSE(FullScreenFront::sessionManager()());
}

}  // namespace
