// The island in process on the display fixture, with the real window layer: the keyboard the
// panel takes for an answer goes back to the window that had it once the last request is settled.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Island/IslandMovesFixture.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Terminals/TestTerminal.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Each test runs once for each window mode named at the end of the file. The display is shared by
// the suite, while the home folder, window layer, model and island are made anew for each test.
class IslandKeyboardX11Test : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(DisplayEnvironment::islandDesktop()); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        // A display that did not start, or a missing xterm, fails the test with its reason. After
        // a fatal failure in SetUp, gtest does not run the test body.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
        // The environment comes first, so that whatever the logs, the layer and the model read
        // from it as they are made below is this test's mode and its temporary folders.
        home.setEnv(PanelWindowLayer::modeVariable, GetParam());
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        home.setEnv("CORVANE_DEBUG", "");
        ownerLogs.open();
        windows = WindowSystem::forDisplay(display->name());
        // The layer is built on the window system, so `windows` has to exist first. It is also
        // declared first and so is destroyed after the layer.
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        test::startAgentModel(defaults.get(), bridge, model);
    }
    void TearDown() override {
        // The island points into the model and its usage alerts, so it goes before the model is
        // stopped.
        island.reset();
        test::stopAgentModel(bridge, model);
        // Runs what the teardown left in Qt's queue while the window system and the layer still
        // exist.
        QCoreApplication::processEvents();
    }

    // Passes no clock, panel timers or screens of its own: these tests run in real time on a real
    // display, and therefore wait for conditions with a limit where the faked tests would advance
    // a clock.
    void makeIsland() {
        IslandController::Services services;
        services.environment.model = model.get();
        services.environment.usageAlerts = &model->usageAlerts();
        services.defaults = defaults.get();
        services.layer = layer.get();
        services.trace = &hoverTrace;
        island = std::make_unique<IslandController>(std::move(services));
    }

    // Plays an agent that asks before running a command: it sends a PreToolUse hook that wants a
    // directive, and the answer arrives in the future once the request is decided. The sending
    // waits on a thread of its own, so the test's thread stays free to run the island.
    std::future<std::optional<HookDirective>> holdBash(const std::string& id) {
        nlohmann::json body{{"session_id", id},
                            {"hook_event_name", "PreToolUse"},
                            {"tool_name", "Bash"},
                            {"tool_input", {{"command", "make deploy"}}}};
        HookPayload call;
        call.source = "claude-code";
        call.eventName = "PreToolUse";
        call.wantsDirective = true;
        call.payload = body.dump();
        call.receivedAt = Date::now();
        const std::string path = SocketPath::defaultPath();
        // Path and call are captured by value because the thread outlives this function. The
        // future of std::async waits in its destructor until the thread has ended, so a test that
        // leaves the request open is held up at its end.
        return std::async(std::launch::async, [path, call] {
            return UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(call)}, true, 20);
        });
    }
    // Counts lines that hold the fragment, not its occurrences. A trace that has not been written
    // yet counts as zero, so a test may ask before the first line exists.
    std::size_t traceCount(std::string_view fragment) const {
        if (!std::filesystem::exists(HoverTrace::file())) return 0;
        std::istringstream lines(readFile(HoverTrace::file()));
        std::string line;
        std::size_t count = 0;
        while (std::getline(lines, line))
            if (line.find(fragment) != std::string::npos) ++count;
        return count;
    }

    static inline PrivateDisplay* display = nullptr;
    TemporaryHome home;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    OwnerLogs ownerLogs;
    // Takes ownerLogs in its initialiser, so it must stay declared after it.
    HoverTrace hoverTrace{ownerLogs, nullptr};
    std::unique_ptr<DefaultsStore> defaults;
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<IslandController> island;
};

TEST_P(IslandKeyboardX11Test, SettlingTheLastRequestGivesTheKeyboardBackToTheTerminal) {
    ChildProcess xterm;
    // The terminal is made the active window before the island exists: it is the window the
    // keyboard has to return to.
    const auto terminal = startActiveTerminal(xterm, {display->name(), "typing", "100x30+300+300"}, *windows, *layer);
    ASSERT_TRUE(terminal);

    makeIsland();
    // Nothing holds the keyboard yet: a close writes no release.
    island->collapseExplicitly();
    QCoreApplication::processEvents();
    EXPECT_EQ(traceCount("releaseKeyboard"), 0u);

    auto held = holdBash("kb-1");
    ASSERT_TRUE(waitUntil([&] { return island->applied() == IslandPresentation::expanded; }, 10s));
    // The opening move is waited out first, so the keyboard is asked for a panel that stands
    // still.
    ASSERT_TRUE(waitUntil([&] { return !island->movesPending(); }, 5s));
    island->takeKeyboardForAnswer();
    PanelWindow* panel = island->panel()->window();
    ASSERT_NE(panel, nullptr);
    // The active window is read from the window layer and not from the panel, so the check shows
    // what the display did and not just what the panel asked for.
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == WindowSystem::WindowId(panel->winId()); }, 10s))
        << "the panel never took the keyboard";
    ASSERT_TRUE(island->gateHoldsKeyboard());

    const auto& sessions = model->state().sessions;
    // This is the only request held, so deciding it settles the last one and leaves the island no
    // answer to keep the keyboard for.
    model->resolve(sessions.at("kb-1"), PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return !island->gateHoldsKeyboard(); }, 10s));
    // The release is asked for at once, not by a timer: the X server's hand-over follows. How soon
    // the terminal has the keyboard on a loaded machine is the X server's pace, not this test's.
    EXPECT_EQ(traceCount("releaseKeyboard via sink"), 1u);
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }, 2s));
    // The refusal lifts after 50 ms without the panel taking the keyboard back: once it lifted,
    // what the panel asked of the display then has reached the server and the window manager.
    EXPECT_TRUE(waitUntil([&] { return !panel->refusesKeyStatus(); }, 2s));
    // The order of these three matters. Handling Qt's posted events may send requests to the
    // display, the sync has the server work through them, and then the window manager is given
    // time to act on the result. An active window that is still the terminal proves something only
    // after all three.
    ASSERT_TRUE(handlePostedEvents());
    ASSERT_TRUE(syncApplicationDisplay());
    ASSERT_TRUE(display->windowManagerCaughtUp());
    EXPECT_FALSE(panel->refusesKeyStatus());
    EXPECT_EQ(layer->activeWindow(), terminal);
    EXPECT_EQ(traceCount("BOUNCED"), 0u);
    // The decision lets the sender finish, so its thread has ended before the fixture is taken
    // down.
    held.wait();
}

// A click, or the tray's "Show / Hide Panel", opens the island with the keyboard; Escape closes it
// and the terminal has the keyboard again.
TEST_P(IslandKeyboardX11Test, AnIslandOpenedOnPurposeTakesTheKeyboardAndEscapeGivesItBack) {
    ChildProcess xterm;
    const auto terminal = startActiveTerminal(xterm, {display->name(), "clicking", "100x30+300+300"}, *windows, *layer);
    ASSERT_TRUE(terminal);

    makeIsland();
    // Both ways run on the same island, so the second round also shows that Escape left nothing
    // behind that would stop the island from taking the keyboard again.
    const struct {
        const char* how;
        std::function<void()> open;
    } ways[] = {
        {"a click", [&] { island->compactTapped(); }},
        {"the tray's menu", [&] { island->togglePanel(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.open();
        ASSERT_TRUE(waitUntil([&] { return island->applied() == IslandPresentation::expanded; }, 10s));
        PanelWindow* panel = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The window is fetched on every look because it may not exist yet on the first
                // ones.
                panel = island->panel()->window();
                return panel && layer->activeWindow() == WindowSystem::WindowId(panel->winId());
            },
            10s))
            << "the opened island never took the keyboard";

        // A real key press sent through the display, which goes to whichever window has the
        // keyboard. It closes the island only because the panel was seen to have it just above.
        display->run("xdotool", {"key", "Escape"});
        EXPECT_TRUE(waitUntil([&] { return island->applied() != IslandPresentation::expanded; }, 10s));
        EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }, 10s))
            << "the terminal did not get the keyboard back";
        // The closing move must be over before the next round opens the island, or that round
        // would start in the middle of it.
        ASSERT_TRUE(waitUntil([&] { return !island->movesPending(); }, 10s));
    }
}

// SetUp writes the value into the window layer's mode variable, so both tests run in either mode.
INSTANTIATE_TEST_SUITE_P(Modes, IslandKeyboardX11Test, ::testing::Values("managed", "override"));

}  // namespace
