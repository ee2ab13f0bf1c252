#include "BridgeTestSupport.hpp"
#include "Socket/SocketError.hpp"
#include "Socket/UnixSocketClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane {
namespace {

using namespace test;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class BridgeGateTest : public BridgeServerTest {
protected:
    // Holds one gate for `session` and returns its request id.
    std::string hold(EventLog& log, std::vector<std::unique_ptr<Hook>>& hooks, const std::string& session,
                     const std::string& tool, const std::string& command = "make",
                     std::optional<std::string> cwd = std::nullopt) {
        hooks.push_back(std::make_unique<Hook>(
            socketPath, hookPayload(bashRequest(session, tool, command), true, cwd ? cwd : project)));
        auto requested = log.waitFor([&](const AgentEvent& e) {
            return isPermissionRequested(e) && e.sessionID == session && requestIDOf(e).ends_with("-" + tool);
        });
        EXPECT_TRUE(requested);
        return requested ? requestIDOf(*requested) : std::string();
    }
};

TEST_F(BridgeGateTest, ThePersonsDecisionIsWrittenAndNothingIsPublished) {
    auto server = startServer();
    EventLog log(server->events());
    struct Case {
        PermissionDecision decision;
        HookDirective expected;
    } cases[] = {
        {PermissionDecision::allowOnce, HookDirective{HookDirective::Action::allow, std::nullopt, std::nullopt}},
        {PermissionDecision::alwaysAllow, HookDirective{HookDirective::Action::allow, std::nullopt, std::nullopt}},
        {PermissionDecision::deny, HookDirective{HookDirective::Action::deny, std::string("Denied from Corvane"), std::nullopt}},
        {PermissionDecision::deferred, HookDirective{HookDirective::Action::deferToAgent, std::nullopt, std::nullopt}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.decision)));
        std::vector<std::unique_ptr<Hook>> hooks;
        std::string session = "decide-" + std::to_string(round++);
        std::string id = hold(log, hooks, session, "t");
        EXPECT_TRUE(server->resolve(session, id, c.decision).get());
        EXPECT_EQ(hooks[0]->result(), c.expected);
        EXPECT_FALSE(server->resolve(session, id, c.decision).get());  // answered already
        EXPECT_TRUE(log.drain().empty());
    }
    EXPECT_FALSE(server->resolve("nobody", "nothing", PermissionDecision::allowOnce).get());
}

TEST_F(BridgeGateTest, AnswersToQuestionsAllowWithTheAnswersOrDenyWithout) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string first = hold(log, hooks, "q", "one");
    std::string second = hold(log, hooks, "q", "two");

    std::map<std::string, std::string> answers{{"Which colour?", "Blue"}};
    bool answered = false;
    std::promise<void> done;
    server->answer("q", first, "Blue", answers, [&](bool value) {
        answered = value;
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_TRUE(answered);
    EXPECT_EQ(hooks[0]->result(),
              (HookDirective{HookDirective::Action::allow, std::string("The user answered from Corvane: Blue"), answers}));
    EXPECT_TRUE(server->answer("q", second, "Never mind", {}).get());
    EXPECT_EQ(hooks[1]->result(),
              (HookDirective{HookDirective::Action::deny, std::string("The user answered from Corvane: Never mind"),
                             std::nullopt}));
    EXPECT_FALSE(server->answer("q", second, "again", answers).get());
    EXPECT_TRUE(log.drain().empty());
}

TEST_F(BridgeGateTest, TheFrontGateIsHandedBackAtItsAskTimeOutAndTheNextGetsAFreshClock) {
    writePolicy("version: 1\nask_timeout: 1\n");
    BridgeServerOptions options;
    options.clockScale = 0.4;  // the ask time-out runs 400 ms
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer(BridgeServer::longestHold, options);
    EventLog log(server->events());
    auto start = Clock::now();
    std::string first = hold(log, hooks, "ask", "one");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::string second = hold(log, hooks, "ask", "two");

    auto firstBack = log.waitFor(resolved(first, PermissionDecision::deferred), 3);
    ASSERT_TRUE(firstBack);
    EXPECT_GE(secondsSince(start), 0.38);
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::deferred));

    // Only now at the front: its ask clock started when the first left, not when it arrived.
    auto secondBack = log.waitFor(resolved(second, PermissionDecision::deferred), 3);
    ASSERT_TRUE(secondBack);
    // 400 ms after the first left; a clock counted from its arrival would have ended ~150 ms earlier.
    EXPECT_GE(secondBack->timestamp.secondsSince(firstBack->timestamp), 0.33);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_FALSE(server->resolve("ask", second, PermissionDecision::allowOnce).get());  // the clock was first
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeGateTest, AnAskTimeOutOfZeroLeavesTheHoldLimitAlone) {
    writePolicy("version: 1\nask_timeout: 0\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer(0.3);
    EventLog log(server->events());
    auto start = Clock::now();
    std::string id = hold(log, hooks, "zero", "one");
    auto back = log.waitFor(resolved(id, PermissionDecision::deferred), 3);
    ASSERT_TRUE(back);
    EXPECT_GE(secondsSince(start), 0.28);
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::deferred));
}

TEST_F(BridgeGateTest, AGateBehindAnotherIsHandedBackAtItsOwnHoldLimit) {
    writePolicy("version: 1\nask_timeout: 300\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer(0.4);  // the ask time-out is far beyond the hold limit
    EventLog log(server->events());
    std::string front = hold(log, hooks, "hold", "one");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto secondArrived = Clock::now();
    std::string behind = hold(log, hooks, "hold", "two");

    auto frontBack = log.waitFor(resolved(front, PermissionDecision::deferred), 3);
    ASSERT_TRUE(frontBack);  // the front goes first, on its own limit
    auto behindBack = log.waitFor(resolved(behind, PermissionDecision::deferred), 3);
    ASSERT_TRUE(behindBack);
    EXPECT_GE(secondsSince(secondArrived), 0.38);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
}

TEST_F(BridgeGateTest, AHookThatGoesAwayReleasesOnlyItsOwnGate) {
    // The ask time-out is read per gate at arrival: a long one for the gates that must outlast
    // the set-up, a short one for the gate whose fresh clock is measured.
    writePolicy("version: 1\nask_timeout: 60\n");
    BridgeServerOptions options;
    options.clockScale = 0.5;
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer(BridgeServer::longestHold, options);
    EventLog log(server->events());

    RawClient leaving(socketPath);
    leaving.write(line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("gone", "one", "make"), true, project))));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    std::string front = requestIDOf(*requested);
    std::string other = hold(log, hooks, "elsewhere", "three");
    writePolicy("version: 1\nask_timeout: 1\n");  // 500 ms
    std::string next = hold(log, hooks, "gone", "two");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    leaving.close();
    auto back = log.waitFor(resolved(front, PermissionDecision::deferred), 5);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sessionID, "gone");
    EXPECT_EQ(server->heldRequestIDs("gone").get(), std::vector<std::string>{next});
    EXPECT_EQ(server->heldRequestIDs("elsewhere").get(), std::vector<std::string>{other});
    EXPECT_EQ(hooks[0]->stillWaiting(0), true);

    // The next gate became the front then, with a fresh ask clock.
    auto nextBack = log.waitFor(resolved(next, PermissionDecision::deferred), 5);
    ASSERT_TRUE(nextBack);
    EXPECT_GE(nextBack->timestamp.secondsSince(back->timestamp), 0.48);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_EQ(server->heldRequestIDs("elsewhere").get(), std::vector<std::string>{other});
}

TEST_F(BridgeGateTest, SessionHandBacksReportUnderTheGivenSession) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string a = hold(log, hooks, "old", "a");
    std::string b = hold(log, hooks, "old", "b");
    std::string c = hold(log, hooks, "ending", "c");
    std::string d = hold(log, hooks, "released", "d");

    server->sessionSuperseded("old", "new").get();
    std::promise<void> ended;
    server->sessionEnded("ending", [&] { ended.set_value(); });
    ended.get_future().wait();
    server->releaseSession("released").get();
    server->sessionEnded("unknown").get();

    auto events = log.drain(0.2);
    std::vector<std::pair<std::string, std::string>> got;  // session, request
    for (const auto& e : events) {
        const auto* value = e.kind.as<AgentEvent::PermissionResolved>();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->decision, PermissionDecision::deferred);
        got.emplace_back(e.sessionID, value->requestID);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"old", a}, {"old", b}, {"ending", c},
                                                                     {"released", d}}));
    for (auto& hook : hooks) EXPECT_EQ(hook->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeGateTest, AlwaysAllowLetsThePolicySettleTheSessionsOtherGates) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string first = hold(log, hooks, "always", "one", "git status");
    std::string second = hold(log, hooks, "always", "two", "git status --short");
    std::string third = hold(log, hooks, "always", "three", "make install");
    std::string elsewhere = hold(log, hooks, "other", "four", "git status");

    // The agent model has added the rule before it answers.
    writePolicy("version: 1\nallow:\n  - Bash(git status*)\n");
    EXPECT_TRUE(server->resolve("always", first, PermissionDecision::alwaysAllow).get());
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::alwaysAllow));
    EXPECT_EQ(hooks[1]->result(), HookDirective::approved("Bash(git status*)"));
    auto settled = log.waitFor(resolved(second, PermissionDecision::allowOnce));
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->sessionID, "always");
    EXPECT_TRUE(hooks[2]->stillWaiting());
    EXPECT_TRUE(hooks[3]->stillWaiting(0));  // another session is not settled
    EXPECT_EQ(server->heldRequestIDs("always").get(), std::vector<std::string>{third});

    auto got = recordsSoFar(*server);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].outcome, GateOutcome::autoAllowed);
    EXPECT_EQ(got[0].agent, "claude-code");
    EXPECT_EQ(got[0].projectRoot, project);
    EXPECT_EQ(log.drain().size(), 0u);
}

TEST_F(BridgeGateTest, AlwaysAllowWritesItsRuleToTheGatesOwnProject) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string first = hold(log, hooks, "rule", "one", "npm test");
    std::string second = hold(log, hooks, "rule", "two", "npm test -- --watch");

    std::promise<BridgeServer::ResolveResult> result;
    server->resolve("rule", first, PermissionDecision::alwaysAllow,
                    BridgeServer::ResolveOptions{std::string("Bash(npm test*)")},
                    [&](BridgeServer::ResolveResult value) { result.set_value(value); });
    auto value = result.get_future().get();
    EXPECT_EQ(value, (BridgeServer::ResolveResult{true, project, PermissionDecision::alwaysAllow}));
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::allowOnce));
    EXPECT_EQ(hooks[1]->result(), HookDirective::approved("Bash(npm test*)"));
    EXPECT_NE(readFile(std::filesystem::path(project) / ".corvane/policy.yaml").find("Bash(npm test*)"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(policyFile));  // never the person's global file
}

TEST_F(BridgeGateTest, AlwaysAllowWithoutAValidRootAnswersAllowOnceAndWritesNoRule) {
    LogCapture capture;
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string missing = (home.root() / "no-such-project").string();
    std::string first = hold(log, hooks, "bad", "one", "npm test", missing);
    std::string second = hold(log, hooks, "bad", "two", "npm test -- --watch", missing);

    std::promise<BridgeServer::ResolveResult> result;
    server->resolve("bad", first, PermissionDecision::alwaysAllow,
                    BridgeServer::ResolveOptions{std::string("Bash(npm test*)")},
                    [&](BridgeServer::ResolveResult value) { result.set_value(value); });
    auto value = result.get_future().get();
    EXPECT_EQ(value, (BridgeServer::ResolveResult{true, missing, PermissionDecision::allowOnce}));
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::allowOnce));
    EXPECT_TRUE(hooks[1]->stillWaiting());  // nothing to settle by
    EXPECT_FALSE(std::filesystem::exists(policyFile));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(missing)));
    EXPECT_TRUE(capture.contains("policy", "failed to persist policy rule '<private>' — <private>"));
}

TEST_F(BridgeGateTest, StopHandsEveryGateBackThenEndsTheStream) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string a = hold(log, hooks, "s1", "a");
    std::string b = hold(log, hooks, "s2", "b");
    server->stop();
    for (auto& hook : hooks) EXPECT_EQ(hook->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_TRUE(log.waitFor(resolved(a, PermissionDecision::deferred)));
    EXPECT_TRUE(log.waitFor(resolved(b, PermissionDecision::deferred)));
    EXPECT_FALSE(server->events().pop());  // ended after them
    EXPECT_THROW(UnixSocketClient::send(socketPath, {BridgeEnvelope::hello()}, false, 1), SocketError);
    EXPECT_FALSE(server->resolve("s1", a, PermissionDecision::allowOnce).get());
    server->stop();
}

TEST_F(BridgeGateTest, APeerOfAnotherUserReachesNothing) {
    BridgeServerOptions options;
    options.socket.peerUser = [](int) -> std::optional<uid_t> { return ::getuid() + 1; };
    auto server = startServer(BridgeServer::longestHold, options);
    EventLog log(server->events());
    RawClient stranger(socketPath);
    stranger.write(line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("x", "t", "ls"), true, project))));
    EXPECT_EQ(stranger.readToEnd(), "");
    EXPECT_TRUE(log.drain(0.1).empty());
}

}  // namespace
}  // namespace corvane
