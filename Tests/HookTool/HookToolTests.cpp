#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Version.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestBridgeListener.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane {
namespace {

using test::ChildOptions;
using test::ChildProcess;
using test::TestBridgeListener;

const char* kPreToolUse =
    R"({"session_id":"s-1","hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"command":"rm -rf /tmp/x"}})";

std::string directiveLine(const HookDirective& directive) {
    return BridgeCodec::encodeLine(BridgeEnvelope::directive(directive));
}

class HookToolTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        for (const char* name : {"TERM_PROGRAM", "TTY", "ITERM_SESSION_ID", "TMUX_PANE"})
            home.setEnv(name, std::nullopt);
        home.setEnv("PWD", "/work/project");
    }
    std::filesystem::path hook() const { return test::buildBin() / "corvane-hook"; }
    std::filesystem::path socket() const { return SocketPath::defaultPath(); }
    test::ChildRun runHook(const std::vector<std::string>& arguments, const std::string& input,
                           ChildOptions options = {}) {
        options.input = input;
        return ChildProcess::run(hook(), arguments, options);
    }
};

TEST_F(HookToolTest, BlockingEventPrintsTheAgentsDenyReplyByteForByte) {
    home.setEnv("TERM_PROGRAM", "tmux");
    home.setEnv("ITERM_SESSION_ID", "w0t0p0:ABC");
    home.setEnv("TMUX_PANE", "%3");
    TestBridgeListener listener(socket(),
                                [](const HookPayload&) { return directiveLine(HookDirective::denied("Bash(rm *)")); });
    auto before = Date::now();
    auto run = runHook({"--source", "claude-code", "--event", "PreToolUse"}, kPreToolUse);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out,
        R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny",)"
        R"("permissionDecisionReason":"Denied by Corvane policy rule Bash(rm *). The user's policy file is .corvane/policy.yaml."}})");

    ASSERT_TRUE(listener.waitForConnections(1));
    auto connection = listener.connections().front();
    ASSERT_FALSE(connection.malformed);
    ASSERT_EQ(connection.envelopes.size(), 2u);
    ASSERT_TRUE(connection.envelopes[0].asHello());
    EXPECT_EQ(connection.envelopes[0].asHello()->protocolVersion, 1);
    const auto* payload = connection.payload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->source, "claude-code");
    EXPECT_EQ(payload->eventName, "PreToolUse");
    EXPECT_TRUE(payload->wantsDirective);
    EXPECT_EQ(payload->payload, kPreToolUse);
    EXPECT_EQ(payload->cwd, "/work/project");
    ASSERT_TRUE(payload->terminal);
    EXPECT_EQ(payload->terminal->app, "tmux");
    EXPECT_EQ(payload->terminal->sessionID, "w0t0p0:ABC");  // the iTerm id wins over the tmux pane
    EXPECT_FALSE(payload->terminal->windowTitle);
    EXPECT_FALSE(payload->agentPID);  // started by the test, not by an agent
    EXPECT_GE(payload->receivedAt.secondsSince1970, before.secondsSince1970 - 1);
    EXPECT_LE(payload->receivedAt.secondsSince1970, Date::now().secondsSince1970 + 1);
}

// A person trying the tool by hand gets an answer; nothing is sent to the application.
TEST_F(HookToolTest, HelpAndVersionAnswerAPersonWithoutReachingTheApplication) {
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    auto version = runHook({"--version"}, "");
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::string("corvane-hook ") + kVersion + "\n");
    auto help = runHook({"--help"}, "");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("corvane-hook --source claude-code|codex --event <name>"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(listener.connections().empty());
}

// A person's mistyped switch is told, with status 2; a switch beside an agent's own call is let
// through, so a newer agent's extra switch never breaks its hooks.
TEST_F(HookToolTest, AnUnknownSwitchIsRefusedUnlessAnAgentCalls) {
    TestBridgeListener listener(socket(),
                                [](const HookPayload&) { return directiveLine(HookDirective::denied("Bash(rm *)")); });
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--bogus"}, {"--verbose", "--help"}}) {
        SCOPED_TRACE(arguments.front());
        auto refused = runHook(arguments, "");
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "corvane-hook: unknown option '" + arguments.front() +
                                   "'\nRun corvane-hook --help to see how it is run.\n");
    }
    EXPECT_TRUE(listener.connections().empty());
    auto agent = runHook({"--source", "claude-code", "--event", "PreToolUse", "--newer-switch"}, kPreToolUse);
    EXPECT_EQ(agent.exitStatus, 0);
    EXPECT_EQ(agent.err, "");
    EXPECT_NE(agent.out.find("\"permissionDecision\":\"deny\""), std::string::npos) << agent.out;
    EXPECT_TRUE(listener.waitForConnections(1)) << "the agent's call still reaches the application";
}

TEST_F(HookToolTest, HelpFollowsThePersonsLanguage) {
    home.setEnv("LANGUAGE", "es");
    auto help = runHook({"--help"}, "");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out,
              "corvane-hook — lo que ejecutan los hooks de los agentes de programación para llegar a Corvane\n\n"
              "Los agentes lo ejecutan en cada evento de hook, con el JSON del evento en la entrada estándar:\n"
              "  corvane-hook --source claude-code|codex --event <name>\n"
              "y la línea de estado de Claude Code como:\n"
              "  corvane-hook --statusline [--chain-b64 <command>]\n"
              "corvane-setup instala estas líneas en los ajustes de los agentes.\n");
    EXPECT_EQ(help.err, "");
}

TEST_F(HookToolTest, NonBlockingEventClosesAtOnceWithoutWaiting) {
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    auto run = runHook({"--source", "claude-code", "--event", "PostToolUse"}, "{}");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(listener.waitForConnections(1));
    auto connection = listener.connections().front();
    ASSERT_TRUE(connection.payload());
    EXPECT_FALSE(connection.payload()->wantsDirective);
    EXPECT_EQ(connection.payload()->eventName, "PostToolUse");
    EXPECT_TRUE(connection.closedByHook);
    // Closed at once, not after the day-long wait for a directive; the bound leaves room for a busy
    // machine.
    EXPECT_GE(connection.secondsToClose, 0);
    EXPECT_LT(connection.secondsToClose, 10.0);
    // The terminal is always present, "terminal" when TERM_PROGRAM is not set.
    ASSERT_TRUE(connection.payload()->terminal);
    EXPECT_EQ(connection.payload()->terminal->app, "terminal");
}

TEST_F(HookToolTest, AStoppedApplicationDoesNotHangTheHook) {
    // A stopped application's listener accepts nothing and its backlog stays full; every hook
    // once blocked in connect() until the application woke.
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = makeSocketAddress(socket().string());
    std::filesystem::create_directories(socket().parent_path());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> pending;
    for (int i = 0; i < 64; ++i) {
        int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            break;
        }
        pending.push_back(client);
    }
    for (const char* event : {"PostToolUse", "PreToolUse"}) {
        SCOPED_TRACE(event);
        ChildOptions options;
        options.input = kPreToolUse;
        auto run =
            ChildProcess::run(hook(), {"--source", "claude-code", "--event", event}, options, std::chrono::seconds(30));
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "");
        // The hook gives up connecting at its deadline; the bound leaves room for a busy machine.
        EXPECT_LT(run.seconds, UnixSocketClient::kConnectDeadline + 10.0);
    }
    for (int client : pending) ::close(client);
    ::close(listener);
}

TEST_F(HookToolTest, StandardInputThatNeverClosesEndsAfterTenQuietSeconds) {
    // The agent writes its payload and keeps the pipe open; the hook once read until the agent's
    // own time-out of a day.
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    ChildOptions options;
    options.input = "{\"session_id\":\"s-1\"}";
    options.keepInputOpen = true;
    auto run = ChildProcess::run(hook(), {"--source", "claude-code", "--event", "PostToolUse"}, options,
                                 std::chrono::seconds(30));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_GE(run.seconds, 9.5);
    EXPECT_LT(run.seconds, 20.0);
    ASSERT_TRUE(listener.waitForConnections(1));
    const auto connections = listener.connections();
    const auto* payload = connections.front().payload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->payload, "{\"session_id\":\"s-1\"}");
}

TEST_F(HookToolTest, PayloadFieldsFromTheCommandLineAndEnvironment) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::string source;
        std::optional<std::string> eventName;
        bool wantsDirective;
    };
    const Case cases[] = {
        {"no flags", {}, "{}", "claude-code", std::nullopt, false},
        {"no event never waits", {"--source", "claude-code"}, "", "claude-code", std::nullopt, false},
        {"source as the last argument", {"--event", "Stop", "--source"}, "x", "claude-code", "Stop", false},
        {"first occurrence wins", {"--event", "Stop", "--event", "PreToolUse"}, "x", "claude-code", "Stop", false},
        {"codex never blocks", {"--source", "codex", "--event", "PreToolUse"}, "{}", "codex", "PreToolUse", false},
        {"unknown source", {"--source", "cursor", "--event", "PreToolUse"}, "{}", "cursor", "PreToolUse", false},
        {"blocking names are case-sensitive", {"--event", "pretooluse"}, "{}", "claude-code", "pretooluse", false},
    };
    home.setEnv("TMUX_PANE", "%7");
    home.setEnv("TTY", "/dev/pts/99");
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runHook(c.arguments, c.input);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(listener.waitForConnections(++count));
        auto connection = listener.connections().back();
        const auto* payload = connection.payload();
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->source, c.source);
        EXPECT_EQ(payload->eventName, c.eventName);
        EXPECT_EQ(payload->wantsDirective, c.wantsDirective);
        EXPECT_EQ(payload->payload, c.input);
        EXPECT_FALSE(payload->agentPID);
        ASSERT_TRUE(payload->terminal);
        EXPECT_EQ(payload->terminal->sessionID, "%7");
        // Started without a terminal, the tool falls back to the TTY variable.
        EXPECT_EQ(payload->terminal->tty, "/dev/pts/99");
        EXPECT_TRUE(connection.closedByHook);
    }
}

TEST_F(HookToolTest, AgentIsFoundAmongTheAncestors) {
    // A shell started under the program name "claude" stands in for the agent.
    auto agent = home.root() / "bin" / "claude";
    std::filesystem::create_directories(agent.parent_path());
    std::filesystem::create_symlink("/bin/sh", agent);
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    // The trailing "; true" keeps the shell from replacing itself with the hook tool.
    auto run = ChildProcess::run(agent, {"-c", "'" + hook().string() + "' --event Stop; echo $$; true"},
                                 ChildOptions{.input = "{}"});
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_TRUE(listener.waitForConnections(1));
    auto connection = listener.connections().front();
    const auto* payload = connection.payload();
    ASSERT_TRUE(payload);
    ASSERT_TRUE(payload->agentPID);
    EXPECT_EQ(std::to_string(*payload->agentPID) + "\n", run.out);
}

TEST_F(HookToolTest, WithoutTheApplicationNothingIsPrinted) {
    for (const char* event : {"PreToolUse", "PermissionRequest", "PostToolUse"}) {
        SCOPED_TRACE(event);
        auto run = runHook({"--source", "claude-code", "--event", event}, kPreToolUse);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        // Nobody to connect to: no wait, with room for a busy machine.
        EXPECT_LT(run.seconds, 10.0);
    }
    // A stale socket file with nobody listening behaves the same.
    {
        TestBridgeListener gone(socket(), [](const HookPayload&) { return std::nullopt; });
    }
    ASSERT_TRUE(std::filesystem::exists(socket()));
    auto run = runHook({"--event", "PreToolUse"}, kPreToolUse);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_LT(run.seconds, 10.0);
}

TEST_F(HookToolTest, AnswersThatGiveNoReply) {
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"ack", BridgeCodec::encodeLine(BridgeEnvelope::ack())},
        {"defer", directiveLine(HookDirective{HookDirective::Action::deferToAgent, std::nullopt, std::nullopt})},
        {"closed without a line", ""},
        {"malformed reply", "{not json\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBridgeListener listener(socket(), [&](const HookPayload&) { return c.line; });
        auto run = runHook({"--event", "PreToolUse"}, kPreToolUse);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(HookToolTest, PermissionRequestAllowReply) {
    TestBridgeListener listener(socket(), [](const HookPayload&) {
        return directiveLine(HookDirective{HookDirective::Action::allow, std::nullopt, std::nullopt});
    });
    auto run = runHook({"--source", "claude-code", "--event", "PermissionRequest"}, "{}");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})");
}

TEST_F(HookToolTest, StandardOutputClosedEarly) {
    TestBridgeListener listener(socket(),
                                [](const HookPayload&) { return directiveLine(HookDirective::denied("Bash(rm *)")); });
    ChildOptions options;
    options.closeOutputEarly = true;
    auto run = runHook({"--event", "PreToolUse"}, kPreToolUse, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(listener.waitForConnections(1));
}

TEST_F(HookToolTest, ClosedStandardErrorIsNoProblem) {
    TestBridgeListener listener(socket(),
                                [](const HookPayload&) { return directiveLine(HookDirective::denied("Bash(rm *)")); });
    // The shell closes the tool's standard error before starting it; the socket must not take
    // descriptor 2, or the reply could end up there.
    auto run = ChildProcess::run("/bin/sh", {"-c", "'" + hook().string() + "' --event PreToolUse 2>&-; echo \" $?\""},
                                 ChildOptions{.input = kPreToolUse});
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        run.out.starts_with(R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny")"));
    EXPECT_TRUE(run.out.ends_with("}} 0\n"));
    EXPECT_TRUE(listener.waitForConnections(1));
}

TEST_F(HookToolTest, UnreadableStandardInputSendsNothing) {
    TestBridgeListener listener(socket(),
                                [](const HookPayload&) { return directiveLine(HookDirective::denied("Bash(rm *)")); });
    auto run = ChildProcess::run("/bin/sh", {"-c", "'" + hook().string() + "' --event PreToolUse <&-; echo \" $?\""});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, " 0\n");
    EXPECT_FALSE(listener.waitForConnections(1, std::chrono::milliseconds(200)));
}

TEST_F(HookToolTest, StatusLineFlagWinsOverSource) {
    TestBridgeListener listener(socket(), [](const HookPayload&) { return std::nullopt; });
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    auto run = runHook({"--source", "claude-code", "--event", "PreToolUse", "--statusline"},
                       R"({"rate_limits":{"five_hour":{"used_percentage":5}}})");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::exists(home.root() / "state" / "usage.json"));
    EXPECT_FALSE(listener.waitForConnections(1, std::chrono::milliseconds(200)));
}

// Both check how the hook's release link lays it out. The sanitizer build links the hook another
// way (every global of a unit is registered at start, and the libraries are linked dynamically),
// so these two are not part of it.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_HOOK_LINKED_FOR_RELEASE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_HOOK_LINKED_FOR_RELEASE 0
#endif
#endif
#ifndef CORVANE_HOOK_LINKED_FOR_RELEASE
#define CORVANE_HOOK_LINKED_FOR_RELEASE 1
#endif
#if CORVANE_HOOK_LINKED_FOR_RELEASE

TEST_F(HookToolTest, CarriesNoneOfTheApplicationsEndOfTheSocket) {
    // Its libraries are compiled as one unit each; the link keeps only what the hook reaches, so
    // the socket server and its log lines, which share a library with the client, stay out.
    auto bytes = readWholeFile(hook());
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("corvane-hook --source claude-code"), std::string::npos) << "its own help text is there";
    for (const char* serverText : {"accept failed, no longer listening", "could not watch a hook connection"}) {
        SCOPED_TRACE(serverText);
        EXPECT_EQ(bytes->find(serverText), std::string::npos);
    }
}

TEST_F(HookToolTest, LaysOutACallsFunctionsTogether) {
    // Every page of code a call touches is mapped again at each start, so the link lays the
    // functions of a call side by side; left in the order of the archives they spread over the
    // whole of the code.
    auto listed = readWholeFile(CORVANE_HOOK_SYMBOL_ORDER);
    ASSERT_TRUE(listed);
    auto nm = ChildProcess::run("nm", {"--defined-only", "-S", hook().string()});
    ASSERT_EQ(nm.exitStatus, 0) << nm.err;
    // name -> [start, end) of each function with a size; every name the binary defines.
    std::map<std::string, std::pair<uint64_t, uint64_t>, std::less<>> functions;
    std::set<std::string, std::less<>> defined;
    uint64_t codeStart = UINT64_MAX, codeEnd = 0;
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (!(fields >> address >> size >> type >> name)) continue;
        defined.insert(name);
        if (type.size() != 1 || std::string_view("tTwWi").find(type[0]) == std::string_view::npos) continue;
        const uint64_t start = std::stoull(address, nullptr, 16);
        const uint64_t end = start + std::stoull(size, nullptr, 16);
        functions.emplace(name, std::pair{start, end});
        codeStart = std::min(codeStart, start);
        codeEnd = std::max(codeEnd, end);
    }
    ASSERT_LT(codeStart, codeEnd) << nm.out;

    size_t names = 0, found = 0;
    uint64_t first = UINT64_MAX, last = 0;
    std::istringstream order(*listed);
    for (std::string name; std::getline(order, name);) {
        if (name.empty()) continue;
        ++names;
        if (defined.count(name)) ++found;
        if (auto at = functions.find(name); at != functions.end()) {
            first = std::min(first, at->second.first);
            last = std::max(last, at->second.second);
        }
    }
    ASSERT_GT(names, 100u);
    EXPECT_GE(found * 10, names * 9) << found << " of the " << names
                                     << " listed functions are in the hook: run scripts/hook-symbol-order";
    ASSERT_LT(first, last);
    // Laid out in order they take about a third of the code; in the archives' order, all of it.
    EXPECT_LT((last - first) * 2, codeEnd - codeStart) << "the listed functions span " << (last - first) / 1024
                                                       << " KB of " << (codeEnd - codeStart) / 1024 << " KB of code";
}
#endif

TEST_F(HookToolTest, LinksNeitherICUNorFmt) {
    // ICU's data alone is 31 MB to map; the hook tool runs on every agent event.
    auto ldd = ChildProcess::run("/usr/bin/ldd", {hook().string()});
    EXPECT_EQ(ldd.out.find("libicu"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("libfmt"), std::string::npos) << ldd.out;
}

}  // namespace
}  // namespace corvane
