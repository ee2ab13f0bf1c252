// Bringing an agent's terminal forward on a private X display (Xvfb with openbox), with real xterms.
#include <gtest/gtest.h>

#include "Foundation/ChildProcess.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"
#include "TerminalJumpTestSupport.hpp"

using namespace corvane;
using namespace corvane::test;

// Gives each test a private display and a real WindowSystem connected to it. A fatal failure in
// SetUp keeps the test body from running, so the tests can rely on xterm and the display being
// there.
class TerminalJumpDisplayTest : public IsolatedTest {
protected:
    void SetUp() override {
        if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
        if (!display.start()) FAIL() << display.why();
        // Programs started by the service inherit this, so their windows open on the private
        // display. It can only be set once the display has started.
        home.setEnv("DISPLAY", display.name());
        windows = std::shared_ptr<WindowSystem>(WindowSystem::forDisplay(display.name()));
        ASSERT_TRUE(windows->isAvailable());
    }

    // Starts an xterm running `sleep` and answers its window and the sleeping child.
    std::optional<std::pair<WindowSystem::WindowId, pid_t>> startXterm(ChildProcess& xterm, const std::string& title) {
        // The process goes into the caller's object, so it lives on after this function returns.
        // The title is only for telling the windows apart; the search goes by pid.
        xterm = ChildProcess::start("xterm", {"-T", title, "-e", "sleep", "60"},
                                    {.environment = {{"DISPLAY", display.name()}},
                                     .output = ChildOutput::discard,
                                     .errors = ChildOutput::discard});
        std::optional<std::pair<WindowSystem::WindowId, pid_t>> found;
        waitUntil(
            [&] {
                // The child and the window appear at different times, so both are looked for in
                // each round. Because of -e, the child of xterm is the sleep, which plays the
                // agent.
                auto children = readWholeFile("/proc/" + std::to_string(xterm.pid()) + "/task/" +
                                              std::to_string(xterm.pid()) + "/children");
                if (!children || children->empty()) return false;
                // A window need not state a pid, and one without it is skipped.
                for (const auto& window : windows->clientWindows())
                    if (window.pid && *window.pid == xterm.pid()) {
                        found = std::make_pair(window.id, static_cast<pid_t>(std::stol(*children)));
                        return true;
                    }
                return false;
            },
            std::chrono::seconds(30));
        // ADD_FAILURE does not end the test, so the caller has to check the result before using
        // it. The list shows 0 for windows without a pid.
        if (!found) {
            std::string listed;
            for (const auto& window : windows->clientWindows())
                listed += " " + window.instanceName + "/" + std::to_string(window.pid.value_or(0));
            ADD_FAILURE() << "xterm " << xterm.pid() << (xterm.running() ? " runs" : " is gone")
                          << (display.windowManagerRuns() ? "; openbox runs" : "; openbox is gone")
                          << "; managed windows:" << listed;
        }
        return found;
    }

    // Declared before the window system and so destroyed after it, which keeps the display up
    // until that is gone.
    PrivateDisplay display;
    std::shared_ptr<WindowSystem> windows;
};

TEST_F(TerminalJumpDisplayTest, TheAgentsXtermComesForward) {
    ChildProcess first, second;
    // The order of starting matters: the second xterm is the newest, which the search by name
    // alone depends on.
    auto one = startXterm(first, "first");
    auto two = startXterm(second, "second");
    ASSERT_TRUE(one && two);
    // The first window is put in front and waited for, so the second can only become active
    // through the jump. The window manager changes the active window in its own time, hence the
    // waits.
    ASSERT_TRUE(windows->activate(one->first));
    ASSERT_TRUE(waitUntil([&] { return windows->activeWindow() == one->first; }));

    TerminalJumpService service(with(windows));
    // The pid given is the sleep inside the second xterm, not the xterm itself, so the service has
    // to climb to the parent to find the window.
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"xterm", std::nullopt, std::nullopt, std::nullopt},
                                          JumpTarget{{}, {}, {}, {}, two->second})),
              std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return windows->activeWindow() == two->first; }));

    // By name alone: the newest xterm comes forward.
    ASSERT_TRUE(windows->activate(one->first));
    ASSERT_TRUE(waitUntil([&] { return windows->activeWindow() == one->first; }));
    // No agent is known here and both windows fit the name.
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"xterm", std::nullopt, std::nullopt, std::nullopt}, {})),
              std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return windows->activeWindow() == two->first; }));
}

TEST_F(TerminalJumpDisplayTest, ThePromptReachesTheAgentInANewXterm) {
    TemporaryFolder work;
    auto bin = work.path() / "bin";
    auto record = work.path() / "record";
    writeRecorder(bin, record);
    std::filesystem::create_directories(bin);
    // The path is looked up before PATH is replaced. SetUp has already failed if xterm is not
    // installed, so there is a value to dereference.
    std::filesystem::create_symlink(*process::findProgram("xterm"), bin / "x-terminal-emulator");
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");
    home.setEnv("CORVANE_WORKSPACE", (work.path() / "space").string());

    TerminalJumpService service(with(windows));
    EXPECT_EQ(service.openTerminalRunningClaudeNow(kTrickyPrompt), std::nullopt);
    // A real terminal has to open before the recorder runs, so this wait is given ten seconds.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(record); }, std::chrono::seconds(10)));
    auto recorded = readRecord(record);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->folder, (work.path() / "space" / "workspace").string());
    // The prompt has passed through a real xterm and still arrives as one argument.
    EXPECT_EQ(recorded->arguments, std::vector<std::string>{kTrickyPrompt});
    // The xterm started for it is on the display; close it with the display.
}
