/*
 * Runs the model's liveness pass on demand and checks what it does to sessions, held gates, usage
 * and titles. A test starts the model through startWithPasses(), sends hook calls over the real
 * socket, waits until the model shows them, and only then calls pass(). Tests about agent
 * processes inject the process table, so changing it between two passes decides what the next pass
 * sees. Silence is produced by backdating a call's receivedAt instead of waiting. Usage, session
 * names and transcripts reach the model as files written below the temporary home.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "AppModelTestSupport.hpp"
#include "SessionNames/SessionNameCache.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Support/ChildProcess.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// A process table the test changes between passes; an absent table stands for a failed read.
struct FakeProcesses {
    // Guards table, so that set() and the captured function may run on different threads.
    std::mutex mutex;
    // Starts as a successful read that found no process, which counts as a miss for a watched
    // agent; std::nullopt counts as nothing at all.
    std::optional<ProcessSnapshot> table = ProcessSnapshot{};
    // Counts failed reads too, because the increment comes before the table is looked at.
    std::atomic<int> reads{0};

    void set(std::optional<ProcessSnapshot> snapshot) {
        std::lock_guard lock(mutex);
        table = std::move(snapshot);
    }
    // The returned function keeps a pointer to this object, so the object must outlive the model
    // that calls it. TearDown() resets the model before the fixture's own members are destroyed,
    // which keeps that order.
    std::function<std::optional<ProcessSnapshot>()> capture() {
        return [this] {
            ++reads;
            std::lock_guard lock(mutex);
            return table;
        };
    }
};

// The command matters as much as the pid: a table with "node /usr/local/bin/claude --resume" keeps
// the session of that pid alive, while one with a python3 command does not.
ProcessSnapshot tableWith(int32_t pid, const std::string& command) {
    return ProcessSnapshot(std::vector<ProcessSnapshot::Entry>{{pid, 1, std::nullopt, command}});
}

}  // namespace

class AppModelLivenessTest : public AppModelTest {
protected:
    // Runs one liveness pass now (the periodic pause is an hour in these tests).
    void pass() {
        // Read before the pass is started, so that a pass finishing inside runLivenessPass() is
        // still noticed.
        int before = passes;
        model->runLivenessPass();
        ASSERT_TRUE(waitUntil([&] { return passes > before; }));
    }

    // The signal can be connected only after startModel() has created the model. A test that
    // called startModel() directly would leave passes at 0, and pass() would run into its timeout.
    void startWithPasses(AppModelEnvironment made) {
        startModel(std::move(made));
        QObject::connect(model.get(), &AppModel::livenessPassFinished, [this] { ++passes; });
    }

    int passes = 0;
    FakeProcesses processes;
};

// The first pass finds process 4321, the second is the first miss and the third is the second
// miss, which ends the session. Ending it must also answer the hook call that is still held, or
// the agent would stay blocked on a gate nobody can decide any more.
TEST_F(AppModelLivenessTest, AGoneAgentIsEndedAfterTwoPassesAndItsGateHandedBack) {
    auto made = environment();
    made.captureProcesses = processes.capture();
    startWithPasses(std::move(made));
    // Set before any pass, because the initial empty table would already count as a miss.
    processes.set(tableWith(4321, "node /usr/local/bin/claude --resume"));
    auto held = sendWaiting(payload("PreToolUse", bash("s1", "make"), true, "/w", std::nullopt, 4321));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));

    pass();
    EXPECT_EQ(session("s1").status, SessionStatus::needsAttention);
    processes.set(ProcessSnapshot{});  // the agent has gone
    LogCapture log;
    pass();
    EXPECT_NE(session("s1").status, SessionStatus::done);  // one miss is not enough
    pass();
    EXPECT_EQ(session("s1").status, SessionStatus::done);
    EXPECT_TRUE(log.contains("session", "liveness declared session <private> dead (agent process gone)"));
    // Polled first, since get() on its own would block this thread until the directive came or the
    // 20 s timeout of sendWaiting() ran out.
    ASSERT_TRUE(waitUntil([&] { return isReady(held); }));
    auto directive = held.get();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action, HookDirective::Action::deferToAgent);
}

// The misses go 1, 1, 2. If the failed read added one, the session would already be done at the
// middle check; if it reset the count, the last pass would be a first miss and leave the session
// open.
TEST_F(AppModelLivenessTest, AFailedProcessReadKeepsTheMissesAsTheyAre) {
    auto made = environment();
    made.captureProcesses = processes.capture();
    startWithPasses(std::move(made));
    send(payload("SessionStart", sessionStart("s1"), false, "/w", std::nullopt, 777));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    processes.set(ProcessSnapshot{});
    pass();  // one miss
    processes.set(std::nullopt);
    pass();  // nothing observed: still one miss
    EXPECT_NE(session("s1").status, SessionStatus::done);
    processes.set(ProcessSnapshot{});
    pass();  // the second miss
    EXPECT_EQ(session("s1").status, SessionStatus::done);
}

// Process 555 is in the table on both passes, but its command does not read as the agent, so each
// pass counts a miss just as if the pid were absent.
TEST_F(AppModelLivenessTest, AReusedProcessIdCountsAsGone) {
    auto made = environment();
    made.captureProcesses = processes.capture();
    startWithPasses(std::move(made));
    processes.set(tableWith(555, "/usr/bin/python3 server.py"));
    send(payload("SessionStart", sessionStart("s1"), false, "/w", std::nullopt, 555));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    pass();
    pass();
    EXPECT_EQ(session("s1").status, SessionStatus::done);
}

// The payload carries no agent pid, so the pass has nothing to look up and must leave the process
// table unread.
TEST_F(AppModelLivenessTest, NoProcessReadWithoutAnyProcessToWatch) {
    auto made = environment();
    made.captureProcesses = processes.capture();
    startWithPasses(std::move(made));
    send(payload("SessionStart", sessionStart("s1")));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    pass();
    EXPECT_EQ(processes.reads.load(), 0);
}

TEST_F(AppModelLivenessTest, ARealAgentProcessThatExitsEndsItsSession) {
    // A process whose command line reads as Claude Code: /bin/sleep started under the name "claude".
    auto agent = ChildProcess::start("/bin/sleep", {"30"}, {.argv0 = "claude"});
    pid_t child = agent.pid();
    auto made = environment();
    made.captureProcesses = [] { return ProcessSnapshot::capture(); };  // the real /proc table
    startWithPasses(std::move(made));
    send(payload("SessionStart", sessionStart("s1"), false, "/w", std::nullopt, child));
    ASSERT_TRUE(waitUntil([&] { return hasSession("s1"); }));
    // Two passes, because after a single one a live process could not be told from a first miss.
    pass();
    pass();
    EXPECT_EQ(session("s1").status, SessionStatus::idle);  // alive: never missed
    agent.signal(SIGKILL);
    // Without this wait the next pass could still find the dying process, and the two passes below
    // would yield only one miss.
    ASSERT_TRUE(waitUntil([&] { return agent.finished(); }));
    pass();
    pass();
    EXPECT_EQ(session("s1").status, SessionStatus::done);
}

// One pass must treat four sessions differently. It has to stay at one: "quiet" names process
// 9001, which the empty table of environment() lacks, so this pass is also its first miss and a
// second would end it.
TEST_F(AppModelLivenessTest, SilentSessionsAreDemotedRetiredAndPruned) {
    startWithPasses(environment());
    Date now = Date::now();
    // Running and silent for 601 s: becomes idle, its last activity unchanged.
    send(payload("UserPromptSubmit", {{"session_id", "quiet"}, {"prompt", "go"}}, false, std::nullopt,
                 TerminalInfo{"xterm", std::string("/dev/pts/4"), std::nullopt, std::nullopt}, 9001,
                 now.addingSeconds(-601)));
    // Running, silent for 901 s and without a process to watch: retired.
    send(payload("UserPromptSubmit", {{"session_id", "orphan"}, {"prompt", "go"}}, false, std::nullopt, std::nullopt,
                 std::nullopt, now.addingSeconds(-901)));
    // Running but recent: untouched.
    send(payload("UserPromptSubmit", {{"session_id", "busy"}, {"prompt", "go"}}));
    // Finished 31 s ago: pruned.
    send(payload("SessionEnd", {{"session_id", "over"}}, false, std::nullopt, std::nullopt, std::nullopt,
                 now.addingSeconds(-31)));
    ASSERT_TRUE(waitUntil(
        [&] { return hasSession("quiet") && hasSession("orphan") && hasSession("busy") && hasSession("over"); }));
    // Checked before the pass, to show that the old timestamp alone does not demote the session on
    // arrival.
    ASSERT_EQ(session("quiet").status, SessionStatus::running);
    Date quietActivity = session("quiet").lastActivity;
    LogCapture log;
    int changes = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++changes; });
    pass();
    EXPECT_EQ(session("quiet").status, SessionStatus::idle);
    EXPECT_EQ(session("quiet").lastActivity, quietActivity);
    EXPECT_EQ(session("orphan").status, SessionStatus::done);
    EXPECT_TRUE(log.contains("session", "retiring quiet session <private> (no individual liveness signal)"));
    EXPECT_EQ(session("busy").status, SessionStatus::running);
    EXPECT_FALSE(hasSession("over"));
    EXPECT_GE(changes, 1);
    // State is saved after a delay, 0.3 s in environment(), so the file may appear well after the
    // pass has finished.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(stateFile("sessions.json")); }, 2s));
}

// Observers are told once for the first snapshot, not for the identical one, and once more when
// the file vanishes. The comparison goes by content, so rewriting the file alone is no change,
// while a missing file clears the usage.
TEST_F(AppModelLivenessTest, UsageIsReadAndObserversAreToldOnlyOfChanges) {
    startWithPasses(environment());
    int told = 0;
    QObject::connect(model.get(), &AppModel::usageChanged, [&] { ++told; });
    UsageSnapshot snapshot;
    snapshot.fiveHour = RateLimitWindow{42.5, Date{2000000000.0}};
    snapshot.capturedAt = Date{1900000000.0};
    snapshot.save(stateFile("usage.json"));
    pass();
    ASSERT_TRUE(model->usage().has_value());
    EXPECT_EQ(model->usage()->fiveHour->usedPercentage, 42.5);
    EXPECT_EQ(told, 1);
    snapshot.save(stateFile("usage.json"));  // the same content again
    pass();
    EXPECT_EQ(told, 1);
    std::filesystem::remove(stateFile("usage.json"));
    pass();
    EXPECT_FALSE(model->usage().has_value());
    EXPECT_EQ(told, 2);
}

TEST_F(AppModelLivenessTest, AUsageNoticeAsksTheIslandToLookAgain) {
    auto made = environment();
    startWithPasses(std::move(made));
    // The agents must be on for a usage notice to be raised. The refresh counter is connected
    // afterwards, so whatever this call announces is not counted.
    model->setAgentsOn(true);
    int changes = 0;
    QObject::connect(model.get(), &AppModel::refreshRequested, [&] { ++changes; });
    UsageSnapshot snapshot;
    snapshot.sevenDay = RateLimitWindow{96.0, Date::now().addingSeconds(3600)};
    snapshot.capturedAt = Date::now();
    snapshot.save(stateFile("usage.json"));
    pass();
    ASSERT_TRUE(model->usageAlerts().notice().has_value());
    EXPECT_EQ(*model->usageAlerts().notice(), UsageAlert::Notice::nearLimit(UsageAlert::Window::sevenDay, 96));
    EXPECT_EQ(changes, 1);
}

// All three sessions point at the same transcript, so their titles can differ only through a
// recorded name or a title given at the start.
TEST_F(AppModelLivenessTest, TitlesComeFromNamesFirstThenTranscripts) {
    startWithPasses(environment());
    auto transcript = home.root() / "t.jsonl";
    writeFile(transcript, R"({"type":"summary","summary":"Fix the login page"})"
                          "\n");
    send(payload("SessionStart", {{"session_id", "named"}, {"transcript_path", transcript.string()}}, false, "/w"));
    send(payload("SessionStart", {{"session_id", "plain"}, {"transcript_path", transcript.string()}}, false, "/w"));
    send(payload("SessionStart",
                 {{"session_id", "explicit"}, {"transcript_path", transcript.string()}, {"session_title", "Chosen"}},
                 false, "/w"));
    ASSERT_TRUE(waitUntil([&] { return hasSession("named") && hasSession("plain") && hasSession("explicit"); }));
    SessionNameCache::record("named", "Billing work", Date::now(), stateFile("session-names.json"));
    SessionNameCache::record("explicit", "Renamed", Date::now(), stateFile("session-names.json"));
    pass();
    EXPECT_EQ(session("named").title, "Billing work");
    EXPECT_EQ(session("explicit").title, "Renamed");  // a name still applies to an explicit title
    // Recorded names are in place when the pass finishes, but a transcript title may arrive later
    // and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return session("plain").title == "Fix the login page"; }));
    // Looked at again now that a transcript title has come through, as a late one could have
    // replaced the name.
    EXPECT_EQ(session("named").title, "Billing work");  // the name wins over the transcript
}
