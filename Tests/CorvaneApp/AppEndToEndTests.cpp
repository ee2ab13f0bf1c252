// The real Corvane binary with a temporary home, and the real corvane-hook sending payloads
// through the real socket, as an agent would.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "Foundation/Locations.hpp"
#include "Support/HookRunner.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

class AppEndToEndTest : public IsolatedTest {
protected:
    void SetUp() override {
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        fs::create_directories(home.root() / "run");
        fs::permissions(home.root() / "run", fs::perms::owner_all);
        project = home.root() / "work" / "shop";
        fs::create_directories(project);
    }

    ChildProcess launch(const std::vector<std::string>& arguments = {},
                        std::map<std::string, std::optional<std::string>> changes = {}) {
        changes.emplace("QT_QPA_PLATFORM", "offscreen");
        changes.emplace("XDG_RUNTIME_DIR", (home.root() / "run").string());
        return ChildProcess::start(buildBin() / "Corvane", arguments,
                                   {.environment = changes, .folder = home.root(), .errors = ChildOutput::inherit});
    }

    fs::path support() const { return locations::applicationSupport(); }
    fs::path state(const char* name) const { return home.root() / "state" / name; }

    // Ready when the socket accepts a connection.
    bool waitForSocket(const fs::path& socket) {
        return waitFor(
            [&] {
                int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
                bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                ::close(fd);
                return connected;
            },
            10);
    }

    ChildProcess hook(const std::string& event, nlohmann::json body) {
        body["hook_event_name"] = event;
        body["cwd"] = project.string();
        return HookRun::start(event, body.dump(), project);
    }
    // Runs a hook call to its end; answers what it printed.
    std::string hookAndWait(const std::string& event, nlohmann::json body) {
        ChildProcess run = hook(event, std::move(body));
        EXPECT_TRUE(waitFor([&] { return run.finished(); }, 10));
        EXPECT_EQ(run.exitCode(), 0);
        return run.output();
    }

    std::optional<nlohmann::json> json(const fs::path& path) const {
        std::error_code error;
        if (!fs::exists(path, error)) return std::nullopt;
        auto parsed = nlohmann::json::parse(readFile(path), nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }
    std::optional<nlohmann::json> savedSession(const std::string& id) const {
        auto table = json(state("sessions.json"));
        if (!table || !table->contains("sessions") || !(*table)["sessions"].contains(id)) return std::nullopt;
        return (*table)["sessions"][id];
    }
    size_t gateRecords() const {
        auto log = json(state("gates.json"));
        return log && log->contains("records") ? (*log)["records"].size() : 0;
    }

    bool quit(ChildProcess& app, int signal = SIGTERM) {
        app.signal(signal);
        return waitFor([&] { return app.finished(); }, 10) && app.exitCode() == 0;
    }

    fs::path project;
};

TEST_F(AppEndToEndTest, ASessionStartIsSavedWithinASecondAndAHalf) {
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    EXPECT_EQ(hookAndWait("SessionStart", {{"session_id", "e2e-1"}}), "");
    auto sent = Clock::now();
    ASSERT_TRUE(waitFor([&] { return savedSession("e2e-1").has_value(); }, 3));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 1.6);
    EXPECT_EQ((*savedSession("e2e-1"))["projectName"], "shop");
    EXPECT_EQ(modeOf(state("sessions.json")), 0600u);
    EXPECT_TRUE(quit(app));
}

TEST_F(AppEndToEndTest, AnAutoAllowedRequestIsLoggedAndSigtermSavesAtOnce) {
    writeFile(home.root() / "policy" / "policy.yaml", "version: 1\nallow:\n  - Bash(git status)\n");
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    hookAndWait("SessionStart", {{"session_id", "e2e-2"}});
    std::string reply = hookAndWait(
        "PreToolUse", {{"session_id", "e2e-2"}, {"tool_name", "Bash"}, {"tool_input", {{"command", "git status"}}}});
    EXPECT_NE(reply.find("Approved by Corvane policy rule Bash(git status)"), std::string::npos) << reply;
    // The delayed saves, once both files show the call, say that the application has taken in
    // every event of it and has no save pending. Removed, the files can come back only from the
    // saves at exit.
    ASSERT_TRUE(waitFor(
        [&] {
            auto saved = savedSession("e2e-2");
            if (!saved || !(*saved)["lastSummary"].is_string()) return false;
            return (*saved)["lastSummary"].get<std::string>().rfind("Auto-approved \u00b7 ", 0) == 0 &&
                   gateRecords() == 1;
        },
        10));
    fs::remove(state("sessions.json"));
    fs::remove(state("gates.json"));
    auto signalled = Clock::now();
    ASSERT_TRUE(quit(app));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - signalled).count(), 3.0);
    ASSERT_TRUE(savedSession("e2e-2").has_value());
    EXPECT_EQ((*savedSession("e2e-2"))["lastSummary"].get<std::string>().rfind("Auto-approved \u00b7 ", 0), 0u);
    ASSERT_EQ(gateRecords(), 1u);
    auto record = (*json(state("gates.json")))["records"][0];
    EXPECT_EQ(record["outcome"], "autoAllowed");
    EXPECT_EQ(modeOf(state("gates.json")), 0600u);
}

TEST_F(AppEndToEndTest, AHeldGateComesBackIdleWithoutItsRequestAfterARestart) {
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    ChildProcess waiting = hook(
        "PreToolUse", {{"session_id", "e2e-3"}, {"tool_name", "Bash"}, {"tool_input", {{"command", "make deploy"}}}});
    ASSERT_TRUE(waitFor(
        [&] {
            auto saved = savedSession("e2e-3");
            return saved && (*saved)["status"] == "needsAttention" && saved->contains("pendingPermission");
        },
        5));
    EXPECT_FALSE(waiting.finished());  // the hook waits for the person
    ASSERT_TRUE(quit(app));
    // The gate went back to the agent: the hook ends and prints nothing.
    ASSERT_TRUE(waitFor([&] { return waiting.finished(); }, 5));
    EXPECT_EQ(waiting.output(), "");

    ChildProcess again = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    hookAndWait("SessionStart", {{"session_id", "e2e-4"}});
    ASSERT_TRUE(waitFor([&] { return savedSession("e2e-4").has_value(); }, 3));
    auto restored = savedSession("e2e-3");
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ((*restored)["status"], "idle");
    EXPECT_FALSE(restored->contains("pendingPermission"));
    EXPECT_TRUE(quit(again));
}

TEST_F(AppEndToEndTest, ASecondInstanceLeavesTheFirstsSocketAndFilesAlone) {
    ChildProcess first = launch();
    fs::path socket = support() / "bridge.sock";
    ASSERT_TRUE(waitForSocket(socket));
    hookAndWait("SessionStart", {{"session_id", "e2e-5"}});
    ASSERT_TRUE(waitFor([&] { return savedSession("e2e-5").has_value(); }, 3));
    ino_t socketInode = inodeOf(socket);
    ino_t sessionsInode = inodeOf(state("sessions.json"));

    ChildProcess second = launch();
    ASSERT_TRUE(waitFor([&] { return second.finished(); }, 10));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(inodeOf(socket), socketInode);
    EXPECT_EQ(inodeOf(state("sessions.json")), sessionsInode);

    // The first instance still serves its socket.
    hookAndWait("SessionStart", {{"session_id", "e2e-6"}});
    ASSERT_TRUE(waitFor([&] { return savedSession("e2e-6").has_value(); }, 3));
    EXPECT_TRUE(quit(first, SIGHUP));
    EXPECT_TRUE(savedSession("e2e-5").has_value());
}

TEST_F(AppEndToEndTest, DemoModeListensOnlyOnTheDemoSocketAndSavesNoDemoSession) {
    ChildProcess demo = launch({"--demo"});
    ASSERT_TRUE(waitForSocket(support() / "bridge-demo.sock"));
    // The demo sessions schedule a save of the table without them.
    ASSERT_TRUE(waitFor([&] { return fs::exists(state("sessions.json")); }, 3));
    EXPECT_FALSE(fs::exists(support() / "bridge.sock"));
    auto table = json(state("sessions.json"));
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE((*table)["sessions"].empty());

    // A normal instance runs beside it on the normal socket; the hook reaches only that one.
    ChildProcess normal = launch({}, {{"CORVANE_STATE_HOME", (home.root() / "state-normal").string()}});
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    EXPECT_FALSE(normal.finished());
    EXPECT_TRUE(quit(normal));
    ASSERT_TRUE(quit(demo));
    table = json(state("sessions.json"));
    ASSERT_TRUE(table.has_value());
    EXPECT_FALSE((*table)["sessions"].contains("demo-claude"));
    EXPECT_FALSE((*table)["sessions"].contains("demo-codex"));
}

TEST_F(AppEndToEndTest, DemoModeFromTheEnvironment) {
    ChildProcess demo = launch({}, {{"CORVANE_DEMO", ""}});
    ASSERT_TRUE(waitForSocket(support() / "bridge-demo.sock"));
    EXPECT_FALSE(fs::exists(support() / "bridge.sock"));
    EXPECT_TRUE(quit(demo));
}

TEST_F(AppEndToEndTest, TheWhatsNewPageEndsTheProcessBeforeTheApplicationStarts) {
    ChildProcess page = launch({"--whats-new-html", "--demo"});
    ASSERT_TRUE(waitFor([&] { return page.finished(); }, 10));
    EXPECT_EQ(page.exitCode(), 0);
    // The broken-pipe guard comes first; no lock, socket or state file is made.
    EXPECT_TRUE(fs::exists(support() / "brokenpipe.log"));
    EXPECT_FALSE(fs::exists(support() / "bridge-demo.sock.lock"));
    EXPECT_FALSE(fs::exists(support() / "bridge-demo.sock"));
    EXPECT_FALSE(fs::exists(state("sessions.json")));
}

// After corvane-setup connected Claude Code, each launch brings the status-line bridge in line
// with the island's show-usage setting.
TEST_F(AppEndToEndTest, ALaunchKeepsTheUsageBridgeInLineWithTheShowUsageSetting) {
    const fs::path settings = home.root() / ".claude" / "settings.json";
    writeFile(settings, "{}");
    auto setup = ChildProcess::run(buildBin() / "corvane-setup", {"install", "--agent", "claude-code"},
                                   {.output = ChildOutput::discard, .errors = ChildOutput::discard});
    ASSERT_EQ(setup.exitStatus, 0);
    const std::string bridge = "'" + (home.root() / ".corvane" / "bin" / "corvane-hook").string() + "' --statusline";
    auto command = [&]() -> std::string {
        auto parsed = json(settings);
        if (!parsed || !parsed->contains("statusLine") || !(*parsed)["statusLine"].is_object()) return {};
        return (*parsed)["statusLine"].value("command", "");
    };
    ASSERT_EQ(command(), bridge);

    const fs::path defaults = home.root() / ".config" / "Corvane" / "defaults.json";
    struct Step {
        const char* defaults;
        bool bridged;
    };
    for (const Step& step :
         {Step{R"({"notch.showsUsageInGutter": false})", false}, Step{R"({"notch.showsUsageInGutter": true})", true},
          Step{R"({"notch.showsUsageInGutter": false})", false}, Step{"{}", true}}) {
        SCOPED_TRACE(step.defaults);
        writeFile(defaults, step.defaults);
        ChildProcess app = launch();
        ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
        EXPECT_TRUE(waitFor([&] { return (command() == bridge) == step.bridged; }, 5));
        EXPECT_TRUE(quit(app));
    }
}
