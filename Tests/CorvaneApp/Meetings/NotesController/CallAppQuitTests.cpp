// The call application's quit, seen as the end of the last of its processes.
#include <csignal>

#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using Phase = MeetingNotesFlow::Phase;

TEST(CallAppQuitWatch, TheLastProcessEndingIsTheQuitToldOnce) {
    ensureApplication();
    auto first = ChildProcess::start("sleep", {"60"});
    auto second = ChildProcess::start("sleep", {"60"});
    CallAppQuitWatch watch;
    std::vector<std::string> quits;
    watch.onQuit = [&](const std::string& appId) { quits.push_back(appId); };
    // A process already gone is left out.
    ASSERT_TRUE(watch.watch("us.zoom.xos", {first.pid(), second.pid(), 999999999}));
    EXPECT_EQ(watch.watching(), 2u);
    first.signal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return watch.watching() == 1; }));
    EXPECT_TRUE(quits.empty());
    second.signal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !quits.empty(); }));
    // Nothing is left to tell a second quit, and what the loop still held has run.
    EXPECT_EQ(watch.watching(), 0u);
    ASSERT_TRUE(handlePostedEvents());
    ASSERT_TRUE(handleGlibCallbacks());
    EXPECT_EQ(quits, std::vector<std::string>{"us.zoom.xos"});
}

TEST(CallAppQuitWatch, NothingToWatchAndAStoppedWatchTellNothing) {
    ensureApplication();
    CallAppQuitWatch watch;
    int quits = 0;
    watch.onQuit = [&](const std::string&) { ++quits; };
    EXPECT_FALSE(watch.watch("us.zoom.xos", {}));
    auto child = ChildProcess::start("sleep", {"60"});
    ASSERT_TRUE(watch.watch("us.zoom.xos", {child.pid()}));
    // A second watch of the same process, left running, tells when the end has reached the loop.
    CallAppQuitWatch running;
    int runningQuits = 0;
    running.onQuit = [&](const std::string&) { ++runningQuits; };
    ASSERT_TRUE(running.watch("us.zoom.xos", {child.pid()}));
    watch.stop();
    EXPECT_EQ(watch.watching(), 0u);
    child.signal(SIGKILL);
    child.wait(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return runningQuits == 1; }));
    ASSERT_TRUE(handlePostedEvents());
    ASSERT_TRUE(handleGlibCallbacks());
    EXPECT_EQ(quits, 0);
}

class NotesQuitTest : public NotesControllerTest {};

TEST_F(NotesQuitTest, TheCallApplicationKilledDuringNotesByHandIsLoggedOnce) {
    auto player = ChildProcess::start("sleep", {"60"});
    auto notes = make();
    std::vector<HandNotesSource::Player> playing{{"org.videolan.vlc", "VLC"}};
    notes->links.playingApps = [&] { return playing; };
    notes->links.processesOf = [&](const std::string& appId) {
        return appId == "org.videolan.vlc" ? std::vector<pid_t>{player.pid()} : std::vector<pid_t>{};
    };
    notes->pressHandButton();
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    player.signal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return logged(CallNotesEvent::appQuit, "org.videolan.vlc"); }));
    EXPECT_EQ(count(CallNotesEvent::appQuit, "org.videolan.vlc"), 1u);
    // Notes by hand end with their application.
    EXPECT_TRUE(notes->flow().phase().is<Phase::Writing>());
}

}  // namespace
}  // namespace corvane::test
