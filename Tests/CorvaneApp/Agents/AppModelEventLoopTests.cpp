/*
 * Feeds hook events to a running app model and checks how it takes them in: in order, without
 * loss, with observers told, and with the session table and gate log saved. Events arrive on the
 * bridge's threads and are applied on the main thread, so a test sends, then runs the event loop
 * through waitUntil until the effect shows. The refreshRequested signal serves as the count of
 * handled events, and files are read back through their own stores. Other tests restart the model,
 * or start it without a working bridge.
 */
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <thread>

#include "AppModelTestSupport.hpp"
#include "Policy/GateLogStore.hpp"
#include "SessionTexts/SessionRegistry.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Answers 0 when stat fails, as it does before the first save, so callers can skip that value.
ino_t inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// Leaves starting the model to each test, because some must first put a policy, a log or a session
// table in place for it to find.
class AppModelEventLoopTest : public AppModelTest {};

TEST_F(AppModelEventLoopTest, AnEventIsAppliedAndSavedOneDelayLater) {
    startModel();
    int changes = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++changes; });
    send(payload("SessionStart", sessionStart("s1"), false, "/work/app"));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    // The project name is the last part of the working folder: "/work/app" gives "app".
    EXPECT_EQ(session("s1").projectName, "app");
    EXPECT_GE(changes, 1);
    // Not written at once: the save waits for a quiet moment.
    EXPECT_FALSE(std::filesystem::exists(stateFile("sessions.json")));
    // Two seconds cover the delay before the save; the file's existence is the sign that the
    // delayed write has run.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(stateFile("sessions.json")); }, 2s));
    auto saved = SessionRegistry(stateFile("sessions.json")).load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->sessions.count("s1"), 1u);
    EXPECT_EQ(modeOf(stateFile("sessions.json")), 0600u);
}

TEST_F(AppModelEventLoopTest, ABurstOfEventsIsWrittenOnce) {
    startModel();
    // Counts handled events, so the watch on the file begins once all ten are in the table.
    int applied = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++applied; });
    for (int i = 0; i < 10; ++i)
        send(payload("UserPromptSubmit", {{"session_id", "s1"}, {"prompt", "step " + std::to_string(i)}}));
    ASSERT_TRUE(waitUntil([&] { return applied == 10; }));
    // Every write replaces the file (a new inode); one write gives one inode.
    std::set<ino_t> seen;
    // The condition never holds, so waitUntil runs the event loop for the full 1200 ms and looks
    // at the file at each poll. Its result is ignored on purpose.
    waitUntil(
        [&] {
            if (ino_t inode = inodeOf(stateFile("sessions.json"))) seen.insert(inode);
            return false;
        },
        1200ms);
    // One inode means one replacement of the file; a save for each event could have shown up to
    // ten. An empty set would mean that nothing was saved.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AppModelEventLoopTest, AStaleEventTellsNoObserver) {
    startModel();
    Date now = Date::now();
    // The time is given explicitly, so that the next event can be dated before it no matter how
    // fast the test runs.
    send(payload("UserPromptSubmit", {{"session_id", "s1"}, {"prompt", "first"}}, false, std::nullopt, std::nullopt,
                 std::nullopt, now));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    int observed = 0;
    QObject::connect(model.get(), &AppModel::stateChanged, [&] { ++observed; });
    int calls = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++calls; });
    send(payload("UserPromptSubmit", {{"session_id", "s1"}, {"prompt", "older"}}, false, std::nullopt, std::nullopt,
                 std::nullopt, now.addingSeconds(-60)));
    // The stale event, dated a minute earlier, still asks for a refresh. That marks it as handled;
    // without it, zero observed changes could just mean that it had not arrived.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(session("s1").lastPrompt, "first");
}

TEST_F(AppModelEventLoopTest, SupersededSessionsHandBackTheirGates) {
    startModel();
    // Two sessions of one agent process on one terminal; the second one's activity is older, so
    // neither replaces the other. A third, newer one replaces both.
    TerminalInfo terminal{"xterm", std::string("/dev/pts/9"), std::nullopt, std::nullopt};
    Date now = Date::now();
    auto first = sendWaiting(payload("PreToolUse", bash("a", "make"), true, "/w", terminal, 4242, now));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("a"); }));
    // Arrives after "a" but is dated ten seconds before it, which is what lets both gates stay
    // pending side by side.
    auto second =
        sendWaiting(payload("PreToolUse", bash("b", "make test"), true, "/w", terminal, 4242, now.addingSeconds(-10)));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("b"); }));
    ASSERT_TRUE(hasPendingGate("a"));
    // One second after "a" and eleven after "b", on the same terminal and process, so it is newer
    // than both.
    send(payload("SessionStart", sessionStart("c"), false, "/w", terminal, 4242, now.addingSeconds(1)));
    ASSERT_TRUE(waitUntil([&] { return isReady(first); }));
    ASSERT_TRUE(waitUntil([&] { return isReady(second); }));
    auto a = first.get();
    auto b = second.get();
    ASSERT_TRUE(a && b);
    // Nobody decided anything, so the hooks are told to let the agent ask for itself rather than
    // to allow or deny.
    EXPECT_EQ(a->action, HookDirective::Action::deferToAgent);
    EXPECT_EQ(b->action, HookDirective::Action::deferToAgent);
    ASSERT_TRUE(waitUntil([&] { return hasSession("c"); }));
    EXPECT_EQ(session("a").status, SessionStatus::done);
    EXPECT_EQ(session("b").status, SessionStatus::done);
    // A gate left in the bridge would keep a hook waiting for a session that is already done.
    EXPECT_EQ(bridge->heldGateCount().get(), 0u);
}

TEST_F(AppModelEventLoopTest, AutomaticDecisionsAreLoggedAndCapped) {
    // Written before the start, together with the full log below, so that both are there when the
    // model comes up.
    writeFile(globalPolicy(), "version: 1\nallow:\n  - Bash(git status)\n");
    GateLog full;
    PermissionRequest old;
    old.id = "old";
    old.toolName = "Read";
    old.summary = "Read a file";
    // Fills the log newest first: i = 0 is dated 1500 and i = 499 is dated 1001.
    for (int i = 0; i < 500; ++i)
        full.records.push_back(
            GateRecord::from(old, GateOutcome::allowedOnce, std::nullopt, std::nullopt, Date{1000.0 + (500 - i)}));
    GateLogStore(stateFile("gates.json")).save(full);
    startModel();
    auto reply = sendWaiting(payload("PreToolUse", bash("s1", "git status"), true, "/w"));
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action, HookDirective::Action::allow);
    ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.front().outcome == GateOutcome::autoAllowed; }));
    // One record went in at the front of 500, so one had to leave for the size to stay the same.
    EXPECT_EQ(model->gateLog().records.size(), 500u);
    // The entry dated 1001 (i = 499) was dropped, which leaves i = 498 last: 1000 + (500 - 498) =
    // 1002.
    EXPECT_EQ(model->gateLog().records.back().decidedAt, (Date{1000.0 + 2}));  // the oldest one went
    ASSERT_TRUE(waitUntil(
        [&] {
            return GateLogStore(stateFile("gates.json")).load().records.front().outcome == GateOutcome::autoAllowed;
        },
        2s));
    EXPECT_EQ(modeOf(stateFile("gates.json")), 0600u);
}

TEST_F(AppModelEventLoopTest, RestoresTheCacheWithoutGates) {
    {
        startModel();
        auto held = sendWaiting(payload("PreToolUse", bash("s1", "make"), true, "/w"));
        ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));
        // Saves while the gate is pending, so that a gate kept in the file would show up after the
        // restart.
        model->persistNow();
        // The model goes before the bridge it works with; both must be gone before startModel
        // builds them again.
        model.reset();
        bridge->stop();
        bridge.reset();
        // Lets the first hook call end before the second start, so nothing of it runs on into the
        // new model.
        held.wait();
    }
    startModel();
    ASSERT_TRUE(hasSession("s1"));
    EXPECT_FALSE(session("s1").pendingPermission.has_value());
    // The hook that waited is gone and no answer could reach it, so the session must not come back
    // as waiting.
    EXPECT_EQ(session("s1").status, SessionStatus::idle);
}

TEST_F(AppModelEventLoopTest, ABridgeThatCannotStartIsLoggedOnceAndTheModelGoesOn) {
    SessionState table;
    AgentSession restored;
    restored.id = "r1";
    restored.agent = AgentKind::claudeCode;
    restored.projectName = "p";
    restored.status = SessionStatus::idle;
    restored.lastActivity = Date::now();
    table.sessions["r1"] = restored;
    // Puts a session on disk first, so the test can tell that restoring works without the bridge.
    SessionRegistry(stateFile("sessions.json")).save(table, {});
    // A socket folder whose path is far too long for a Unix socket address.
    home.setEnv("XDG_DATA_HOME", (home.root() / std::string(120, 'x')).string());
    // Begins before the start, since the failure is logged while the model comes up.
    LogCapture log;
    startModel();
    EXPECT_FALSE(model->bridgeRunning());
    EXPECT_TRUE(hasSession("r1"));
    size_t failures = 0;
    // Only the fixed beginning of the message is compared (rfind at position 0); the reason after
    // it may differ from system to system.
    for (const auto& line : log.lines())
        if (line.category == "bridge" && line.message.rfind("bridge failed to start — ", 0) == 0) ++failures;
    EXPECT_EQ(failures, 1u);
}

TEST_F(AppModelEventLoopTest, ClearingAllSessionsWritesAnEmptyTableAndHandsGatesBack) {
    startModel();
    auto held = sendWaiting(payload("PreToolUse", bash("s1", "make"), true, "/w"));
    send(payload("SessionStart", sessionStart("s2")));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1") && hasSession("s2"); }));
    // Demo sessions are added as well, so that clearing has to take them along with the real ones.
    model->seedDemo(3600);
    model->clearAllSessions();
    EXPECT_TRUE(model->state().sessions.empty());
    // Loaded with no wait after the call, so the write cannot have been left to the usual delay.
    // An empty table must be there, not merely no file.
    auto saved = SessionRegistry(stateFile("sessions.json")).load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->sessions.empty());
    ASSERT_TRUE(waitUntil([&] { return isReady(held); }));
    auto directive = held.get();
    ASSERT_TRUE(directive);
    // Clearing is not a decision on the request, so the hook is sent back to its agent.
    EXPECT_EQ(directive->action, HookDirective::Action::deferToAgent);
}

TEST_F(AppModelEventLoopTest, ObserversAreToldWhichSessionsChanged) {
    startModel();
    send(payload("SessionStart", sessionStart("s1"), false, "/work/one"));
    send(payload("SessionStart", sessionStart("s2"), false, "/work/two"));
    // Both sessions exist before the observer is connected, so their start events do not turn up
    // in its list.
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1") && hasSession("s2"); }));
    std::vector<std::vector<std::string>> told;
    QObject::connect(model.get(), &AppModel::sessionsChanged,
                     [&](const std::vector<std::string>& ids) { told.push_back(ids); });
    int refreshed = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++refreshed; });
    send(payload("UserPromptSubmit", {{"session_id", "s2"}, {"prompt", "build it"}}));
    // One refresh means that the one event was handled, so the size of the list can be checked
    // exactly.
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::vector<std::string>{"s2"});

    // A session superseded in its terminal is named together with the one that replaced it.
    TerminalInfo terminal{"xterm", std::string("/dev/pts/7"), std::nullopt, std::nullopt};
    Date now = Date::now();
    send(payload("SessionStart", sessionStart("old"), false, "/w", terminal, 777, now));
    ASSERT_TRUE(waitUntil([&] { return hasSession("old") && session("old").jumpTarget.has_value(); }));
    // Drops the reports about "old" appearing, so what follows is about its replacement.
    told.clear();
    send(payload("SessionStart", sessionStart("new"), false, "/w", terminal, 777, now.addingSeconds(1)));
    ASSERT_TRUE(waitUntil([&] { return hasSession("old") && session("old").status == SessionStatus::done; }));
    // Compared as a whole, so both ids must come in one report and in this order.
    const std::vector<std::string> both{"new", "old"};
    EXPECT_NE(std::find(told.begin(), told.end(), both), told.end());
    // Other reports may come as well, but none may name "s1" or "s2", which did not change.
    for (const auto& ids : told)
        for (const auto& id : ids) EXPECT_TRUE(id == "new" || id == "old") << id;
    EXPECT_EQ(session("old").status, SessionStatus::done);
}

TEST_F(AppModelEventLoopTest, ABurstAppliesEveryEventInOrder) {
    startModel();
    int refreshed = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++refreshed; });
    // The events of a burst cross to the main thread in batches; none may be lost or reordered.
    constexpr int kEvents = 200;
    // Each event a millisecond after the one before, so that none is stale.
    const Date start = Date::now();
    // Sends from a second thread, so the main thread is already taking events in while later ones
    // still arrive.
    std::thread sender([this, start] {
        for (int i = 0; i < kEvents; ++i)
            send(payload("UserPromptSubmit", {{"session_id", "burst"}, {"prompt", "step " + std::to_string(i)}}, false,
                         std::nullopt, std::nullopt, std::nullopt, start.addingSeconds(i / 1000.0)));
    });
    // The result is kept rather than asserted here: leaving the test before the join would destroy
    // a running std::thread, which ends the process.
    bool all = waitUntil([&] { return refreshed == kEvents; }, 20s);
    sender.join();
    ASSERT_TRUE(all);
    // The prompt of the last event, "step 199", must win. Events applied out of order would leave
    // an older one as stale, and the count above rules out a lost one.
    EXPECT_EQ(session("burst").lastPrompt, "step " + std::to_string(kEvents - 1));
}

TEST_F(AppModelEventLoopTest, ABurstOfAutomaticDecisionsIsLoggedWithEveryActivity) {
    writeFile(globalPolicy(), "version: 1\nallow:\n  - Bash(git status)\n");
    startModel();
    // The decisions and the events come from the bridge's threads and cross together; none may be
    // left behind once the calls stop.
    constexpr int kCalls = 30;
    // Holds all thirty replies open at once, so the calls overlap instead of following one
    // another.
    std::vector<std::future<std::optional<HookDirective>>> replies;
    for (int n = 0; n < kCalls; ++n)
        replies.push_back(
            sendWaiting(payload("PreToolUse", bash("auto-" + std::to_string(n), "git status"), true, "/w")));
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(replies.begin(), replies.end(), [](auto& reply) { return isReady(reply); }); }));
    for (auto& reply : replies) {
        auto directive = reply.get();
        ASSERT_TRUE(directive);
        EXPECT_EQ(directive->action, HookDirective::Action::allow);
    }
    // The exact count covers both mistakes: a decision left behind gives fewer than 30, one logged
    // twice gives more.
    ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.size() == static_cast<size_t>(kCalls); }));
    for (const auto& record : model->gateLog().records) EXPECT_EQ(record.outcome, GateOutcome::autoAllowed);
    ASSERT_TRUE(waitUntil([&] {
        // The log may be full while some events are still on their way, so the sessions are waited
        // for on their own.
        for (int n = 0; n < kCalls; ++n)
            if (!hasSession("auto-" + std::to_string(n))) return false;
        return true;
    }));
}

TEST_F(AppModelEventLoopTest, EventsThatComeOneByOneAreEachApplied) {
    startModel();
    // Each event comes once the one before was applied, at every moment of the main thread's
    // catch-up after it (taken by the hop, by the timer, or after the timer found it quiet).
    const Date start = Date::now();
    // Repeated because the timing differs from round to round; the dates rise by a millisecond, so
    // no round's event is stale.
    for (int n = 0; n < 25; ++n) {
        SCOPED_TRACE(n);
        std::string prompt = "step " + std::to_string(n);
        send(payload("UserPromptSubmit", {{"session_id", "one-by-one"}, {"prompt", prompt}}, false, std::nullopt,
                     std::nullopt, std::nullopt, start.addingSeconds(n / 1000.0)));
        // Waits for this very prompt, since the session exists from the first round on and would
        // satisfy a weaker check at once.
        ASSERT_TRUE(waitUntil([&] { return hasSession("one-by-one") && session("one-by-one").lastPrompt == prompt; }));
    }
}
