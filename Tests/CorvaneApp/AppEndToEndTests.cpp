// The real Corvane binary with a temporary home, and the real corvane-hook sending payloads
// through the real socket, as an agent would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "Foundation/Locations.hpp"
#include "Foundation/Version.hpp"
#include "Support/HookRunner.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& done, double seconds) {
    return waitUntil(done,
                     std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

sockaddr_un addressOf(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    return address;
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
                sockaddr_un address = addressOf(socket);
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

// The save waits a second of quiet, so the session is on disk about a second after the hook; how
// soon (its goal is a second and a half) is scripts/bench-saves's figure, not this test's.
TEST_F(AppEndToEndTest, ASessionStartIsSavedToTheSessionsFile) {
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    EXPECT_EQ(hookAndWait("SessionStart", {{"session_id", "e2e-1"}}), "");
    ASSERT_TRUE(waitFor([&] { return savedSession("e2e-1").has_value(); }, 10));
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
    // How soon it ends after the signal is scripts/bench-saves's figure; here it ends, and saved.
    ASSERT_TRUE(quit(app));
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
    // No lock, socket or state file is made, nor the broken-pipe log: a page printed and ended
    // leaves nothing of the program in the home.
    EXPECT_FALSE(fs::exists(support() / "brokenpipe.log"));
    EXPECT_FALSE(fs::exists(support() / "bridge-demo.sock.lock"));
    EXPECT_FALSE(fs::exists(support() / "bridge-demo.sock"));
    EXPECT_FALSE(fs::exists(state("sessions.json")));
}

// A home that never saw a version is a first run: setup opens and the launch records the running
// version. Without an island no card is shown, so for a person who finished setup an update's card
// and a forced card leave the record as it was, and demo mode touches nothing.
TEST_F(AppEndToEndTest, TheLaunchRecordsTheRunningVersionOnlyOnAFirstRun) {
    const fs::path defaults = home.root() / ".config/Corvane/defaults.json";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const std::vector<Case> cases{
        {"fresh home", {}, std::nullopt, std::string(kVersion)},
        {"demo", {"--demo"}, std::nullopt, std::nullopt},
        {"forced sample", {"--whats-new-sample", "--usage-question", "--crash-question"}, std::nullopt, std::nullopt},
        {"update", {}, std::string("1.0.18"), std::string("1.0.18")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(defaults);
        if (c.before) {
            fs::create_directories(defaults.parent_path());
            writeFile(defaults,
                      nlohmann::json{{"whatsNew.lastSeenVersion", *c.before}, {"onboarding.completed", true}}.dump());
        }
        const bool demo = c.arguments == std::vector<std::string>{"--demo"};
        ChildProcess app = launch(c.arguments);
        ASSERT_TRUE(waitForSocket(support() / (demo ? "bridge-demo.sock" : "bridge.sock")));
        // The start-up has run to its end once the quit is handled.
        ASSERT_TRUE(quit(app));
        auto stored = json(defaults);
        std::optional<std::string> seen;
        if (stored && stored->contains("whatsNew.lastSeenVersion"))
            seen = (*stored)["whatsNew.lastSeenVersion"].get<std::string>();
        EXPECT_EQ(seen, c.after);
        for (const char* key : {"usage.asked", "usage.enabled", "crashReports.askedAfterQuit"})
            EXPECT_FALSE(stored && stored->contains(key)) << key;
    }
}

TEST_F(AppEndToEndTest, DeeplyNestedHookJsonIsDroppedAndTheApplicationKeepsItsGates) {
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    ChildProcess held =
        hook("PreToolUse",
             {{"session_id", "deep-held"}, {"tool_name", "Bash"}, {"tool_input", {{"command", "make deploy"}}}});
    ASSERT_TRUE(waitFor(
        [&] {
            auto saved = savedSession("deep-held");
            return saved && saved->contains("pendingPermission");
        },
        5));

    // 160,000 levels (320 KB, under the line limit) once overflowed the bridge thread's stack.
    const std::string deep = std::string(160000, '[') + std::string(160000, ']');
    struct Case {
        const char* event;
        std::string body;
    };
    const Case cases[] = {
        {"PreToolUse", R"({"session_id":"deep-1","hook_event_name":"PreToolUse","tool_name":"Bash",)"
                       R"("tool_input":{"command":)" +
                           deep + "}}"},
        {"PostToolUse", R"({"session_id":"deep-2","hook_event_name":"PostToolUse","tool_name":"Bash",)"
                        R"("tool_input":{},"tool_response":)" +
                            deep + "}"},
        {"PreToolUse", R"({"session_id":"deep-3","hook_event_name":"PreToolUse","tool_name":"AskUserQuestion",)"
                       R"("tool_input":{"questions":[{"question":"Which?","options":[{"label":"a","description":)" +
                           deep + "}]}]}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        ChildProcess run = HookRun::start(c.event, c.body, project);
        ASSERT_TRUE(waitFor([&] { return run.finished(); }, 10));
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_EQ(run.output(), "");
        ASSERT_TRUE(app.running());
    }

    // The application still holds the earlier gate and takes in new calls.
    hookAndWait("SessionStart", {{"session_id", "deep-after"}});
    ASSERT_TRUE(waitFor([&] { return savedSession("deep-after").has_value(); }, 3));
    EXPECT_FALSE(held.finished());
    for (const char* id : {"deep-1", "deep-2", "deep-3"}) EXPECT_FALSE(savedSession(id).has_value()) << id;
    EXPECT_TRUE(quit(app));
    ASSERT_TRUE(waitFor([&] { return held.finished(); }, 5));
    EXPECT_EQ(held.output(), "");
}

// Whether every thread of the process is in the stopped state.
static bool everyThreadStopped(pid_t pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    bool any = false;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which is in parentheses and may hold blanks.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size()) return false;
        if (line[close + 2] != 'T' && line[close + 2] != 't') return false;
        any = true;
    }
    return any && !error;
}

TEST_F(AppEndToEndTest, HooksGiveUpWithinTheirDeadlinesWhenTheApplicationIsStopped) {
    ChildProcess app = launch();
    const fs::path socket = support() / "bridge.sock";
    ASSERT_TRUE(waitForSocket(socket));
    app.signal(SIGSTOP);
    // The stop reaches each thread on its own; until the socket thread has stopped it may still
    // take a connection from the queue below and leave room for a hook.
    ASSERT_TRUE(waitFor([&] { return everyThreadStopped(app.pid()); }, 5));
    // A stopped application accepts nobody: connections queue until its listen backlog is full.
    std::vector<int> queued;
    const sockaddr_un address = addressOf(socket);
    for (int i = 0; i < 8192; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    EXPECT_LT(queued.size(), 8192u);

    const auto started = Clock::now();
    std::vector<ChildProcess> hooks;
    hooks.push_back(hook("SessionStart", {{"session_id", "stopped-1"}}));
    hooks.push_back(hook("PostToolUse", {{"session_id", "stopped-1"}, {"tool_name", "Bash"}, {"tool_input", {}}}));
    hooks.push_back(hook("PreToolUse",
                         {{"session_id", "stopped-1"}, {"tool_name", "Bash"}, {"tool_input", {{"command", "make"}}}}));
    for (ChildProcess& run : hooks) {
        EXPECT_TRUE(waitFor([&] { return run.finished(); }, 15));  // it once never returned
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_EQ(run.output(), "");
    }
    // Each hook gives up connecting after its 2 s deadline (kConnectDeadline); the three start at
    // once, and a loaded machine may take seconds to start a process: ten seconds over the deadline.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 2.0 + 10.0);

    for (int fd : queued) ::close(fd);
    app.signal(SIGCONT);
    EXPECT_TRUE(quit(app));
}

TEST_F(AppEndToEndTest, AgentSettingsThatAreFifosDoNotHoldUpTheLaunch) {
    const fs::path claude = home.root() / ".claude" / "settings.json";
    const fs::path codex = home.root() / ".codex" / "config.toml";
    // The application's own settings and the former program's settings are read at launch too.
    const fs::path own = home.root() / ".config" / "Corvane" / "defaults.json";
    const fs::path former = home.root() / ".config" / "Tessivar" / "defaults.json";
    for (const fs::path& path : {claude, codex, own, former}) {
        fs::create_directories(path.parent_path());
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    ChildProcess app = launch();
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    hookAndWait("SessionStart", {{"session_id", "fifo-1"}});
    ASSERT_TRUE(waitFor([&] { return savedSession("fifo-1").has_value(); }, 3));
    EXPECT_TRUE(quit(app));  // SIGTERM still ends it
    for (const fs::path& path : {claude, codex, former}) EXPECT_TRUE(fs::is_fifo(path)) << path;
}

TEST_F(AppEndToEndTest, ANewSessionInTheTerminalOfAGatedOneStaysLive) {
    // One agent process (a shell that reads as Claude Code) in one terminal runs the real hook for
    // session A, holds a gate of A, then starts session B, as Claude Code does after /clear.
    const fs::path calls = home.root() / "calls";
    fs::create_directories(calls);
    auto body = [&](const std::string& event, nlohmann::json json) {
        json["hook_event_name"] = event;
        json["cwd"] = project.string();
        return json.dump();
    };
    writeFile(calls / "a.json", body("SessionStart", {{"session_id", "term-a"}}));
    writeFile(calls / "gate.json",
              body("PreToolUse",
                   {{"session_id", "term-a"}, {"tool_name", "Bash"}, {"tool_input", {{"command", "make deploy"}}}}));
    writeFile(calls / "b.json", body("SessionStart", {{"session_id", "term-b"}}));
    const std::string script =
        "call() { \"$HOOK\" --source claude-code --event \"$1\" < \"$2.json\" > \"$2.out\"; }\n"
        "call SessionStart a\n"
        "\"$HOOK\" --source claude-code --event PreToolUse < gate.json > gate.out &\n"  // no subshell between
        "while [ ! -e go ]; do sleep 0.05; done\n"
        "call SessionStart b\n"
        "wait\n"
        "touch done\n"
        "while :; do sleep 1; done\n";
    // Finished sessions are dropped after two seconds instead of thirty, so the test waits seconds.
    ChildProcess app = launch({}, {{"CORVANE_FINISHED_SESSION_SECONDS", "2"}});
    ASSERT_TRUE(waitForSocket(support() / "bridge.sock"));
    ChildProcess agent = ChildProcess::start("/bin/sh", {"-c", script},
                                             {.environment = {{"HOOK", (buildBin() / "corvane-hook").string()},
                                                              {"PWD", calls.string()},
                                                              {"TTY", "/dev/pts/77"}},
                                              .folder = calls,
                                              .argv0 = "claude",
                                              .errors = ChildOutput::inherit});
    ASSERT_TRUE(waitFor(
        [&] {
            auto saved = savedSession("term-a");
            return saved && saved->contains("pendingPermission");
        },
        10));
    writeFile(calls / "go", "");
    // A's gate goes back to the agent; A is done and B idle.
    ASSERT_TRUE(waitFor([&] { return fs::exists(calls / "done"); }, 10));
    EXPECT_EQ(readFile(calls / "gate.out"), "");
    ASSERT_TRUE(waitFor(
        [&] {
            auto a = savedSession("term-a");
            auto b = savedSession("term-b");
            return a && b && (*a)["status"] == "done";
        },
        5));
    EXPECT_EQ((*savedSession("term-b"))["status"], "idle");
    // Past the age at which finished sessions are dropped (a liveness pass has dropped A), B is
    // still there and still live.
    ASSERT_TRUE(waitFor([&] { return !savedSession("term-a").has_value(); }, 30));
    auto b = savedSession("term-b");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ((*b)["status"], "idle");
    EXPECT_EQ((*b)["projectName"], "shop");
    EXPECT_TRUE(agent.running());
    EXPECT_TRUE(quit(app));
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

// The usage and the version need no display: without one, each prints its text and ends at once
// with status 0; an unknown option names itself, shows the usage and ends with status 2. None of
// them starts the application.
TEST_F(AppEndToEndTest, HelpVersionAndAnUnknownOptionEndWithoutADisplay) {
    const ChildOptions bare{.environment = {{"HOME", home.root().string()},
                                            {"PATH", "/usr/bin:/bin"},
                                            {"XDG_RUNTIME_DIR", (home.root() / "run").string()},
                                            {"LANG", "C.UTF-8"}},
                            .emptyEnvironment = true};
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string outStart;
        std::string errStart;
    } cases[] = {
        {{"--help"}, 0, "Usage: Corvane [OPTION]", ""},
        {{"--demo", "--help"}, 0, "Usage: Corvane [OPTION]", ""},
        // A copy run from the build folder prints the label its Settings show, with the version the
        // tools print.
        {{"--version"}, 0, "Corvane " + std::string(kVersion) + " (built from source)\n", ""},
        {{"--bogus"}, 2, "", "Corvane: unknown option '--bogus'\nUsage: Corvane [OPTION]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ChildRun run = ChildProcess::run(buildBin() / "Corvane", c.arguments, bare, std::chrono::seconds(20));
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
        if (c.outStart.empty()) {
            EXPECT_EQ(run.out, "");
        }
        if (c.errStart.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
        }
        if (c.arguments.back() == "--version") {
            EXPECT_EQ(run.out, c.outStart);
        }
        EXPECT_FALSE(fs::exists(support() / "bridge.sock"));
        // Nothing of the program is left in a home it only printed into.
        EXPECT_FALSE(fs::exists(support() / "brokenpipe.log"));
    }
}
