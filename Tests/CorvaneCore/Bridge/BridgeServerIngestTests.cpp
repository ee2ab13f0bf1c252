/*
 * Follows hook payloads from the socket to the answer and to the event stream. A payload is
 * decoded into events, numbered from its received time, and published with a jump target in front
 * when the process or tty is known. A blocking permission request is put to the policy: a matching
 * rule answers at once and publishes an activity line in place of the request, and otherwise the
 * gate is held. Payloads that open no gate are answered with an ack. The tests also pin the order
 * of events, records and answers, the per-session numbering, and what stays behind when a session
 * or connection ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "BridgeTestSupport.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Integrations/ClaudeStyleHookDecoder.hpp"
#include "Socket/SocketError.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane {
namespace {

using namespace test;

class BridgeIngestTest : public BridgeServerTest {};

TEST_F(BridgeIngestTest, AnUnknownSourceGetsOneAckAndPublishesNothing) {
    auto server = startServer();
    EventLog log(server->events());
    // The source has to match exactly: an unknown one, an empty one and the right one in the wrong
    // case are treated alike.
    for (std::string source : {"cursor", "", "Claude-Code"}) {
        SCOPED_TRACE(source);
        auto payload = hookPayload(bashRequest("s1", "t1", "ls"), true, project);
        payload.source = source;
        RawClient hook(socketPath);
        hook.write(line(BridgeEnvelope::hello()) + line(BridgeEnvelope::hookPayload(payload)));
        // Reading to the end gives all that was written before the server closed, so this also
        // shows that the hello got no reply of its own.
        EXPECT_EQ(hook.readToEnd(), line(BridgeEnvelope::ack()));
    }
    EXPECT_TRUE(log.drain().empty());
}

TEST_F(BridgeIngestTest, NoDecodedEventsPublishNothingEvenWithAProcess) {
    auto server = startServer();
    EventLog log(server->events());
    // A hook event that decodes to nothing and text that is not JSON end the same way, with an ack
    // and no error.
    for (std::string json : {claudeJSON("s1", "SubagentStop"), std::string("not json at all")}) {
        SCOPED_TRACE(json);
        auto payload = hookPayload(json, true, project);
        // A process and a tty would normally yield a jump target, but it is only published in
        // front of decoded events, and here there are none.
        payload.agentPID = 4242;
        payload.terminal = TerminalInfo{"xterm", std::string("/dev/pts/3"), std::nullopt, std::nullopt};
        Hook hook(socketPath, payload);
        EXPECT_EQ(hook.result(), std::nullopt);  // an ack ends the wait without a directive
    }
    EXPECT_TRUE(log.drain().empty());
}

TEST_F(BridgeIngestTest, AJumpTargetGoesInFrontOfTheDecodedEvents) {
    auto server = startServer();
    EventLog log(server->events());
    Date received = Date::fromMilliseconds(1'800'000'000'123.0);

    // A process or a tty is enough for a target, while a terminal name alone is not. In the first
    // case the terminal's third value, w1, does not reach the target.
    struct Case {
        const char* name;
        std::optional<int32_t> pid;
        std::optional<TerminalInfo> terminal;
        std::optional<JumpTarget> expected;
    } cases[] = {
        {"process and tty", 77, TerminalInfo{"kitty", std::string("/dev/pts/9"), std::string("w1"), std::nullopt},
         JumpTarget{std::string("kitty"), std::string("/dev/pts/9"), std::nullopt, std::nullopt, 77}},
        {"process alone", 78, std::nullopt, JumpTarget{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 78}},
        {"tty alone", std::nullopt, TerminalInfo{"xterm", std::string("/dev/pts/2"), std::nullopt, std::nullopt},
         JumpTarget{std::string("xterm"), std::string("/dev/pts/2"), std::nullopt, std::nullopt, std::nullopt}},
        {"terminal without tty", std::nullopt, TerminalInfo{"xterm", std::nullopt, std::nullopt, std::nullopt},
         std::nullopt},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string session = "jump-" + std::to_string(round++);
        auto payload =
            hookPayload(claudeJSON(session, "UserPromptSubmit", {{"prompt", "hello"}}), false, project, received);
        payload.agentPID = c.pid;
        payload.terminal = c.terminal;
        Hook hook(socketPath, payload);
        EXPECT_EQ(hook.result(), std::nullopt);

        auto prompt = log.waitFor(
            [&](const AgentEvent& e) { return e.sessionID == session && e.kind.is<AgentEvent::PromptSubmitted>(); });
        ASSERT_TRUE(prompt);
        // The target is published before the prompt, so once the prompt has been seen the log
        // already holds both.
        auto published = log.all();
        std::vector<AgentEvent> ofSession;
        for (const auto& e : published)
            if (e.sessionID == session) ofSession.push_back(e);
        // Without a target the prompt is the session's only event.
        if (!c.expected) {
            ASSERT_EQ(ofSession.size(), 1u);
            continue;
        }
        ASSERT_EQ(ofSession.size(), 2u);
        const AgentEvent& jump = ofSession[0];
        ASSERT_TRUE(jump.kind.is<AgentEvent::JumpTargetUpdated>());
        EXPECT_EQ(jump.kind.as<AgentEvent::JumpTargetUpdated>()->target, *c.expected);
        // The target takes the number just before the prompt's, and the payload's received time as
        // its timestamp.
        EXPECT_EQ(jump.sequence, prompt->sequence - 1);
        EXPECT_EQ(jump.timestamp, received);
        EXPECT_EQ(jump.agent, AgentKind::claudeCode);
        EXPECT_EQ(jump.questionStep, std::nullopt);
    }
}

TEST_F(BridgeIngestTest, AnAllowRuleAnswersAtOnceAndPublishesTheActivityInstead) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\n");
    auto server = startServer();
    EventLog log(server->events());
    Date received = Date::fromMilliseconds(1'800'000'000'000.0);
    auto payload = hookPayload(bashRequest("s-allow", "tool-1", "ls -la"), true, project, received);
    // The process id adds a jump target in front, which is what moves the activity to the second
    // number.
    payload.agentPID = 500;

    Hook hook(socketPath, payload);
    auto directive = hook.result();
    ASSERT_TRUE(directive);
    EXPECT_EQ(*directive, HookDirective::approved("Bash(ls *)"));
    EXPECT_EQ(directive->reason, "Approved by Corvane policy rule Bash(ls *)");

    // Decoding the same call here gives the label the server should use, so the test does not
    // repeat the decoder's wording.
    auto request = ClaudeStyleHookDecoder::permissionRequest("Bash", nlohmann::json{{"command", "ls -la"}}, received,
                                                             std::string("tool-1"));
    auto activity = log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::Activity>(); });
    ASSERT_TRUE(activity);
    // The command stands in when the decoder has no activity text for the tool.
    std::string label = request.activity ? *request.activity : *request.command;
    EXPECT_EQ(activity->kind.as<AgentEvent::Activity>()->summary, "Auto-approved · " + label);
    // Numbers start at the received time in milliseconds: the jump target takes 1'800'000'000'000
    // and the activity that number plus 1.
    uint64_t base = 1'800'000'000'000;
    EXPECT_EQ(activity->sequence, base + 1);  // the permission event's own number and time
    EXPECT_EQ(activity->timestamp, received);
    log.drain();
    // Two events in all, the target and the activity; the request itself is not published when a
    // rule answers.
    ASSERT_EQ(log.all().size(), 2u);
    EXPECT_TRUE(log.all()[0].kind.is<AgentEvent::JumpTargetUpdated>());
    for (const auto& e : log.all()) EXPECT_FALSE(isPermissionRequested(e));

    auto got = recordsSoFar(*server);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].outcome, GateOutcome::autoAllowed);
    EXPECT_EQ(got[0].agent, "claude-code");
    EXPECT_EQ(got[0].projectRoot, project);
    EXPECT_EQ(got[0].toolName, "Bash");
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeIngestTest, AnAutomaticDecisionsLineFollowsALanguageChosenWhileServing) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\n");
    auto server = startServer();
    EventLog log(server->events());
    // The language is shared by the whole process. A destructor puts it back even when an ASSERT
    // or the skip leaves the test early.
    struct Restore {
        ~Restore() { l10n::setUp("en"); }
    } restore;
    // The return to English at the end shows that the line is worded for each call and not kept
    // from an earlier one.
    const struct {
        const char* language;
        const char* prefix;
    } rounds[]{{"en", "Auto-approved \u00b7 "},
               {"es", "Aprobado autom\u00e1ticamente \u00b7 "},
               {"en", "Auto-approved \u00b7 "}};
    int number = 0;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.language);
        l10n::setUp(round.language);
        // The current language differs from the requested one when its catalogue could not be
        // loaded, and the prefix could not match then.
        if (std::string(round.language) != l10n::currentLanguage())
            GTEST_SKIP() << "the Spanish catalogue is not built beside the tests";
        // A session for each round keeps the wait below from accepting an activity of an earlier
        // round.
        const std::string session = "s-language-" + std::to_string(number++);
        Hook hook(socketPath, hookPayload(bashRequest(session, "tool-" + session, "ls -la"), true, project));
        ASSERT_TRUE(hook.result());
        auto activity = log.waitFor(
            [&](const AgentEvent& e) { return e.sessionID == session && e.kind.is<AgentEvent::Activity>(); });
        ASSERT_TRUE(activity);
        const std::string& summary = activity->kind.as<AgentEvent::Activity>()->summary;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(summary.rfind(round.prefix, 0), 0u) << summary;
    }
}

TEST_F(BridgeIngestTest, ADenyRuleAnswersAtOnceWithTheRefusal) {
    writePolicy("version: 1\ndeny:\n  - Bash(curl *)\n");
    auto server = startServer();
    EventLog log(server->events());
    Date received = Date::fromMilliseconds(1'800'000'000'000.0);
    Hook hook(socketPath, hookPayload(bashRequest("s-deny", "tool-2", "curl example.com"), true, project, received));
    auto directive = hook.result();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action, HookDirective::Action::deny);
    // The reason names both the rule and the policy file, so the agent can tell the user what
    // refused the call.
    EXPECT_EQ(directive->reason,
              "Denied by Corvane policy rule Bash(curl *). The user's policy file is .corvane/policy.yaml.");

    auto request = ClaudeStyleHookDecoder::permissionRequest("Bash", nlohmann::json{{"command", "curl example.com"}},
                                                             received, std::string("tool-2"));
    // A denied call is labelled with the decoder's refusal text if there is one, and otherwise
    // with the command.
    std::string label = request.refusal ? *request.refusal : *request.command;
    auto activity = log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::Activity>(); });
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->kind.as<AgentEvent::Activity>()->summary, "Auto-denied · " + label);
    auto got = recordsSoFar(*server);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].outcome, GateOutcome::autoDenied);
}

// Puts the text in place in the same inode, with the same modification time each time, so that
// only the change time and the contents tell the versions apart.
// Every version is padded with a comment to the same size.
void rewriteInPlace(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The padding length is an unsigned subtraction, which would wrap to a huge number for a
    // longer text. Each file comes to 42 bytes: a rule text of 16, for example, is followed by the
    // hash sign, 24 fill characters and a line break.
    ASSERT_LT(text.size(), 40u);
    {
        // Truncating an existing file keeps its inode. The block closes the stream before the
        // times are set, as a later flush would move the modification time again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text << "#" << std::string(40 - text.size(), 'x') << "\n";
    }
    // Sets the access and modification times. The change time cannot be set this way and moves
    // with each rewrite.
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each of the two files edited in place between two calls (same size, same second): the very next
// call is answered by the edited rules.
TEST_F(BridgeIngestTest, AnEditOfEitherPolicyFileAnswersTheVeryNextCall) {
    const auto projectFile = PolicyStore::projectFilePath(project);
    // One server goes through all the steps in this order, and the first three each reverse the
    // answer before them, so rules kept from the previous call would show. The project's rules use
    // another pattern, in which the question mark stands for the s of ls, so the directive also
    // tells which file decided.
    struct Step {
        const char* name;
        std::filesystem::path file;
        std::string text;
        HookDirective expected;
    } steps[] = {
        {"the person's allow", policyFile, "allow:\n  - Bash(ls *)\n", HookDirective::approved("Bash(ls *)")},
        {"the person's deny", policyFile, "deny:\n  - Bash(ls *)\n", HookDirective::denied("Bash(ls *)")},
        {"the project's deny", projectFile, "deny:\n  - Bash(l? *)\n", HookDirective::denied("Bash(l? *)")},
        {"the project's allow", projectFile, "allow:\n  - Bash(l? *)\n", HookDirective::approved("Bash(l? *)")},
    };
    auto server = startServer();
    int call = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Replaces the person's rule for ls with one that does not concern Bash. Otherwise the
        // deny left by the second step could answer in place of the project's file.
        if (step.file == projectFile) rewriteInPlace(policyFile, "allow:\n  - Read\n");
        rewriteInPlace(step.file, step.text);
        std::string tool = "tool-" + std::to_string(++call);
        Hook hook(socketPath, hookPayload(bashRequest("s-edit", tool, "ls -la"), true, project));
        auto directive = hook.result();
        ASSERT_TRUE(directive);
        EXPECT_EQ(*directive, step.expected);
    }
}

TEST_F(BridgeIngestTest, TheAutomaticActivityLinesAreLocalized) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\ndeny:\n  - Bash(curl *)\n");
    l10n::setUp("es");
    // Restores the language on every way out of the test, including a failed ASSERT.
    struct BackToEnglish {
        ~BackToEnglish() { l10n::setUp("en"); }
    } backToEnglish;
    auto server = startServer();
    EventLog log(server->events());
    struct Case {
        const char* command;
        const char* prefix;
    } cases[] = {{"ls -la", "Aprobado automáticamente · "}, {"curl x", "Denegado automáticamente · "}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Hook hook(socketPath, hookPayload(bashRequest("s-es", "t" + std::to_string(n++), c.command), true, project));
        EXPECT_TRUE(hook.result());
        // A wait goes on from the last event it returned, so the second round gets the second
        // activity although both share one session.
        auto activity = log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::Activity>(); });
        ASSERT_TRUE(activity);
        EXPECT_TRUE(activity->kind.as<AgentEvent::Activity>()->summary.starts_with(c.prefix))
            << activity->kind.as<AgentEvent::Activity>()->summary;
    }
}

TEST_F(BridgeIngestTest, AskHoldsTheGateAndASecondOneQueuesBehind) {
    // Optionals allow the hooks to be declared ahead of the server and still connect only once it
    // is listening.
    std::optional<Hook> first, second;  // before the server, which hands their gates back when it goes
    auto server = startServer();
    EventLog log(server->events());
    // No rule covers this command, so the request is left to the person.
    first.emplace(socketPath, hookPayload(bashRequest("s-ask", "a", "make build"), true, project));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    second.emplace(socketPath, hookPayload(bashRequest("s-ask", "b", "make test"), true, project));
    auto requestedToo = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requestedToo);

    EXPECT_TRUE(first->stillWaiting());
    EXPECT_TRUE(second->stillWaiting());
    // Gates are listed in order of arrival, with the front one first.
    EXPECT_EQ(server->heldRequestIDs("s-ask").get(),
              (std::vector<std::string>{requestIDOf(*requested), requestIDOf(*requestedToo)}));
    // Records are for decisions the policy makes; holding a gate leaves none.
    EXPECT_TRUE(recordsSoFar(*server).empty());
    EXPECT_TRUE(server->resolve("s-ask", requestIDOf(*requested), PermissionDecision::allowOnce).get());
    EXPECT_EQ(first->result(), HookDirective::from(PermissionDecision::allowOnce));
    // Allowing the front gate once says nothing about the one behind it, which stays held.
    EXPECT_TRUE(second->stillWaiting());
}

TEST_F(BridgeIngestTest, ANonBlockingPermissionRequestIsNoGate) {
    // This rule would refuse any Bash call, so an ack in reply shows that a request which does not
    // block never reaches the policy.
    writePolicy("version: 1\ndeny:\n  - Bash\n");
    auto server = startServer();
    EventLog log(server->events());
    RawClient hook(socketPath);
    hook.write(line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("s-nb", "t", "ls"), false, project))));
    EXPECT_EQ(hook.readToEnd(), line(BridgeEnvelope::ack()));
    // The request is still published, so it can be shown although nobody can answer it.
    EXPECT_TRUE(log.waitFor(isPermissionRequested));
    EXPECT_TRUE(recordsSoFar(*server).empty());  // the policy was not asked
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeIngestTest, ASessionEndPublishesItsEventsThenHandsTheGatesBack) {
    auto server = startServer();
    EventLog log(server->events());
    // The held request carries a time a day ahead, so the server's own numbers must follow it.
    Date ahead = clock->date().addingSeconds(86400);
    Hook gate(socketPath, hookPayload(bashRequest("s-end", "g", "make"), true, project, ahead));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);

    // Ending the session answers two connections: this hook gets its ack, and the waiting gate
    // gets a deferral.
    Hook end(socketPath, hookPayload(claudeJSON("s-end", "SessionEnd"), false, project));
    EXPECT_EQ(end.result(), std::nullopt);
    EXPECT_EQ(gate.result(), HookDirective::from(PermissionDecision::deferred));

    auto ended = log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::SessionEnded>(); });
    auto deferred = log.waitFor(resolved(requestIDOf(*requested), PermissionDecision::deferred));
    ASSERT_TRUE(ended);
    ASSERT_TRUE(deferred);
    EXPECT_EQ(deferred->sessionID, "s-end");
    EXPECT_EQ(deferred->agent, AgentKind::claudeCode);
    // A number taken from the clock alone would lie about 86'400'000 below the request's and make
    // the hand-back look older than the request it ends.
    EXPECT_EQ(deferred->sequence, requested->sequence + 1);  // one past the last published number
    EXPECT_EQ(deferred->questionStep, std::nullopt);
    // The session's own events first, then the hand-back.
    size_t endAt = 0, deferAt = 0;
    for (size_t i = 0; i < log.all().size(); ++i) {
        if (log.all()[i].kind.is<AgentEvent::SessionEnded>()) endAt = i;
        if (log.all()[i].kind.is<AgentEvent::PermissionResolved>()) deferAt = i;
    }
    EXPECT_LT(endAt, deferAt);
}

TEST_F(BridgeIngestTest, TheServersOwnNumbersFollowTheClockWhenNothingIsAhead) {
    auto server = startServer();
    EventLog log(server->events());
    // The received time is 1'000'000 ms after the epoch, far behind the server's clock, so the
    // request gets a very low number.
    Hook gate(socketPath,
              hookPayload(bashRequest("s-clock", "g", "make"), true, project, Date::fromMilliseconds(1'000'000.0)));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    clock->advance(90.0);  // the server's own clock, not the payload's time
    uint64_t before = static_cast<uint64_t>(clock->date().milliseconds());
    server->sessionEnded("s-clock").get();
    uint64_t after = static_cast<uint64_t>(clock->date().milliseconds());
    auto deferred = log.waitFor(resolved(requestIDOf(*requested), PermissionDecision::deferred));
    ASSERT_TRUE(deferred);
    // The hand-back is numbered from the server's clock in milliseconds. One past the request's
    // number would be near 1'000'000 and fall far below this range.
    EXPECT_GE(deferred->sequence, before);
    EXPECT_LE(deferred->sequence, after);
    EXPECT_EQ(gate.result(), HookDirective::from(PermissionDecision::deferred));
}

TEST_F(BridgeIngestTest, EndedSessionsLeaveNoNumberingBehind) {
    auto server = startServer();
    EventLog log(server->events());
    for (std::string id : {"s-a", "s-b", "s-c"}) {
        Hook start(socketPath, hookPayload(claudeJSON(id, "UserPromptSubmit", {{"prompt", "go"}}), false, project));
        EXPECT_EQ(start.result(), std::nullopt);
    }
    // Numbering is kept per session; it has to be dropped with the session, or the server would
    // gather an entry for each one it ever saw.
    ASSERT_TRUE(waitUntil([&] { return server->numberedSessionCount().get() == 3u; }));
    // One ends by its own hook, one is handed back by the application.
    Hook end(socketPath, hookPayload(claudeJSON("s-a", "SessionEnd"), false, project));
    EXPECT_EQ(end.result(), std::nullopt);
    ASSERT_TRUE(log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::SessionEnded>(); }));
    server->sessionEnded("s-b").get();
    // Only s-c is left: both ways of ending a session must clear its entry.
    EXPECT_EQ(server->numberedSessionCount().get(), 1u);
}

TEST_F(BridgeIngestTest, HelloDirectiveAndAckFromAClientAreIgnored) {
    auto server = startServer();
    EventLog log(server->events());
    RawClient hook(socketPath);
    // An ack and a directive normally travel from the server to the hook; arriving from a client,
    // they must not be answered or acted upon.
    hook.write(line(BridgeEnvelope::hello(99)) + line(BridgeEnvelope::ack()) +
               line(BridgeEnvelope::directive(HookDirective::from(PermissionDecision::deny))));
    // No value means that the end was not reached within the time given, unlike an empty text,
    // which means a closed connection.
    EXPECT_FALSE(hook.readToEnd(0.2));  // nothing written back, connection left open
    // The same connection is still usable, and only the payload brings the ack and the close.
    hook.write(line(BridgeEnvelope::hookPayload(hookPayload(claudeJSON("s-h", "SessionStart"), false, project))));
    EXPECT_EQ(hook.readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_TRUE(log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::SessionStarted>(); }));
}

// A call the socket thread answers itself has its events published, and the handler told, before
// the answer is written: the hook's client finds them there at once, without waiting.
TEST_F(BridgeIngestTest, AnAnswerComesAfterItsEventsAndItsRecord) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\ndeny:\n  - Bash(curl *)\n");
    auto server = startServer();
    // The stream is read directly, because a log that waits for events would hide one that arrives
    // after the answer.
    auto stream = server->events();
    struct Case {
        const char* name;
        HookPayload payload;
        bool recorded;
        // Lambdas without captures convert to this function pointer, so each case can name the
        // kind of event it expects.
        bool (*published)(const AgentEvent&);
    } cases[] = {
        {"allowed", hookPayload(bashRequest("s-now", "t1", "ls -la"), true, project), true,
         [](const AgentEvent& e) { return e.kind.is<AgentEvent::Activity>(); }},
        {"denied", hookPayload(bashRequest("s-now", "t2", "curl x"), true, project), true,
         [](const AgentEvent& e) { return e.kind.is<AgentEvent::Activity>(); }},
        // Waiting for its ack, as a blocking hook does; no permission request, so no gate.
        {"no gate", hookPayload(claudeJSON("s-now", "UserPromptSubmit", {{"prompt", "go"}}), true, project), false,
         [](const AgentEvent& e) { return e.kind.is<AgentEvent::PromptSubmitted>(); }},
    };
    size_t recordsBefore = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hook hook(socketPath, c.payload);
        // Returns once the answer is in; whatever is checked next must have happened before it.
        hook.result();
        auto first = stream.tryPop();  // no waiting: it is there already
        ASSERT_TRUE(first);
        EXPECT_TRUE(c.published(*first));
        // Each call publishes a single event, and nothing is left to arrive from the case before.
        EXPECT_EQ(stream.tryPop(), std::nullopt);
        // The records are also written from the server's side, so they are read under their lock.
        std::lock_guard lock(recordsLock);
        EXPECT_EQ(records.size(), recordsBefore + (c.recorded ? 1 : 0));
        recordsBefore = records.size();
    }
}

// Calls of one session sent one after the other, each after the answer to the one before, from
// hooks that either socket thread may serve: their events come in the calls' order.
TEST_F(BridgeIngestTest, CallsAnsweredOneAfterAnotherPublishInTheirOrder) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\n");
    auto server = startServer();
    EventLog log(server->events());
    constexpr int kCalls = 40;
    const Date start = clock->date();
    for (int n = 0; n < kCalls; ++n) {
        // A millisecond apart, so that an event overtaken by a later one would be stale.
        Date received = start.addingSeconds(n / 1000.0);
        HookPayload payload =
            n % 2 == 0 ? hookPayload(bashRequest("s-row", "t" + std::to_string(n), "ls " + std::to_string(n)), true,
                                     project, received)
                       : hookPayload(claudeJSON("s-row", "UserPromptSubmit", {{"prompt", std::to_string(n)}}), true,
                                     project, received);  // waits for its ack
        Hook hook(socketPath, payload);
        hook.result();
    }
    // The last call is number 39, an odd one and so a prompt. An odd kCalls would end on an
    // allowed command, and the wait below would find no match.
    const std::string last = std::to_string(kCalls - 1);
    ASSERT_TRUE(log.waitFor([&](const AgentEvent& e) {
        const auto* prompt = e.kind.as<AgentEvent::PromptSubmitted>();
        return prompt && prompt->prompt == last;
    }));
    const auto& published = log.all();
    // One event for each call, which lets the index in the log stand for the call's number.
    ASSERT_EQ(published.size(), static_cast<size_t>(kCalls));
    for (int n = 0; n < kCalls; ++n) {
        SCOPED_TRACE(n);
        const AgentEvent& event = published[static_cast<size_t>(n)];
        if (n % 2 == 0) {
            ASSERT_TRUE(event.kind.is<AgentEvent::Activity>());
            EXPECT_NE(event.kind.as<AgentEvent::Activity>()->summary.find("ls " + std::to_string(n)),
                      std::string::npos);
        } else {
            ASSERT_TRUE(event.kind.is<AgentEvent::PromptSubmitted>());
            EXPECT_EQ(event.kind.as<AgentEvent::PromptSubmitted>()->prompt, std::to_string(n));
        }
        if (n > 0) {
            // Numbers must rise strictly within a session, even where the event before was
            // published for the other kind of call.
            EXPECT_GT(event.sequence, published[static_cast<size_t>(n - 1)].sequence);
        }
    }
}

// One connection that brings a gate left to the person and, behind it in the same write, a call
// the policy answers: the answer waits for the gate to be opened, its events come after the
// gate's, and the answer's close hands the held gate back.
TEST_F(BridgeIngestTest, ACallBehindAHeldGateOnItsConnectionFollowsItAndEndsIt) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\n");
    auto server = startServer();
    EventLog log(server->events());
    RawClient hook(socketPath);
    hook.write(line(BridgeEnvelope::hello()) +
               line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("s-held", "g", "make"), true, project))) +
               line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("s-next", "a", "ls -l"), true, project))));
    // The only directive is the one for the second call. The held gate gets none, because the
    // connection closes with this answer.
    EXPECT_EQ(hook.readToEnd(), line(BridgeEnvelope::directive(HookDirective::approved("Bash(ls *)"))));

    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    auto deferred = log.waitFor(resolved(requestIDOf(*requested), PermissionDecision::deferred));
    ASSERT_TRUE(deferred);
    EXPECT_EQ(deferred->sessionID, "s-held");
    // Session and kind are joined into one text so that a single comparison covers the whole
    // sequence of events.
    std::vector<std::string> order;
    for (const auto& event : log.all()) order.push_back(event.sessionID + " " + std::string(event.kind.name()));
    EXPECT_EQ(order,
              (std::vector<std::string>{"s-held permissionRequested", "s-next activity", "s-held permissionResolved"}));
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

// The ends of connections answered at once leave nothing held behind, and a held gate's hook
// going away still hands its gate back, among many answered calls.
TEST_F(BridgeIngestTest, AHeldGatesHookGoingAwayAmongAnsweredCallsHandsItBack) {
    writePolicy("version: 1\nallow:\n  - Bash(ls *)\n");
    auto server = startServer();
    EventLog log(server->events());
    // Held through a pointer so that the test can drop this one connection while the server and
    // the log live on.
    auto held = std::make_unique<RawClient>(socketPath);
    held->write(line(BridgeEnvelope::hello()) +
                line(BridgeEnvelope::hookPayload(hookPayload(bashRequest("s-gone", "g", "make"), true, project))));
    auto requested = log.waitFor(isPermissionRequested);
    ASSERT_TRUE(requested);
    // Each of these connections opens, is answered and closes; none of those closes may be taken
    // for the end of the held one.
    for (int n = 0; n < 20; ++n) {
        Hook hook(socketPath, hookPayload(bashRequest("s-busy", "t" + std::to_string(n), "ls -a"), true, project));
        EXPECT_EQ(hook.result(), HookDirective::approved("Bash(ls *)"));
    }
    // The held gate has outlasted the other connections and is still the only one.
    EXPECT_EQ(server->heldGateCount().get(), 1u);
    held.reset();  // the hook goes away
    EXPECT_TRUE(log.waitFor(resolved(requestIDOf(*requested), PermissionDecision::deferred)));
    EXPECT_EQ(server->heldGateCount().get(), 0u);
}

TEST_F(BridgeIngestTest, StartFailsWithTheSocketError) {
    // A Unix socket address holds a path of little more than 100 bytes, 108 on Linux, so the 120
    // fill characters alone are already too long.
    std::string tooLong = sockets.root().string() + "/" + std::string(120, 'x');
    BridgeServer server(AgentRegistry::builtIn(), tooLong, PolicyEngine(PolicyStore(policyFile)), 10);
    EXPECT_THROW(server.start(), SocketError);
    // Stopping has to work after a failed start as well, and it ends the stream, so the pop below
    // returns without a value instead of waiting.
    server.stop();
    EXPECT_FALSE(server.events().pop());
}

}  // namespace
}  // namespace corvane
