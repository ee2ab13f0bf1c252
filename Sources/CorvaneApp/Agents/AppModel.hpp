#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "Foundation/Date.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/GateLogStore.hpp"
#include "Policy/PolicyStore.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "SessionTexts/LivenessTracker.hpp"
#include "SessionTexts/SessionRegistry.hpp"
#include "SessionTexts/TerminalTrouble.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/SessionOrder.hpp"
#include "Sessions/SessionState.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Wire/ProcessSnapshot.hpp"
#endif

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

class AgentRegistry;
class DefaultsStore;
class MainThreadHop;
class UsageCounts;

// What the agent model is made with; the defaults are the application's own. (A type of its own
// rather than nested, so that it can be a defaulted argument of the model's constructor.)
struct AppModelEnvironment {
    using Completion = std::function<void(std::optional<TerminalTrouble>)>;

    // How the model reaches the terminals: bring an agent's terminal forward, or open a new one
    // running Claude Code (with a prompt when given). Each reports its trouble, or none, through
    // the completion, on any thread.
    struct TerminalJumper {
        std::function<void(const AgentSession&, Completion)> jump;
        std::function<void(const std::optional<std::string>& prompt, Completion)> openTerminalRunningClaude;
    };

    // The process table, read off the main thread; none when it cannot be read.
    std::function<std::optional<ProcessSnapshot>()> captureProcesses;
    const AgentRegistry* registry = nullptr;  // the built-in agents when absent
    DefaultsStore* defaults = nullptr;        // the settings; required
    TerminalJumper terminals;
    // Pause of the debounced saves and between liveness passes (tests shorten them).
    double saveDelay = 1.0;
    double livenessPause = 5.0;
    // How long a finished session stays before a liveness pass drops it (AppModel::kPruneAge).
    double pruneAge = 30;
};

// The application's one model of agent sessions, on the Qt main thread. It reads the bridge
// server's events in order and folds each into the session table, hands superseded sessions back
// to the bridge server, keeps the log of gate decisions, and saves both (one second after the last
// change, and at once on request). Every few seconds it checks that each session's agent process
// still runs, retires silent sessions, prunes finished ones, refreshes the usage snapshot and gives
// sessions the titles their agents chose. The person's answers come back through resolve(),
// answer() and dismissReceipt(); terminal jumps and the quick prompt through jump() and
// submitQuickPrompt(). Demo mode seeds two pretend sessions.
class AppModel final : public QObject {
    Q_OBJECT
public:
    using Completion = AppModelEnvironment::Completion;
    using TerminalJumper = AppModelEnvironment::TerminalJumper;
    using Environment = AppModelEnvironment;

    static constexpr double kRestoreRetention = 120;
    static constexpr size_t kGateLogCapacity = 500;
    static constexpr int64_t kStrikesToDeath = 2;
    static constexpr double kIdleDemotionAge = 600;
    static constexpr double kEvictionAge = 900;
    static constexpr double kPruneAge = 30;
    static constexpr double kTranscriptRescan = 30;
    static constexpr std::string_view kDeclinedSuggestionsKey = "policy.declinedSuggestions";
    static constexpr std::string_view kDemoClaude = "demo-claude";
    static constexpr std::string_view kDemoCodex = "demo-codex";
    static constexpr std::string_view kDemoRequest = "req-1";

    explicit AppModel(std::shared_ptr<BridgeServer> bridge, AppModelEnvironment environment = AppModelEnvironment(),
                      QObject* parent = nullptr);
    ~AppModel() override;

    // Loads the gate log and the session cache, then starts reading the bridge server and the
    // liveness passes. Called once.
    void start();

    // --- Observed values.
    const SessionState& state() const { return state_; }
    // The table's display order, counts and focused gate, read without copying the table.
    const SessionOrder& order() const { return order_; }
    const std::optional<UsageSnapshot>& usage() const { return usage_; }
    const std::optional<TerminalTrouble>& terminalTrouble() const { return terminalTrouble_; }
    void setTerminalTrouble(std::optional<TerminalTrouble> trouble);

    // Whether the island shows agents; the usage alerts are checked only while it does.
    bool agentsOn() const { return agentsOn_; }
    void setAgentsOn(bool on) { agentsOn_ = on; }

    UsageAlertModel& usageAlerts() { return *usageAlerts_; }
    const GateLog& gateLog() const { return gateLog_; }
    BridgeServer& bridge() { return *bridge_; }
    bool bridgeRunning() const { return bridgeRunning_; }

    // One liveness pass now (the periodic task runs them 5 s apart); nothing while one runs.
    void runLivenessPass();

    // --- Persistence.
    void persistNow();
    void persistGateLogNow();
    // The settings' edits of the running log, saved at once: the model is the log's one writer,
    // so an edit of the file alone would be undone by its next save.
    void removeGateRecords(const std::function<bool(const GateRecord&)>& drop);
    void clearGateLog();
    // Forgets every session and hands back the gates they still hold.
    void clearAllSessions();

    // --- The person's answers.
    void answer(const AgentSession& clicked, const std::string& choice,
                const std::map<std::string, std::string>& answers);
    void resolve(const AgentSession& clicked, PermissionDecision decision,
                 std::optional<int64_t> atQuestion = std::nullopt);
    void dismissReceipt(const AgentSession& clicked);
    // The one rule suggestion to offer now, computed afresh on every read.
    std::optional<PolicySuggestion> ruleSuggestion() const;
    void declineSuggestion(const PolicySuggestion& suggestion);
    // Writes the chosen candidate as a rule of the suggestion's kind, to the project's policy
    // (`forProject`) or the person's, and only then declines the suggestion. A project rule for a
    // suggestion without a project does nothing. When the rule cannot be written the suggestion
    // stays, the detail goes to the log and the person's sentence is returned.
    std::optional<std::string> acceptSuggestion(const PolicySuggestion& suggestion, const RuleCandidate& candidate,
                                                bool forProject);

    // --- Terminals.
    void jump(const AgentSession& session);
    // Trims the text; false at once for a blank prompt. `done` gets whether a terminal opened.
    void submitQuickPrompt(const std::string& text, std::function<void(bool)> done);
    void startClaudeSession();

    // Where the model counts sessions, answers, terminal jumps and quick prompts; none by default.
    void setUsageCounts(UsageCounts* usage) { usageCounts_ = usage; }

    // --- Demo mode.
    // The demo gates expire after `gateTimeoutSeconds`, which the launch reads.
    void seedDemo(double gateTimeoutSeconds);
    const std::set<std::string>& demoIDs() const { return demoIDs_; }

signals:
    // The session table differs from what it was.
    void stateChanged();
    // The same change, naming the sessions whose records changed, appeared or went away (emitted
    // just before stateChanged), so that an observer can refresh those alone.
    void sessionsChanged(const std::vector<std::string>& ids);
    void usageChanged();
    void terminalTroubleChanged();
    void livenessPassFinished();
    // Asks observers to read the model again: after every event from the bridge (a stale one that
    // changed nothing included), after every change the model makes itself, and when the usage
    // alerts raised a notice.
    void refreshRequested();
    // A terminal came forward or opened for the person, who now looks there.
    void navigatedAway();
    // An app moment for the island's feedback: "approved" (with the decision) or "denied".
    void momentHappened(const std::string& moment, const std::optional<std::string>& detail, corvane::Date at);
    // The running gate log gained a record (a decision of the person's or of the rules).
    void gateRecorded();

private:
    // Event loop and saves (AppModel.cpp).
    void startBridge();
    // Applies the bridge's events that have come, in order; how many it took.
    size_t drainEvents();
    // The policy's decisions that came from the bridge since the last look, into the gate log, and
    // the events; whether there was anything.
    bool takeBridgeNews();
    // The catch-up timer's look at the bridge while its events keep coming.
    void catchUpWithBridge();
    // Hands back every gate of the sessions (as superseded by `successor` when given), in order;
    // `done` runs on the main thread after the last.
    void handBack(const std::vector<std::string>& ids, const std::optional<std::string>& successor,
                  std::function<void()> done);
    void finishEvent(const AgentEvent& event);
    void scheduleSave();
    void scheduleGateSave();
    void appendGateRecord(GateRecord record);
    // Applies one event to the table, telling observers when the table changed.
    std::vector<std::string> apply(const AgentEvent& event);
    // Runs one reducer call on the table in place and tells observers which sessions changed. Only
    // the named session's record is compared before and after (the sessions it superseded always
    // change), so the cost does not grow with the number of sessions.
    std::vector<std::string> changeSession(const std::string& sessionID,
                                           const std::function<std::vector<std::string>(SessionState&)>& mutation);
    // Removes finished sessions quiet for long, telling observers which went; returns how many.
    size_t pruneSessions(Date now);
    // Replaces the whole table (restore, clear), telling observers only when it differs.
    void setState(SessionState state);
    void announceChanged(std::vector<std::string> ids);
    AgentEvent modelEvent(const AgentSession& session, AgentEvent::Kind kind, Date timestamp) const;
    // After a change the model made itself: a save soon, and observers asked to read again.
    void changed();

    // Liveness, usage and titles (AppModelLiveness.cpp).
    void scheduleLivenessPass();
    void reconcileLiveness(std::function<void()> done);
    void finishLivenessPass(std::vector<std::string> ended, bool tableChanged, std::function<void()> done);
    void refreshUsage();
    void resolveTitles();
    void applyTitle(const std::string& title, const AgentSession& record);

    // Answers (AppModelAnswers.cpp).
    struct LiveGate {
        AgentSession session;
        PermissionRequest request;
    };
    std::optional<LiveGate> liveGate(const AgentSession& clicked) const;

    // Demo (AppModelTerminals.cpp).
    void expireDemoGate(const std::string& sessionID, const std::string& requestID);

    std::shared_ptr<BridgeServer> bridge_;
    Environment environment_;
    const AgentRegistry registry_;
    DefaultsStore& defaults_;
    std::shared_ptr<MainThreadHop> hop_;

    SessionState state_;
    SessionOrder order_;  // follows state_ in announceChanged
    SessionRegistry sessionRegistry_;
    std::set<std::string> demoIDs_;
    int64_t demoGateSeconds_ = 0;
    LivenessTracker liveness_{kStrikesToDeath};
    std::map<std::string, Date> lastTranscriptScan_;
    std::optional<UsageSnapshot> usage_;
    std::unique_ptr<UsageAlertModel> usageAlerts_;
    std::optional<TerminalTrouble> terminalTrouble_;
    UsageCounts* usageCounts_ = nullptr;
    PolicyStore policyStore_;
    GateLogStore gateLogStore_;
    GateLog gateLog_;

    QTimer saveTimer_;
    QTimer gateSaveTimer_;
    QTimer livenessTimer_;
    QTimer demoGateExpiry_;
    // While the bridge's events keep coming, takes them a few milliseconds apart (startBridge).
    QTimer bridgeCatchUp_;
    // After a burst of hook calls, the memory it needed goes back to the system once it is quiet.
    QTimer releaseMemory_;
    int drainedSinceRelease_ = 0;
    bool started_ = false;
    bool agentsOn_ = false;
    bool bridgeRunning_ = false;
    bool applyingEvent_ = false;
    // Set while a hop that takes the bridge's events and decisions is queued on the main thread, or
    // the catch-up timer runs: a burst of them costs one wake-up every few milliseconds rather than
    // one per event. Shared with the bridge's threads.
    std::shared_ptr<std::atomic<bool>> drainQueued_ = std::make_shared<std::atomic<bool>>(false);
    // The policy's decisions on their way from the bridge's threads.
    struct PendingGateRecords {
        std::mutex mutex;
        std::vector<GateRecord> records;
    };
    std::shared_ptr<PendingGateRecords> pendingGateRecords_ = std::make_shared<PendingGateRecords>();
    bool passRunning_ = false;  // an event waits for its superseded sessions to be handed back
};

}  // namespace corvane
