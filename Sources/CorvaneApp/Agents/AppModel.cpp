#include "CorvaneApp/Agents/AppModel.hpp"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/MainThreadHop.hpp"
#include "Foundation/Log.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

int milliseconds(double seconds) { return static_cast<int>(seconds * 1000.0 + 0.5); }

// How often the main thread takes the bridge's events while they keep coming: well under a frame,
// so that the island shows them as soon as it could draw them.
constexpr std::chrono::milliseconds kBridgeCatchUp{4};

// Hook calls drained since memory was last handed back that make a burst worth the trim.
constexpr int kBurstWorthReleasing = 1000;

// A failure's description for the log: a file error by its errno alone, since its text names a path.
std::string describe(const std::exception& error) {
    if (const auto* file = dynamic_cast<const FileError*>(&error)) return std::strerror(file->errorNumber);
    return error.what();
}

}  // namespace

AppModel::AppModel(std::shared_ptr<BridgeServer> bridge, Environment environment, QObject* parent)
    : QObject(parent),
      bridge_(std::move(bridge)),
      environment_(std::move(environment)),
      registry_(environment_.registry ? *environment_.registry : AgentRegistry::builtIn()),
      defaults_(*environment_.defaults),
      hop_(std::make_shared<MainThreadHop>(this)),
      sessionRegistry_(SessionRegistry::defaultFilePath()),
      usageAlerts_(std::make_unique<UsageAlertModel>(defaults_, this)),
      policyStore_(PolicyStore::defaultGlobalFilePath()),
      gateLogStore_(GateLogStore::defaultFilePath()) {
    if (!environment_.captureProcesses) environment_.captureProcesses = [] { return ProcessSnapshot::capture(); };
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(milliseconds(environment_.saveDelay));
    connect(&saveTimer_, &QTimer::timeout, this, &AppModel::persistNow);
    gateSaveTimer_.setSingleShot(true);
    gateSaveTimer_.setInterval(milliseconds(environment_.saveDelay));
    connect(&gateSaveTimer_, &QTimer::timeout, this, &AppModel::persistGateLogNow);
    livenessTimer_.setSingleShot(true);
    livenessTimer_.setInterval(milliseconds(environment_.livenessPause));
    connect(&livenessTimer_, &QTimer::timeout, this, &AppModel::runLivenessPass);
    bridgeCatchUp_.setSingleShot(true);
    bridgeCatchUp_.setInterval(kBridgeCatchUp);
    connect(&bridgeCatchUp_, &QTimer::timeout, this, &AppModel::catchUpWithBridge);
    releaseMemory_.setSingleShot(true);
    releaseMemory_.setInterval(2000);
    connect(&releaseMemory_, &QTimer::timeout, this, [] { ::malloc_trim(0); });
    demoGateExpiry_.setSingleShot(true);
    connect(&demoGateExpiry_, &QTimer::timeout, this,
            [this] { expireDemoGate(std::string(kDemoClaude), std::string(kDemoRequest)); });
}

AppModel::~AppModel() {
    hop_->close();
    if (bridge_) {
        bridge_->events().setOnPush({});
        bridge_->setAutoDecisionHandler({});
    }
}

void AppModel::start() {
    if (started_) return;
    started_ = true;
    gateLog_ = gateLogStore_.load();
    if (auto saved = sessionRegistry_.load()) {
        setState(saved->preparedForRestore(Date::now(), kRestoreRetention));
        Log::session().debug("restored " + std::to_string(state_.sessions.size()) + " session(s) from cache");
    }
    startBridge();
    scheduleLivenessPass();
}

// --- The bridge's events, one at a time, in order.

void AppModel::startBridge() {
    // The bridge's events and the policy's decisions come from its threads (the executor, the
    // socket threads) and cross to the main thread together: one queued hop takes whatever has
    // come of both. While they keep coming, the flag stays set and the catch-up timer takes them
    // every few milliseconds, so a busy bridge wakes the main thread a few hundred times a second
    // at most, never once for each call; the first after a quiet moment goes at once.
    std::weak_ptr<MainThreadHop> weakHop = hop_;
    AppModel* self = this;
    auto pending = pendingGateRecords_;
    auto wakeMainThread = [weakHop, self, queued = drainQueued_, pending] {
        if (queued->exchange(true)) return;
        if (auto hop = weakHop.lock()) {
            hop->post([self] {
                self->takeBridgeNews();
                self->bridgeCatchUp_.start();
            });
        } else {
            queued->store(false);
            std::lock_guard lock(pending->mutex);
            pending->records.clear();
        }
    };
    bridge_->setAutoDecisionHandler([pending, wakeMainThread](const GateRecord& record) {
        {
            std::lock_guard lock(pending->mutex);
            pending->records.push_back(record);
        }
        wakeMainThread();
    });
    try {
        bridge_->start();
    } catch (const std::exception& error) {
        Log::bridge().error(std::string("bridge failed to start — ") + describe(error));
        return;
    }
    bridgeRunning_ = true;
    bridge_->events().setOnPush(wakeMainThread);
    drainEvents();
}

bool AppModel::takeBridgeNews() {
    std::vector<GateRecord> records;
    {
        std::lock_guard lock(pendingGateRecords_->mutex);
        records.swap(pendingGateRecords_->records);
    }
    for (auto& each : records) appendGateRecord(std::move(each));
    return drainEvents() > 0 || !records.empty();
}

void AppModel::catchUpWithBridge() {
    // Something came since the last look: the flag stays set and the next look is a timer's.
    if (takeBridgeNews()) {
        bridgeCatchUp_.start();
        return;
    }
    // Quiet: from now on the next event or decision queues a hop again. What came between the
    // look above and the flag's clearing queued nothing, so it is taken here.
    drainQueued_->store(false);
    takeBridgeNews();
}

size_t AppModel::drainEvents() {
    auto stream = bridge_->events();
    bool saveAfterDrain = false;
    size_t taken = 0;
    while (!applyingEvent_) {
        auto event = stream.tryPop();
        if (!event) {
            if (saveAfterDrain) scheduleSave();
            // The allocator keeps what a burst freed for later; a large one is handed back once the
            // calls have stopped for a moment.
            if (drainedSinceRelease_ >= kBurstWorthReleasing) {
                drainedSinceRelease_ = 0;
                releaseMemory_.start();
            }
            return taken;
        }
        ++taken;
        ++drainedSinceRelease_;
        if (Log::bridge().debugOn())
            Log::bridge().debug("event ← " + std::string(kPrivate) + ": " + std::string(event->kind.name()));
        auto superseded = apply(*event);
        if (superseded.empty()) {
            // Told of at once, saved once for the whole drain (a timer restarted for each event
            // would only cost).
            saveAfterDrain = true;
            emit refreshRequested();
            continue;
        }
        if (saveAfterDrain) {
            saveAfterDrain = false;
            scheduleSave();
        }
        // The next event waits until every superseded session has been handed back.
        applyingEvent_ = true;
        handBack(superseded, event->sessionID, [this, finished = *event] {
            applyingEvent_ = false;
            finishEvent(finished);
            drainEvents();
        });
    }
    if (saveAfterDrain) scheduleSave();
    return taken;
}

void AppModel::handBack(const std::vector<std::string>& ids, const std::optional<std::string>& successor,
                        std::function<void()> done) {
    if (ids.empty()) {
        done();
        return;
    }
    // The server's executor runs its operations in the order they were asked for, so the
    // completion of the last one comes after every gate of every id was handed back.
    auto post = MainThreadHop::poster(hop_);
    for (size_t index = 0; index < ids.size(); ++index) {
        std::function<void()> after;
        if (index + 1 == ids.size()) after = [post, done = std::move(done)] { post(done); };
        if (successor)
            bridge_->sessionSuperseded(ids[index], *successor, std::move(after));
        else
            bridge_->sessionEnded(ids[index], std::move(after));
    }
}

void AppModel::finishEvent(const AgentEvent&) {
    scheduleSave();
    emit refreshRequested();
}

std::vector<std::string> AppModel::apply(const AgentEvent& event) {
    return changeSession(event.sessionID, [&event](SessionState& state) { return state.apply(event); });
}

std::vector<std::string> AppModel::changeSession(
    const std::string& sessionID, const std::function<std::vector<std::string>(SessionState&)>& mutation) {
    std::optional<AgentSession> before;
    if (auto found = state_.sessions.find(sessionID); found != state_.sessions.end()) before = found->second;
    auto superseded = mutation(state_);

    std::vector<std::string> ids = superseded;
    auto after = state_.sessions.find(sessionID);
    const bool present = after != state_.sessions.end();
    if (before.has_value() != present || (present && *before != after->second)) ids.push_back(sessionID);
    if (!before && present && usageCounts_) usageCounts_->record(UsageEvent::agentSession(after->second.agent));
    announceChanged(std::move(ids));
    return superseded;
}

size_t AppModel::pruneSessions(Date now) {
    std::vector<std::string> candidates;
    for (const auto& [id, session] : state_.sessions)
        if (session.status == SessionStatus::done) candidates.push_back(id);
    if (candidates.empty()) return 0;
    size_t pruned = state_.prune(now, environment_.pruneAge);
    if (pruned == 0) return 0;
    std::vector<std::string> gone;
    for (auto& id : candidates)
        if (!state_.sessions.count(id)) gone.push_back(std::move(id));
    announceChanged(std::move(gone));
    return pruned;
}

void AppModel::setState(SessionState state) {
    if (state == state_) return;
    std::vector<std::string> ids;
    for (const auto& [id, session] : state_.sessions) {
        auto other = state.sessions.find(id);
        if (other == state.sessions.end() || other->second != session) ids.push_back(id);
    }
    for (const auto& [id, session] : state.sessions)
        if (!state_.sessions.count(id)) ids.push_back(id);
    state_ = std::move(state);
    // Every record moved into a new table: the index is made again rather than patched.
    order_.rebuild(state_);
    announceChanged(std::move(ids));
}

void AppModel::announceChanged(std::vector<std::string> ids) {
    if (ids.empty()) return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    order_.update(state_, ids);
    emit sessionsChanged(ids);
    emit stateChanged();
}

AgentEvent AppModel::modelEvent(const AgentSession& session, AgentEvent::Kind kind, Date timestamp) const {
    AgentEvent event;
    event.sessionID = session.id;
    event.agent = session.agent;
    // The clock in milliseconds, but always past the session's last event: two events the model
    // makes for one session within one millisecond (a demotion, then a retirement) must both apply.
    event.sequence = std::max(static_cast<uint64_t>(Date::now().milliseconds()), session.lastSequence + 1);
    event.timestamp = timestamp;
    event.kind = std::move(kind);
    return event;
}

void AppModel::changed() {
    scheduleSave();
    emit refreshRequested();
}

// --- Saves.

void AppModel::scheduleSave() { saveTimer_.start(); }

void AppModel::scheduleGateSave() { gateSaveTimer_.start(); }

void AppModel::persistNow() {
    saveTimer_.stop();
    try {
        sessionRegistry_.save(state_, demoIDs_);
    } catch (const std::exception&) {
        Log::session().error("session save failed — " + std::string(kPrivate));
    }
}

void AppModel::persistGateLogNow() {
    gateSaveTimer_.stop();
    try {
        gateLogStore_.save(gateLog_);
    } catch (const std::exception&) {
        Log::policy().error("could not save the gate log — " + std::string(kPrivate));
    }
}

void AppModel::removeGateRecords(const std::function<bool(const GateRecord&)>& drop) {
    std::erase_if(gateLog_.records, drop);
    persistGateLogNow();
}

void AppModel::clearGateLog() {
    gateLog_.clear();
    persistGateLogNow();
}

void AppModel::appendGateRecord(GateRecord record) {
    gateLog_.append(std::move(record), kGateLogCapacity);
    scheduleGateSave();
    emit gateRecorded();
}

void AppModel::clearAllSessions() {
    demoGateExpiry_.stop();
    // Handed back without waiting: the calls hold only the bridge server and the ids.
    for (const auto& [id, session] : state_.sessions) bridge_->sessionEnded(id, {});
    setState(SessionState{});
    liveness_ = LivenessTracker(kStrikesToDeath);
    persistNow();
    emit refreshRequested();
}

}  // namespace corvane

#include "moc_AppModel.cpp"
