/*
 * Repeats a pass over the session table that ends sessions whose agent process has gone, demotes
 * long-silent ones to idle, retires others, and then refreshes usage and titles. A pass starts in
 * runLivenessPass, takes a process snapshot through BlockingWork and continues in
 * finishLivenessPass, whose last step calls the `done` callback that restarts the timer. The table
 * can change while a background job runs, so results are matched by session id and the session is
 * looked up again before it is changed.
 */
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Foundation/Log.hpp"
#include "Integrations/AgentIntegration.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "SessionNames/SessionNameCache.hpp"
#include "SessionNames/SessionTitles.hpp"

namespace corvane {

namespace {

// Copied from a session before the snapshot is taken, so the callback holds no reference into
// `state_.sessions`, which may have changed by then.
struct Watched {
    std::string id;
    AgentKind agent;
    int32_t pid;
};

}  // namespace

// The pause counts from the end of the previous pass, so passes never overlap.
void AppModel::scheduleLivenessPass() { livenessTimer_.start(); }

void AppModel::runLivenessPass() {
    // A pass can outlive this call while its snapshot is pending; a request made meanwhile is
    // dropped, not queued.
    if (passRunning_) return;
    passRunning_ = true;
    // Only the completion callback starts the timer again, so every path through a pass must end
    // by calling `done`, or the checks stop for good.
    livenessTimer_.stop();
    reconcileLiveness([this] {
        passRunning_ = false;
        emit livenessPassFinished();
        scheduleLivenessPass();
    });
}

void AppModel::reconcileLiveness(std::function<void()> done) {
    // 1. Process check: only sessions whose agent process is known.
    std::vector<Watched> watched;
    for (const auto& [id, session] : state_.sessions)
        if (session.jumpTarget && session.jumpTarget->agentPID)
            watched.push_back({id, session.agent, *session.jumpTarget->agentPID});
    // With nobody to watch, no snapshot is taken and the remaining steps run at once, before this
    // call returns.
    if (watched.empty()) {
        finishLivenessPass({}, false, std::move(done));
        return;
    }
    BlockingWork::run(
        this, environment_.captureProcesses,
        [this, watched = std::move(watched), done = std::move(done)](std::optional<ProcessSnapshot> snapshot) mutable {
            std::vector<std::string> ended;
            bool tableChanged = false;
            // Without a snapshot nobody is observed, and the missed-check counts stay as they are.
            if (snapshot) {
                std::map<std::string, bool> observations;
                for (const Watched& candidate : watched) {
                    auto current = state_.sessions.find(candidate.id);
                    if (current == state_.sessions.end() || current->second.status == SessionStatus::done) continue;
                    const ProcessSnapshot::Entry* entry = snapshot->entry(candidate.pid);
                    const AgentIntegration* integration = registry_.integration(candidate.agent);
                    // Alive takes three things: the pid is in the snapshot, the agent has an
                    // integration, and that integration recognises the command. If pid 4120
                    // belonged to an agent and now runs an editor, the session is observed as
                    // gone.
                    bool alive = entry && integration && integration->matchesProcess(entry->command);
                    observations[candidate.id] = alive;
                    if (Log::session().debugOn())
                        Log::session().debug("liveness: " + std::string(kPrivate) +
                                             " pid=" + std::to_string(candidate.pid) +
                                             " alive=" + (alive ? "true" : "false") + " cmd=" + std::string(kPrivate));
                }
                // One failed observation does not end a session here; only the ids that update()
                // returns are ended.
                for (const std::string& id : liveness_.update(observations)) {
                    auto current = state_.sessions.find(id);
                    if (current == state_.sessions.end()) continue;
                    Log::session().info("liveness declared session " + std::string(kPrivate) +
                                        " dead (agent process gone)");
                    apply(modelEvent(current->second, AgentEvent::SessionEnded{}, Date::now()));
                    ended.push_back(id);
                    tableChanged = true;
                }
            }
            finishLivenessPass(std::move(ended), tableChanged, std::move(done));
        });
}

void AppModel::finishLivenessPass(std::vector<std::string> ended, bool tableChanged, std::function<void()> done) {
    Date now = Date::now();
    // 2. Working sessions silent for long become idle; their last activity stays as it was.
    auto idle = state_.idleDemotionCandidates(now, kIdleDemotionAge);
    for (const AgentSession& session : idle)
        apply(modelEvent(session, AgentEvent::StatusChanged{SessionStatus::idle}, session.lastActivity));
    if (!idle.empty()) tableChanged = true;
    // 3. Silent sessions without a process of their own to watch are retired.
    for (const AgentSession& session : state_.ttlEvictionCandidates(now, kEvictionAge)) {
        Log::session().info("retiring quiet session " + std::string(kPrivate) + " (no individual liveness signal)");
        apply(modelEvent(session, AgentEvent::SessionEnded{}, Date::now()));
        // Joins the ids from the process check, so handBack gets both groups in one list.
        ended.push_back(session.id);
        tableChanged = true;
    }
    // 4. Their gates go back to their agents, then 5.–7. finish the pass.
    handBack(ended, std::nullopt, [this, tableChanged, done = std::move(done)] {
        size_t pruned = pruneSessions(Date::now());
        // One announcement covers the whole pass: `tableChanged` gathers the earlier steps and
        // `pruned` the removals, and a pass that altered nothing stays silent.
        if (tableChanged || pruned > 0) changed();
        // Comes before the alert check, which then judges the snapshot loaded in this pass.
        refreshUsage();
        if (usageAlerts_->check(usage_, agentsOn_, Date::now())) emit refreshRequested();
        // Transcript scans started here may finish after done(); the pass does not wait for them.
        resolveTitles();
        done();
    });
}

void AppModel::refreshUsage() {
    auto snapshot = UsageSnapshot::load(UsageSnapshot::defaultCacheURL());
    // An unchanged cache emits nothing, so listeners are not woken on every pass.
    if (snapshot == usage_) return;
    usage_ = std::move(snapshot);
    emit usageChanged();
}

// Prefers a name from the cache, applied at once when it differs from the title, and otherwise
// scans the transcript in the background.
void AppModel::resolveTitles() {
    auto names = SessionNameCache::load(UsageSnapshot::defaultCacheURL().parent_path() / "session-names.json");
    Date now = Date::now();
    // The ids are copied first because changeSession alters the table inside the loop, which could
    // upset an iteration over it.
    std::vector<std::string> ids;
    for (const auto& [id, session] : state_.sessions) ids.push_back(id);
    for (const std::string& id : ids) {
        auto current = state_.sessions.find(id);
        if (current == state_.sessions.end()) continue;
        const AgentSession& session = current->second;
        if (auto named = names.names.find(id); named != names.names.end()) {
            if (!session.title || *session.title != named->second.name) {
                changeSession(id, [&](SessionState& state) { return state.retitle(id, named->second.name, now); });
                changed();
                // `session` refers into the table just altered, so this round ends without
                // touching it again.
                continue;
            }
        }
        if (session.titleExplicit.value_or(false) || !session.transcriptPath) continue;
        auto scanned = lastTranscriptScan_.find(id);
        if (scanned != lastTranscriptScan_.end() && now.secondsSince(scanned->second) < kTranscriptRescan) continue;
        // Noted when the scan starts, so one that is still running or finds no title also holds
        // off the next until kTranscriptRescan seconds have passed.
        lastTranscriptScan_[id] = now;
        std::filesystem::path path = *session.transcriptPath;
        BlockingWork::run(
            this, [path] { return TranscriptTitles::latestSummary(path, TranscriptTitles::kDefaultByteBudget); },
            [this, id](std::optional<std::string> title) {
                if (!title) return;
                auto record = state_.sessions.find(id);
                if (record != state_.sessions.end()) applyTitle(*title, record->second);
            });
    }
}

void AppModel::applyTitle(const std::string& title, const AgentSession& record) {
    // A record without a title is unequal to any string, so a first title gets through.
    if (record.title == title) return;
    std::string id = record.id;  // `record` lives in the table that is about to change
    Date now = Date::now();
    changeSession(id, [&](SessionState& state) { return state.retitle(id, title, now); });
    changed();
}

}  // namespace corvane
