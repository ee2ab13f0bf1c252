/*
 * Exercises permission requests that no policy rule settles and that the server therefore holds as
 * gates, with the hook's connection left open. A test opens a gate with hold, keeps the returned
 * request id, and then ends the gate by a decision, an answer, a time-out, a closed connection, a
 * session's end or a stop. Each way out has two sides to check: the directive the hook receives,
 * and the event on the stream. A decision made through resolve or answer publishes nothing for its
 * own gate, while a hand-back publishes a deferred resolution. Gates queue per session, and only
 * the front one has a running ask clock, so tests move the fixture's clock after a gate is known
 * to be held.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "BridgeTestSupport.hpp"
#include "Socket/SocketError.hpp"
#include "Socket/UnixSocketClient.hpp"

namespace corvane {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The caller owns the hooks, and their index in the vector is the order of the hold calls. The
// tests rely on that when they read hooks[0] or hooks[1].
class BridgeGateTest : public BridgeServerTest {
protected:
    // Holds one gate for `session` and returns its request id once its clock runs: the request is
    // published a moment before the server starts the clock, so a turn of the server follows.
    std::string hold(BridgeServer& server, EventLog& log, std::vector<std::unique_ptr<Hook>>& hooks,
                     const std::string& session, const std::string& tool, const std::string& command = "make",
                     std::optional<std::string> cwd = std::nullopt) {
        hooks.push_back(std::make_unique<Hook>(
            socketPath, hookPayload(bashRequest(session, tool, command), true, cwd ? cwd : project)));
        // The request id ends in the tool's id, so tool ids must differ within a session for this
        // match to find the right gate.
        auto requested = log.waitFor([&](const AgentEvent& e) {
            return isPermissionRequested(e) && e.sessionID == session && requestIDOf(e).ends_with("-" + tool);
        });
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string. A missing event is therefore recorded here and an empty id is returned.
        EXPECT_TRUE(requested);
        // The count is not needed; waiting for it ensures that the server has taken its turn.
        server.heldGateCount().get();
        return requested ? requestIDOf(*requested) : std::string();
    }
    std::vector<std::string> held(BridgeServer& server, const std::string& session) {
        return server.heldRequestIDs(session).get();
    }
};

TEST_F(BridgeGateTest, ThePersonsDecisionIsWrittenAndNothingIsPublished) {
    auto server = startServer();
    EventLog log(server->events());
    // The directives are spelled out field by field, which pins the mapping that later tests take
    // for granted through HookDirective::from. An alwaysAllow reaches the hook as a plain allow,
    // the same as allowOnce.
    struct Case {
        PermissionDecision decision;
        HookDirective expected;
    } cases[] = {
        {PermissionDecision::allowOnce, HookDirective{HookDirective::Action::allow, std::nullopt, std::nullopt}},
        {PermissionDecision::alwaysAllow, HookDirective{HookDirective::Action::allow, std::nullopt, std::nullopt}},
        {PermissionDecision::deny,
         HookDirective{HookDirective::Action::deny, std::string("Denied from Corvane"), std::nullopt}},
        {PermissionDecision::deferred, HookDirective{HookDirective::Action::deferToAgent, std::nullopt, std::nullopt}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.decision)));
        std::vector<std::unique_ptr<Hook>> hooks;
        std::string session = "decide-" + std::to_string(round++);
        std::string id = hold(*server, log, hooks, session, "t");
        EXPECT_TRUE(server->resolve(session, id, c.decision).get());
        EXPECT_EQ(hooks[0]->result(), c.expected);
        EXPECT_FALSE(server->resolve(session, id, c.decision).get());  // answered already
        // The side that decided already knows the outcome, so no PermissionResolved comes back to
        // it.
        EXPECT_TRUE(log.drain().empty());
    }
    // An unknown session and request give false, just as a gate that is already answered does.
    EXPECT_FALSE(server->resolve("nobody", "nothing", PermissionDecision::allowOnce).get());
}

TEST_F(BridgeGateTest, AnswersToQuestionsAllowWithTheAnswersOrDenyWithout) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string first = hold(*server, log, hooks, "q", "one");
    std::string second = hold(*server, log, hooks, "q", "two");

    std::map<std::string, std::string> answers{{"Which colour?", "Blue"}};
    // A plain bool is enough: it is written before set_value and read after the wait on the
    // future, which orders the two accesses between threads.
    bool answered = false;
    std::promise<void> done;
    server->answer("q", first, "Blue", answers, [&](bool value) {
        answered = value;
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_TRUE(answered);
    // With answers present the tool is allowed and the map travels with the directive. With an
    // empty map, as for the second gate, the tool is denied and the text serves as the reason.
    EXPECT_EQ(hooks[0]->result(), (HookDirective{HookDirective::Action::allow,
                                                 std::string("The user answered from Corvane: Blue"), answers}));
    EXPECT_TRUE(server->answer("q", second, "Never mind", {}).get());
    EXPECT_EQ(hooks[1]->result(),
              (HookDirective{HookDirective::Action::deny, std::string("The user answered from Corvane: Never mind"),
                             std::nullopt}));
    EXPECT_FALSE(server->answer("q", second, "again", answers).get());
    EXPECT_TRUE(log.drain().empty());
}

TEST_F(BridgeGateTest, TheFrontGateIsHandedBackAtItsAskTimeOutAndTheNextGetsAFreshClock) {
    // The time-out is in seconds and must be in the file before the gates arrive.
    writePolicy("version: 1\nask_timeout: 1\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer();
    EventLog log(server->events());
    auto start = clock->now();
    std::string first = hold(*server, log, hooks, "ask", "one");
    clock->advance(600ms);
    std::string second = hold(*server, log, hooks, "ask", "two");

    // The time is now 0.99 s, so both gates are still held; the next 10 ms bring it to the front
    // gate's limit of 1 s.
    clock->advance(390ms);
    EXPECT_EQ(held(*server, "ask"), (std::vector<std::string>{first, second}));
    clock->advance(10ms);
    auto firstBack = log.waitFor(resolved(first, PermissionDecision::deferred), 3);
    ASSERT_TRUE(firstBack);
    EXPECT_GE(clock->secondsSince(start), 1.0);
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::deferred));

    // Only now at the front: its ask clock started when the first left (at 1 s), not when it
    // arrived (at 0.6 s), when it would have run out at 1.6 s.
    clock->advance(700ms);
    EXPECT_EQ(held(*server, "ask"), std::vector<std::string>{second});
    clock->advance(300ms);
    auto secondBack = log.waitFor(resolved(second, PermissionDecision::deferred), 3);
    ASSERT_TRUE(secondBack);
    // The margin under one second tolerates rounding in the timestamps.
    EXPECT_GE(secondBack->timestamp.secondsSince(firstBack->timestamp), 0.99);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_FALSE(server->resolve("ask", second, PermissionDecision::allowOnce).get());  // the clock was first
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeGateTest, AnAskTimeOutOfZeroLeavesTheHoldLimitAlone) {
    writePolicy("version: 1\nask_timeout: 0\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    // The argument is the hold limit in seconds. An ask time-out of 0 means no ask clock, not an
    // immediate hand-back: the gate is still there at 29 s and goes at 30 s.
    auto server = startServer(30);
    EventLog log(server->events());
    auto start = clock->now();
    std::string id = hold(*server, log, hooks, "zero", "one");
    clock->advance(29s);
    EXPECT_EQ(held(*server, "zero"), std::vector<std::string>{id});
    clock->advance(1s);
    auto back = log.waitFor(resolved(id, PermissionDecision::deferred), 3);
    ASSERT_TRUE(back);
    EXPECT_GE(clock->secondsSince(start), 30.0);
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::deferred));
}

TEST_F(BridgeGateTest, AGateBehindAnotherIsHandedBackAtItsOwnHoldLimit) {
    writePolicy("version: 1\nask_timeout: 300\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer(4);  // the ask time-out is far beyond the hold limit
    EventLog log(server->events());
    std::string front = hold(*server, log, hooks, "hold", "one");
    // The second gate arrives at 1.5 s. The front one reaches its limit of 4 s after the next 2.5
    // s, and the second at 5.5 s, since the hold limit counts from arrival. Had it restarted at
    // the front, the gate would have stayed until 8 s.
    clock->advance(1500ms);
    auto secondArrived = clock->now();
    std::string behind = hold(*server, log, hooks, "hold", "two");

    clock->advance(2500ms);
    auto frontBack = log.waitFor(resolved(front, PermissionDecision::deferred), 3);
    ASSERT_TRUE(frontBack);  // the front goes first, on its own limit
    EXPECT_EQ(held(*server, "hold"), std::vector<std::string>{behind});
    clock->advance(1500ms);
    auto behindBack = log.waitFor(resolved(behind, PermissionDecision::deferred), 3);
    ASSERT_TRUE(behindBack);
    EXPECT_GE(clock->secondsSince(secondArrived), 4.0);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
}

TEST_F(BridgeGateTest, AHookThatGoesAwayReleasesOnlyItsOwnGate) {
    // The ask time-out is read per gate at arrival: a long one for the gates that must outlast
    // the set-up, a short one for the gate whose fresh clock is measured.
    writePolicy("version: 1\nask_timeout: 60\n");
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer();
    EventLog log(server->events());

    // A raw client is used because the test has to close this connection itself. It is not in the
    // vector, so hooks[0] is the gate of the other session and hooks[1] the one queued behind this
    // gate.
    RawClient leaving(socketPath);
    leaving.write(line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("gone", "one", "make"), true, project))));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    std::string front = requestIDOf(*requested);
    std::string other = hold(*server, log, hooks, "elsewhere", "three");
    writePolicy("version: 1\nask_timeout: 1\n");
    std::string next = hold(*server, log, hooks, "gone", "two");
    // The front leaves at 0.5 s, so the next gate is due at 1.5 s. The check at 1.1 s comes after
    // the 1.0 s at which a clock started on arrival would have run out.
    clock->advance(500ms);

    leaving.close();
    auto back = log.waitFor(resolved(front, PermissionDecision::deferred), 5);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sessionID, "gone");
    EXPECT_EQ(server->heldRequestIDs("gone").get(), std::vector<std::string>{next});
    EXPECT_EQ(server->heldRequestIDs("elsewhere").get(), std::vector<std::string>{other});
    EXPECT_EQ(hooks[0]->stillWaiting(0), true);

    // The next gate became the front then, with a fresh ask clock: it runs out a second after the
    // front left, not a second after it arrived.
    clock->advance(600ms);
    EXPECT_EQ(held(*server, "gone"), std::vector<std::string>{next});
    clock->advance(400ms);
    auto nextBack = log.waitFor(resolved(next, PermissionDecision::deferred), 5);
    ASSERT_TRUE(nextBack);
    EXPECT_GE(nextBack->timestamp.secondsSince(back->timestamp), 0.99);
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
    // This gate arrived while the time-out was 60 seconds and keeps it, although the file has
    // since been changed to 1.
    EXPECT_EQ(server->heldRequestIDs("elsewhere").get(), std::vector<std::string>{other});
}

TEST_F(BridgeGateTest, SessionHandBacksReportUnderTheGivenSession) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string a = hold(*server, log, hooks, "old", "a");
    std::string b = hold(*server, log, hooks, "old", "b");
    std::string c = hold(*server, log, hooks, "ending", "c");
    std::string d = hold(*server, log, hooks, "released", "d");

    // The hand-back is reported under the session that held the gates, not under the one that
    // replaces it.
    server->sessionSuperseded("old", "new").get();
    // Each call is waited for before the next one starts, by callback or by future, so the order
    // of the events below is fixed.
    std::promise<void> ended;
    server->sessionEnded("ending", [&] { ended.set_value(); });
    ended.get_future().wait();
    server->releaseSession("released").get();
    // A session without gates must still complete, and it adds no event.
    server->sessionEnded("unknown").get();

    auto events = log.drain(0.2);
    std::vector<std::pair<std::string, std::string>> got;  // session, request
    for (const auto& e : events) {
        // The lookup gives null for another kind of event, so this also shows that nothing but
        // resolutions was published.
        const auto* value = e.kind.as<AgentEvent::PermissionResolved>();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->decision, PermissionDecision::deferred);
        got.emplace_back(e.sessionID, value->requestID);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"old", a}, {"old", b}, {"ending", c}, {"released", d}}));
    for (auto& hook : hooks) EXPECT_EQ(hook->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeGateTest, AlwaysAllowLetsThePolicySettleTheSessionsOtherGates) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string first = hold(*server, log, hooks, "always", "one", "git status");
    std::string second = hold(*server, log, hooks, "always", "two", "git status --short");
    std::string third = hold(*server, log, hooks, "always", "three", "make install");
    std::string elsewhere = hold(*server, log, hooks, "other", "four", "git status");

    // The agent model has added the rule before it answers.
    writePolicy("version: 1\nallow:\n  - Bash(git status*)\n");
    EXPECT_TRUE(server->resolve("always", first, PermissionDecision::alwaysAllow).get());
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::alwaysAllow));
    EXPECT_EQ(hooks[1]->result(), HookDirective::approved("Bash(git status*)"));
    // The second gate was settled by a rule and not by the person, so its resolution is published,
    // as allowOnce. The hook gets the rule's approval instead of a plain allow.
    auto settled = log.waitFor(resolved(second, PermissionDecision::allowOnce));
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->sessionID, "always");
    // The rule does not cover make install, so this gate goes on waiting for the person.
    EXPECT_TRUE(hooks[2]->stillWaiting());
    EXPECT_TRUE(hooks[3]->stillWaiting(0));  // another session is not settled
    EXPECT_EQ(server->heldRequestIDs("always").get(), std::vector<std::string>{third});

    auto got = recordsSoFar(*server);
    // One record for the gate the policy settled; the person's own decision leaves none.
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
    std::string first = hold(*server, log, hooks, "rule", "one", "npm test");
    std::string second = hold(*server, log, hooks, "rule", "two", "npm test -- --watch");

    std::promise<BridgeServer::ResolveResult> result;
    // With a rule in the options the server writes the policy itself, before it looks at the
    // session's other gates. That is why the second command is approved by a rule that did not
    // exist when it arrived.
    server->resolve("rule", first, PermissionDecision::alwaysAllow,
                    BridgeServer::ResolveOptions{std::string("Bash(npm test*)")},
                    [&](BridgeServer::ResolveResult value) { result.set_value(value); });
    auto value = result.get_future().get();
    // The result says that the gate was held, which project root it belonged to and which decision
    // was applied.
    EXPECT_EQ(value, (BridgeServer::ResolveResult{true, project, PermissionDecision::alwaysAllow}));
    // Both kinds of allow produce the same directive, so comparing with allowOnce is no looser
    // here.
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
    // The path is only composed and never created, so the gate carries a project root that does
    // not exist.
    std::string missing = (home.root() / "no-such-project").string();
    std::string first = hold(*server, log, hooks, "bad", "one", "npm test", missing);
    std::string second = hold(*server, log, hooks, "bad", "two", "npm test -- --watch", missing);

    std::promise<BridgeServer::ResolveResult> result;
    server->resolve("bad", first, PermissionDecision::alwaysAllow,
                    BridgeServer::ResolveOptions{std::string("Bash(npm test*)")},
                    [&](BridgeServer::ResolveResult value) { result.set_value(value); });
    auto value = result.get_future().get();
    // The tool still runs, but the decision comes back as allowOnce, which tells the caller that
    // no lasting rule was made.
    EXPECT_EQ(value, (BridgeServer::ResolveResult{true, missing, PermissionDecision::allowOnce}));
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::allowOnce));
    EXPECT_TRUE(hooks[1]->stillWaiting());  // nothing to settle by
    EXPECT_FALSE(std::filesystem::exists(policyFile));
    // The failed write must not have created the project directory along the way.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(missing)));
    // The log keeps the rule and the error text masked.
    EXPECT_TRUE(capture.contains("policy", "failed to persist policy rule '<private>' — <private>"));
}

TEST_F(BridgeGateTest, StopHandsEveryGateBackThenEndsTheStream) {
    std::vector<std::unique_ptr<Hook>> hooks;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    std::string a = hold(*server, log, hooks, "s1", "a");
    std::string b = hold(*server, log, hooks, "s2", "b");
    server->stop();
    for (auto& hook : hooks) EXPECT_EQ(hook->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_TRUE(log.waitFor(resolved(a, PermissionDecision::deferred)));
    EXPECT_TRUE(log.waitFor(resolved(b, PermissionDecision::deferred)));
    // An empty result means that the stream has ended, so no event can follow the hand-backs.
    EXPECT_FALSE(server->events().pop());  // ended after them
    EXPECT_THROW(UnixSocketClient::send(socketPath, {BridgeEnvelope::hello()}, false, 1), SocketError);
    // A late decision still completes, with false, instead of leaving its future pending.
    EXPECT_FALSE(server->resolve("s1", a, PermissionDecision::allowOnce).get());
    // Stopping twice has to be harmless, because the server may be stopped by hand and then
    // destroyed.
    server->stop();
}

TEST_F(BridgeGateTest, DestroyedFromItsOwnCompletionItHandsTheGatesBackAndCloses) {
    std::vector<std::unique_ptr<Hook>> hooks;
    auto server = startServer();
    // This handle is taken from the server beforehand, as the stream is read after the server is
    // gone.
    auto events = server->events();
    EventLog log(events);
    std::string first = hold(*server, log, hooks, "own", "one");
    std::string second = hold(*server, log, hooks, "own", "two");

    // The completion runs on the server's executor: the server goes from inside its own task.
    std::promise<void> asked, destroyed;
    server->resolve("own", first, PermissionDecision::allowOnce, {}, [&](BridgeServer::ResolveResult result) {
        // Waits until the calling thread has returned from resolve. Without it, the reset could
        // destroy the server while that call is still running inside it.
        asked.get_future().wait();
        EXPECT_TRUE(result.held);
        server.reset();
        destroyed.set_value();
    });
    asked.set_value();
    // A destructor that waited for the very task it runs in would never finish; the bounded wait
    // reports that as a failure.
    ASSERT_EQ(destroyed.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(hooks[0]->result(), HookDirective::from(PermissionDecision::allowOnce));
    // The gate that was not decided is handed back by the destructor, as stop would do.
    EXPECT_EQ(hooks[1]->result(), HookDirective::from(PermissionDecision::deferred));
    EXPECT_TRUE(log.waitFor(resolved(second, PermissionDecision::deferred)));
    EXPECT_FALSE(events.pop());  // ended after it
    EXPECT_THROW(UnixSocketClient::send(socketPath, {BridgeEnvelope::hello()}, false, 1), SocketError);
}

TEST_F(BridgeGateTest, APeerOfAnotherUserReachesNothing) {
    BridgeServerOptions options;
    // Replaces the lookup of the peer's user, so the test's own connection appears to come from a
    // different user id.
    options.socket.peerUser = [](int) -> std::optional<uid_t> { return ::getuid() + 1; };
    auto server = startServer(BridgeServer::longestHold, options);
    EventLog log(server->events());
    RawClient stranger(socketPath);
    stranger.write(line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("x", "t", "ls"), true, project))));
    // An empty text means that the connection was closed without a byte, not even an ack.
    EXPECT_EQ(stranger.readToEnd(), "");
    EXPECT_TRUE(log.drain(0.1).empty());
}

}  // namespace
}  // namespace corvane
