/*
 * Turns stored levels and mutes into sound by two paths: sync() opens, retunes or drops a tap over
 * an app's streams, while a music player gets its own volume written, one write at a time. A
 * repeating poll drives both: supervise() judges the running taps, then refresh() lists the apps
 * heard now, syncs each and reads the players' volumes back. A failure entry keeps sync() from
 * trying an app again until something clears it. A player that refuses control moves from the
 * second path to the first for the rest of the run. Answers from taps and players can come late,
 * so they check that they still apply before acting.
 */
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Widgets/Sound/AppVolumeEvents.hpp"
#include "CorvaneApp/Widgets/Sound/StreamApplication.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// A dictionary of numbers, taken only when every value is a number.
std::optional<std::map<std::string, float>> numbers(const std::optional<nlohmann::json>& value) {
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, float> result;
    for (const auto& [key, number] : value->items()) {
        if (!number.is_number()) return std::map<std::string, float>{};
        result[key] = number.get<float>();
    }
    return result;
}

// A list of texts, or nothing when the value is missing, is no array or holds even one item that
// is not a text. Nothing sends load() on to the older key; an empty array is a valid answer and
// stops there.
std::optional<std::set<std::string>> texts(const std::optional<nlohmann::json>& value) {
    if (!value || !value->is_array()) return std::nullopt;
    std::set<std::string> result;
    for (const auto& item : *value) {
        if (!item.is_string()) return std::nullopt;
        result.insert(item.get<std::string>());
    }
    return result;
}

}  // namespace

AppVolumeModel::AppVolumeModel(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      devices_(*services_.devices),
      defaults_(*services_.defaults),
      clock_(*services_.clock) {
    // The switch is read straight into the field, without setEnabled(), so building the model
    // emits nothing and opens no tap. That waits for start().
    isEnabled_ = toggle_.value(defaults_);
    load();
}

// The players' answers carry their own copy of the alive_ flag, so one that arrives after this
// point sees false and returns before it touches the model. The listeners are removed directly and
// not through later(), whose work needs a living model.
AppVolumeModel::~AppVolumeModel() {
    *alive_ = false;
    if (deviceListener_) devices_.removeListener(*deviceListener_);
    if (recoveryListener_) devices_.removeListener(*recoveryListener_);
    taps_.clear();
}

std::string AppVolumeModel::levelNotApplied() {
    return l10n::tr("Playing at its normal volume. Move the slider to try again.");
}

std::string AppVolumeModel::permissionHint() {
    return l10n::tr("Levels not sticking? Corvane may need to record system audio.");
}

// The older keys are read only when the newer ones give nothing. persist() writes just the newer
// keys, all of them at once, so after the first save the older values no longer count.
void AppVolumeModel::load() {
    if (auto stored = numbers(defaults_.value(kGainsKey)))
        gains_ = *stored;
    else if (auto older = numbers(defaults_.value(kOlderGainsKey)))
        gains_ = *older;
    if (auto stored = texts(defaults_.value(kMutedKey)))
        muted_ = *stored;
    else if (auto older = texts(defaults_.value(kOlderMutedKey)))
        muted_ = *older;
    if (auto stored = numbers(defaults_.value(kBeforeMuteKey))) levelBeforeMute_ = *stored;
    if (auto stored = texts(defaults_.value(kPlayersCarriedOverKey))) seenPlayers_ = *stored;
}

// Writes all four collections each time, whichever one changed. Levels shown for players are not
// among them: those are read back from the player itself.
void AppVolumeModel::persist() {
    nlohmann::json gains = nlohmann::json::object();
    for (const auto& [id, gain] : gains_) gains[id] = static_cast<double>(gain);
    nlohmann::json before = nlohmann::json::object();
    for (const auto& [id, level] : levelBeforeMute_) before[id] = static_cast<double>(level);
    defaults_.set(kGainsKey, gains);
    defaults_.set(kMutedKey, nlohmann::json(std::vector<std::string>(muted_.begin(), muted_.end())));
    defaults_.set(kBeforeMuteKey, before);
    defaults_.set(kPlayersCarriedOverKey,
                  nlohmann::json(std::vector<std::string>(seenPlayers_.begin(), seenPlayers_.end())));
}

void AppVolumeModel::recoverLeftoverHolds(const std::filesystem::path& journal) {
    if (devices_.isReady()) {
        HeldVolumes::restoreLeftovers(journal, devices_);
        return;
    }
    // One waiting listener is enough; a second call before the sound server is ready changes
    // nothing, and the first call's journal is the one used.
    if (recoveryListener_) return;
    recoveryListener_ = devices_.observeChanges([this, journal] {
        if (!devices_.isReady() || !recoveryListener_) return;
        const auto id = *recoveryListener_;
        // Cleared before the restore, so a further change reported before the delayed removal
        // fails the check above and the leftovers are put back only once. The id was copied first
        // because the removal still needs it.
        recoveryListener_.reset();
        HeldVolumes::restoreLeftovers(journal, devices_);
        // Removed once the handler has returned, not from inside the call that runs it.
        later(0, [this, id] { devices_.removeListener(id); });
    });
}

void AppVolumeModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    // The field has to change before start(), which returns at once while the mixer is off. In the
    // other direction it makes device changes that still arrive during stop()'s delayed removal
    // return without effect.
    isEnabled_ = enabled;
    defaults_.set(kEnabledKey, enabled);
    emit isEnabledChanged();
    changed();
    if (enabled)
        start();
    else
        stop();
}

void AppVolumeModel::start() {
    if (!isEnabled_) return;
    refresh();
    schedulePoll();
    // Noted before the listener is added, so a device change that leaves the default output as it
    // is does not count as a move in outputDeviceChanged().
    knownOutputUID_ = devices_.currentOutputUID();
    if (!deviceListener_) deviceListener_ = devices_.observeChanges([this] { outputDeviceChanged(); });
}

void AppVolumeModel::stop() {
    poll_.reset();
    if (deviceListener_) {
        const auto id = *deviceListener_;
        // Cleared at once though the removal comes later: a start() in between then adds a new
        // listener, and the delayed work removes only the old one by its copied id.
        deviceListener_.reset();
        later(0, [this, id] { devices_.removeListener(id); });
    }
    stopAll();
}

void AppVolumeModel::schedulePoll() {
    poll_ = clock_.after(kPollInterval, [this] {
        if (!isEnabled_) return;
        // The running taps are judged first, against the app list of the last pass; refresh() then
        // brings in the new list, and its sync() calls can reopen what is still missing.
        supervise();
        refresh();
        schedulePoll();
    });
}

// Runs work once after the delay. The task is kept in waits_ under its own number, so several
// waits can be open side by side.
void AppVolumeModel::later(double seconds, std::function<void()> work) {
    const int id = nextWait_++;
    waits_[id] = clock_.after(seconds, [this, id, work = std::move(work)] {
        // The task is moved to a local so that it outlives its own callback, and its entry is gone
        // before the work runs, which may itself call later() and add to the map.
        auto keep = std::move(waits_[id]);
        waits_.erase(id);
        work();
    });
}

void AppVolumeModel::changed() {
    if (onChange) onChange();
}

// Groups the playing streams into one row per app, in the order in which the apps' first streams
// appear. Streams without a usable process id, apps that are not regular, system processes and
// this program itself are left out.
std::vector<AudibleApp> AppVolumeModel::audibleApps() {
    const auto streams = devices_.streams();
    if (streams.empty() || !services_.running) return {};
    auto running = services_.running();
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::string, std::vector<pid_t>>> grouped;
    // A level holds a process's streams together, so a process is in one row only: the row its
    // first stream opened.
    std::map<pid_t, std::string> rowOfProcess;
    for (const auto& stream : streams) {
        if (!stream.runningOutput || !stream.pid || *stream.pid <= 0) continue;
        std::optional<RunningApp> owner;
        if (auto row = rowOfProcess.find(*stream.pid); row != rowOfProcess.end())
            owner = RunningApp{*stream.pid, row->second, grouped[row->second].first, "", true};
        else
            owner = applicationOfStream(StreamClaim{*stream.pid, stream.appId, stream.appName}, *running);
        if (!owner || !owner->regular || owner->id.empty() || AppMix::isSystemProcess(owner->id)) continue;
        if (services_.isSelf && services_.isSelf(*owner)) continue;
        rowOfProcess.emplace(*stream.pid, owner->id);
        auto entry = grouped.find(owner->id);
        if (entry == grouped.end()) {
            order.push_back(owner->id);
            entry = grouped
                        .emplace(owner->id,
                                 std::make_pair(owner->name.empty() ? owner->id : owner->name, std::vector<pid_t>{}))
                        .first;
            if (!iconCache_.contains(owner->id))
                iconCache_[owner->id] = owner->icon.empty() ? std::nullopt : std::optional(owner->icon);
            names_[owner->id] = entry->second.first;
        }
        auto& pids = entry->second.second;
        // Two streams of one process add its id once. sync() compares this list with the tap's
        // own, so a repeated id would look like a change of processes.
        if (std::find(pids.begin(), pids.end(), *stream.pid) == pids.end()) pids.push_back(*stream.pid);
    }
    std::vector<AudibleApp> found;
    for (const auto& id : order) found.emplace_back(id, grouped[id].second, grouped[id].first);
    return found;
}

void AppVolumeModel::refresh() {
    if (!isEnabled_) return;
    const std::vector<AudibleApp> found = audibleApps();
    // The signals, the log line and the quiet list are touched only when the list differs, while
    // the clean-up and the sync below run on each pass.
    if (found != apps_) {
        std::vector<std::string> entries;
        for (const auto& app : found)
            entries.push_back(fmt::format("{}[{}] pids={}", app.name, app.appId, pidList(app.pids)));
        // Sorted for the log alone; apps_ keeps the order of the streams.
        std::sort(entries.begin(), entries.end());
        services_.diagnostics->log(
            entries.empty() ? eventLine(AppVolumeEvent::audibleNothing)
                            : eventLine(AppVolumeEvent::audible, fmt::format("{}", fmt::join(entries, ", "))));
        const std::vector<AudibleApp> previous = apps_;
        rememberQuiet(previous, found, clock_.now());
        apps_ = found;
        emit appsChanged();
        changed();
    }
    // The ids are gathered first because removeTap() erases from the map being walked. The
    // failures below are handled the same way.
    std::vector<std::string> gone;
    for (const auto& [id, tap] : taps_)
        if (!audible(id)) gone.push_back(id);
    for (const auto& id : gone) removeTap(id);
    // An app that falls silent loses its failure, so when it is heard again sync() gives it a
    // fresh try.
    std::vector<std::string> stale;
    for (const auto& [id, sentence] : failures_)
        if (!audible(id)) stale.push_back(id);
    for (const auto& id : stale) setFailure(id, std::nullopt);
    for (auto it = lastCallbacks_.begin(); it != lastCallbacks_.end();)
        it = audible(it->first) ? std::next(it) : lastCallbacks_.erase(it);
    // A copy, because sync() can emit signals, and whatever answers them may lead to a change of
    // apps_ during the loop.
    const std::vector<AudibleApp> apps = apps_;
    for (const auto& app : apps) sync(app);
    readPlayerLevels();
}

// Keeps the apps that dropped out of the list, each with the time it was first missed. With a keep
// time of 30 seconds, an app missed at 100 is still listed in a pass at 129 and is dropped in one
// at 130. An app that is heard again loses its time, so its next silence counts from the start.
void AppVolumeModel::rememberQuiet(const std::vector<AudibleApp>& previous, const std::vector<AudibleApp>& found,
                                   Date now) {
    auto inFound = [&](const std::string& id) {
        return std::any_of(found.begin(), found.end(), [&](const AudibleApp& a) { return a.appId == id; });
    };
    for (const auto& app : previous)
        if (!inFound(app.appId) && !quietSince_.contains(app.appId)) quietSince_[app.appId] = now;
    for (const auto& app : found) quietSince_.erase(app.appId);
    // Apps that were quiet already come before those that just stopped, and the first entry for an
    // id wins, so the rows keep their order from pass to pass.
    std::vector<AudibleApp> candidates = recentlyQuiet_;
    candidates.insert(candidates.end(), previous.begin(), previous.end());
    std::vector<AudibleApp> quiet;
    std::set<std::string> seen;
    for (const auto& app : candidates) {
        if (!seen.insert(app.appId).second) continue;
        if (inFound(app.appId)) continue;
        auto since = quietSince_.find(app.appId);
        if (since == quietSince_.end()) continue;
        if (now.secondsSince(since->second) < kQuietKeep) quiet.push_back(app);
    }
    // Times whose app did not make the quiet list are dropped, so both collections name the same
    // apps.
    for (auto it = quietSince_.begin(); it != quietSince_.end();) {
        const bool kept =
            std::any_of(quiet.begin(), quiet.end(), [&](const AudibleApp& a) { return a.appId == it->first; });
        it = kept ? std::next(it) : quietSince_.erase(it);
    }
    if (quiet != recentlyQuiet_) {
        recentlyQuiet_ = std::move(quiet);
        emit recentlyQuietChanged();
        changed();
    }
}

// The pointer leads into apps_ and holds only until that list is replaced. Callers that go on to
// emit signals copy the app first, as rebuild() and refusePlayer() do.
const AudibleApp* AppVolumeModel::audible(const std::string& appId) const {
    for (const auto& app : apps_)
        if (app.appId == appId) return &app;
    return nullptr;
}

bool AppVolumeModel::isAudible(const std::string& appId) const { return audible(appId) != nullptr; }

AppMix::Rows AppVolumeModel::rows() const {
    std::vector<AudibleApp> list = apps_;
    // The app that is playing media keeps a row while it makes no sound, with no processes. This
    // works only for an app heard earlier in this run, since names_ is filled by audibleApps().
    if (playingAppId_ && !isAudible(*playingAppId_)) {
        auto name = names_.find(*playingAppId_);
        if (name != names_.end()) list.emplace_back(*playingAppId_, std::vector<pid_t>{}, name->second);
    }
    return AppMix::rows(std::move(list), playingAppId_, 4);
}

int64_t AppVolumeModel::shownSlots(int64_t limit) const {
    auto shown = AppMix::mixSlots(rows().shown, recentlyQuiet_, playingAppId_, limit);
    return static_cast<int64_t>(shown.shown.size());
}

void AppVolumeModel::setPlayingAppId(const std::optional<std::string>& id) {
    if (id == playingAppId_) return;
    playingAppId_ = id;
    emit playingAppIdChanged();
    changed();
}

// The level a row shows, between silence and full. A player falls back to the stored level until
// its own volume has been read or written, and an app with nothing stored is at full level.
float AppVolumeModel::gain(const std::string& appId) const {
    if (player(appId)) {
        // A muted player shows the level it will return to.
        if (muted_.contains(appId))
            if (auto before = levelBeforeMute_.find(appId); before != levelBeforeMute_.end()) return before->second;
        if (auto level = playerLevels_.find(appId); level != playerLevels_.end()) return level->second;
    }
    auto stored = gains_.find(appId);
    if (stored == gains_.end()) return 1.0f;
    return AppMix::clamp(stored->second);
}

std::optional<std::string> AppVolumeModel::icon(const std::string& appId) const {
    auto cached = iconCache_.find(appId);
    if (cached != iconCache_.end()) return cached->second;
    iconCache_[appId] = std::nullopt;
    return std::nullopt;
}

const AppVolumeTap* AppVolumeModel::tap(const std::string& appId) const {
    auto found = taps_.find(appId);
    return found == taps_.end() ? nullptr : found->second.get();
}

void AppVolumeModel::setGain(float level, AudibleApp app) {
    if (player(app.appId)) {
        // A level that is not a number would otherwise become full volume.
        if (!std::isfinite(level)) return;
        level = AppMix::clamp(level);
        // The player itself is left at zero here. Writing the level would make it audible while
        // its row still says muted.
        if (muted_.contains(app.appId)) {
            // Stays silent; unmuting returns to this level.
            levelBeforeMute_[app.appId] = level;
            persist();
            emit playerLevelsChanged();
            changed();
            return;
        }
        setPlayerLevel(level, app.appId);
        return;
    }
    level = AppMix::clamp(level);
    gains_[app.appId] = level;
    emit gainsChanged();
    changed();
    // The failure has to go before sync(), which does nothing for an app that has one. This is how
    // moving the slider tries again.
    setFailure(app.appId, std::nullopt);
    persist();
    sync(app);
}

void AppVolumeModel::toggleMute(AudibleApp app) {
    if (player(app.appId)) return togglePlayerMute(app.appId);
    // erase() returns 0 when the app was not muted, and only then is it added, so one line covers
    // both directions.
    if (!muted_.erase(app.appId)) muted_.insert(app.appId);
    emit mutedChanged();
    changed();
    setFailure(app.appId, std::nullopt);
    persist();
    sync(app);
}

// Sets the sentence, or clears it when none is given. Setting the same sentence again or clearing
// a missing one emits nothing.
void AppVolumeModel::setFailure(const std::string& appId, std::optional<std::string> sentence) {
    auto existing = failures_.find(appId);
    if (!sentence) {
        if (existing == failures_.end()) return;
        failures_.erase(existing);
    } else {
        if (existing != failures_.end() && existing->second == *sentence) return;
        failures_[appId] = *sentence;
    }
    emit failuresChanged();
    changed();
}

// The tap leaves the map before it is stopped, so anything that runs during stop() and looks the
// app up finds no tap. Its callback count goes too, so that a new tap is not measured against the
// old one's figures.
void AppVolumeModel::removeTap(const std::string& appId) {
    auto found = taps_.find(appId);
    if (found != taps_.end()) {
        auto tap = std::move(found->second);
        taps_.erase(found);
        tap->stop();
    }
    lastCallbacks_.erase(appId);
}

// Brings one app's tap into line with its level, mute and processes, and can be called again at
// any time. The order matters: cases that need no tap come first and clear the failure, and only
// then does a standing failure block a new attempt.
void AppVolumeModel::sync(const AudibleApp& app) {
    const std::string& id = app.appId;
    if (player(id)) {
        // A player is held at its own volume; its streams stay as they are.
        removeTap(id);
        setFailure(id, std::nullopt);
        return;
    }
    const bool isMuted = muted_.contains(id);
    const float g = gain(id);
    const float multiplier = AppMix::multiplier(g, isMuted);
    if (!AppMix::needsTap(g, isMuted)) {
        removeTap(id);
        setFailure(id, std::nullopt);
        return;
    }
    const AudibleApp* current = audible(id);
    if (!current) {
        removeTap(id);
        return;
    }
    if (failures_.contains(id)) return;
    // A hold still opening counts as there: it takes the new level when it comes back.
    if (auto found = taps_.find(id);
        found != taps_.end() && (found->second->isRunning() || found->second->isOpening())) {
        // With the same processes the running tap takes the new level in place, so dragging a
        // slider does not reopen it. Other processes mean a new tap, since the old one listens to
        // the wrong streams.
        if (found->second->tappedPIDs() == current->pids) {
            found->second->setMultiplier(multiplier);
            return;
        }
        services_.diagnostics->log(eventLine(AppVolumeEvent::processesChanged, id, pidList(found->second->tappedPIDs()),
                                             pidList(current->pids)));
        removeTap(id);
    }
    auto tap = std::make_unique<AppVolumeTap>(id, multiplier, devices_, *services_.diagnostics, *services_.held);
    tap->setOffload(services_.offload);
    AppVolumeTap* opening = tap.get();
    // Entered in the map before start(), since the answer may come from within that call, and
    // tapOpened() accepts only a tap it finds there.
    taps_[id] = std::move(tap);
    // The tap is not touched after start(): its answer may have let it go already.
    opening->start(current->pids, [this, id, opening](bool holding) { tapOpened(id, opening, holding); });
}

// Takes a tap's answer. One from a tap that has since been removed or replaced no longer matches
// the map and is dropped, so it cannot mark the newer tap as failed.
void AppVolumeModel::tapOpened(const std::string& appId, const AppVolumeTap* tap, bool holding) {
    auto found = taps_.find(appId);
    if (found == taps_.end() || found->second.get() != tap) return;
    if (holding) {
        setFailure(appId, std::nullopt);
        watchdog(appId);
        return;
    }
    // Read before removeTap(), which destroys the tap that holds the reason.
    const std::string reason = tap->failureReason().value_or(levelNotApplied());
    removeTap(appId);
    setFailure(appId, reason);
}

void AppVolumeModel::watchdog(const std::string& appId) { check(appId, kWatchdogDelay); }

// The hold is looked at 0.4 s after it began. The sound server plays a stream's sound in rounds
// that can last up to two seconds when nothing asks it for less, so a hold that has read nothing
// yet is looked at again every 0.4 s until its first round is surely over, and only then given up.
void AppVolumeModel::check(const std::string& appId, double waited) {
    // Kept only to be compared: if the app has another tap by the time of the look, this watch
    // ends, and the newer tap has its own.
    const AppVolumeTap* current = tap(appId);
    later(kWatchdogDelay, [this, appId, waited, current] {
        auto found = taps_.find(appId);
        if (found == taps_.end() || found->second.get() != current) return;
        RenderState& state = found->second->state();
        if (state.callbacks.load(std::memory_order_relaxed) == 0) {
            // waited is the tap's age at this look. Looks come at 0.4, 0.8 and so on up to 2.8
            // seconds: at 2.4 the sum 2.6 is below 2.8 and one more look follows, at 2.8 the sum
            // 3.0 is not and the tap is given up. The half step absorbs rounding in the repeated
            // additions, which could otherwise add an extra look.
            if (waited + kWatchdogDelay / 2 < kFirstReadPatience) return check(appId, waited + kWatchdogDelay);
            services_.diagnostics->log(
                eventLine(AppVolumeEvent::noBuffers, appId, std::to_string(std::lround(waited * 1000))));
            removeTap(appId);
            setFailure(appId, levelNotApplied());
            return;
        }
        if (state.destinationBuffers.load(std::memory_order_relaxed) == 0) {
            services_.diagnostics->log(eventLine(AppVolumeEvent::noOutputBuffer, appId, state.shape()));
            removeTap(appId);
            setFailure(appId, levelNotApplied());
            return;
        }
        services_.diagnostics->log(eventLine(AppVolumeEvent::delivering, appId, state.shape()));
        // This second set of figures is only logged; nothing is decided by it.
        later(2, [this, appId] {
            auto still = taps_.find(appId);
            if (still == taps_.end()) return;
            services_.diagnostics->log(
                eventLine(AppVolumeEvent::afterTwoSeconds, appId, still->second->state().shape()));
        });
    });
}

// Checks each running tap once per poll for three things: the output moved, the app's processes
// changed, or the callbacks stand still or reach no output. Ids are copied first and looked up
// again, because a rebuild or an abandon changes taps_ during the loop.
void AppVolumeModel::supervise() {
    const auto output = devices_.currentOutputUID();
    std::vector<std::string> ids;
    for (const auto& [id, tap] : taps_) ids.push_back(id);
    for (const auto& id : ids) {
        auto found = taps_.find(id);
        if (found == taps_.end() || !found->second->isRunning()) continue;
        AppVolumeTap& tap = *found->second;
        const uint64_t calls = tap.state().callbacks.load(std::memory_order_relaxed);
        auto previous = lastCallbacks_.find(id);
        // A hold still waiting for its first read is the watchdog's to judge.
        if (calls == 0 && previous == lastCallbacks_.end()) continue;
        // Worked out before the stored count is overwritten. A first count passes as advancing;
        // after that it must grow, so 120 followed by 120 means the tap has stalled.
        const bool advancing = previous == lastCallbacks_.end() || previous->second < calls;
        lastCallbacks_[id] = calls;
        const bool outputChanged = tap.outputUID() != output;
        const AudibleApp* app = audible(id);
        // An app that is no longer listed does not count as changed; the refresh() after this pass
        // removes its tap.
        const bool processesChanged = app && app->pids != tap.tappedPIDs();
        const bool somewhere = tap.state().destinationBuffers.load(std::memory_order_relaxed) != 0;
        switch (AppMix::supervise(outputChanged, processesChanged, advancing, somewhere)) {
            case TapAction::rebuild:
                services_.diagnostics->log(eventLine(AppVolumeEvent::superviseRebuild, id));
                rebuild(id);
                break;
            case TapAction::keep:
                break;
            case TapAction::abandon:
                services_.diagnostics->log(eventLine(AppVolumeEvent::superviseAbandon, id, fmt::format("{}", calls),
                                                     fmt::format("{}", advancing), fmt::format("{}", somewhere)));
                removeTap(id);
                setFailure(id, levelNotApplied());
                break;
        }
    }
}

// The old tap must go first. If only the output moved, the processes are still the same, and
// sync() would merely set the level on the tap that is already there.
void AppVolumeModel::rebuild(const std::string& appId) {
    removeTap(appId);
    if (const AudibleApp* app = audible(appId)) {
        const AudibleApp copy = *app;
        sync(copy);
    }
}

void AppVolumeModel::outputDeviceChanged() {
    if (!isEnabled_) return;
    const auto output = devices_.currentOutputUID();
    // The listener reports device changes in general; only a different default output goes
    // further.
    if (output == knownOutputUID_) return;
    knownOutputUID_ = output;
    // A tap that failed on the old output may work on the new one, so the failures are forgotten
    // and the last loop below tries those apps again.
    if (!failures_.empty()) {
        failures_.clear();
        emit failuresChanged();
        changed();
    }
    // Gathered with the old output's id before the rebuilds, which change the map and destroy the
    // taps those ids come from.
    std::vector<std::pair<std::string, std::optional<std::string>>> moved;
    for (const auto& [id, tap] : taps_)
        if (tap->isRunning() && tap->outputUID() != output) moved.emplace_back(id, tap->outputUID());
    for (const auto& [id, old] : moved) {
        services_.diagnostics->log(
            eventLine(AppVolumeEvent::outputMoved, id, old.value_or("?"), output.value_or("none")));
        rebuild(id);
    }
    const std::vector<AudibleApp> apps = apps_;
    for (const auto& app : apps)
        if (!taps_.contains(app.appId)) sync(app);
}

// Drops the taps and the failures but leaves the levels and mutes, so a later start() holds the
// apps as before.
void AppVolumeModel::stopAll() {
    std::vector<std::string> ids;
    for (const auto& [id, tap] : taps_) ids.push_back(id);
    for (const auto& id : ids) removeTap(id);
    if (!failures_.empty()) {
        failures_.clear();
        emit failuresChanged();
        changed();
    }
}

// A refused player counts as an ordinary app from then on, and this one answer moves it to stream
// taps in gain(), setGain(), toggleMute() and sync() alike.
std::optional<MediaPlayerKind> AppVolumeModel::player(const std::string& appId) const {
    if (!services_.players || refusedPlayers_.contains(appId)) return std::nullopt;
    if (appId == "spotify" || appId == "com.spotify.Client") return MediaPlayerKind::spotify;
    const auto other = services_.players->application(MediaPlayerKind::otherPlayer);
    if (other && other->appId && *other->appId == appId) return MediaPlayerKind::otherPlayer;
    return std::nullopt;
}

void AppVolumeModel::setShownPlayerLevel(const std::string& appId, std::optional<float> level) {
    auto found = playerLevels_.find(appId);
    if (!level) {
        if (found == playerLevels_.end()) return;
        playerLevels_.erase(found);
    } else {
        if (found != playerLevels_.end() && found->second == *level) return;
        playerLevels_[appId] = *level;
    }
    emit playerLevelsChanged();
    changed();
}

// The row follows every level at once; the player gets the first level at once and then, after
// each finished write, only the newest one, so a dragged slider never queues up writes.
void AppVolumeModel::setPlayerLevel(float level, std::string appId) {
    if (!player(appId) || !std::isfinite(level)) return;
    setShownPlayerLevel(appId, level);
    pendingPlayerLevels_[appId] = level;
    lastPlayerWrite_[appId] = clock_.now();
    // An id in playerWriters_ means that a write is under way, and its answer will pick up the
    // pending level. If 0.3 is being written while 0.4 and then 0.5 arrive, 0.5 replaces 0.4 and
    // the player gets 0.3 and 0.5.
    if (!playerWriters_.insert(appId).second) return;
    writePending(appId);
}

// Sends the pending level and calls itself again on the answer, until nothing is pending. Each way
// out that sends nothing also frees the writer's place; otherwise later levels would wait for a
// write that never comes.
void AppVolumeModel::writePending(const std::string& appId) {
    auto pending = pendingPlayerLevels_.find(appId);
    if (pending == pendingPlayerLevels_.end()) {
        playerWriters_.erase(appId);
        return;
    }
    const float level = pending->second;
    // Taken out before the write starts, so a level set meanwhile is seen as new when the answer
    // arrives.
    pendingPlayerLevels_.erase(pending);
    const auto kind = player(appId);
    // A player that does not run is never started for a level; the level is dropped.
    if (!kind || !services_.players->isRunning(*kind)) {
        playerWriters_.erase(appId);
        return;
    }
    // Rounded to a whole percent: 0.337 becomes 34 and is sent as 0.34.
    const double volume = static_cast<double>(std::lround(AppMix::clamp(level) * 100)) / 100;
    services_.players->setVolume(*kind, volume, [this, alive = alive_, appId](MediaPlayers::VolumeAnswer answer) {
        if (!*alive) return;
        lastPlayerWrite_[appId] = clock_.now();
        if (answer.status == MediaPlayers::VolumeAnswer::Status::refused) {
            // The writer's place is freed before the player is refused, because this chain of
            // writes ends here.
            playerWriters_.erase(appId);
            refusePlayer(appId);
            return;
        }
        writePending(appId);
    });
}

void AppVolumeModel::togglePlayerMute(std::string appId) {
    if (muted_.erase(appId)) {
        // Used when no level was kept or the kept one is practically silence, so that unmuting can
        // be heard: 0.8 comes back as 0.8, but 0.005 comes back as 0.5.
        float back = 0.5f;
        if (auto before = levelBeforeMute_.find(appId); before != levelBeforeMute_.end()) {
            if (before->second > 0.01f) back = before->second;
            levelBeforeMute_.erase(before);
        }
        emit mutedChanged();
        setPlayerLevel(back, appId);
    } else {
        // Taken before the zero below becomes the shown level, or unmuting would return to
        // silence.
        levelBeforeMute_[appId] = gain(appId);
        muted_.insert(appId);
        emit mutedChanged();
        setPlayerLevel(0, appId);
    }
    changed();
    setFailure(appId, std::nullopt);
    persist();
}

// Reads follow the pass, only for the players with a row, never while a write is pending or on
// its way, and not right after one.
void AppVolumeModel::readPlayerLevels() {
    if (!services_.players) return;
    const Date now = clock_.now();
    for (const auto& app : rows().shown) {
        const std::string id = app.appId;
        const auto kind = player(id);
        if (!kind || !services_.players->isRunning(*kind)) continue;
        // The second set prevents a new read while an earlier one for the same player is
        // unanswered, as the poll may come round before the answer does.
        if (playerWriters_.contains(id) || readingPlayers_.contains(id)) continue;
        if (auto written = lastPlayerWrite_.find(id);
            written != lastPlayerWrite_.end() && now.secondsSince(written->second) <= kReadAfterWrite)
            continue;
        readingPlayers_.insert(id);
        services_.players->volume(*kind, [this, alive = alive_, id](MediaPlayers::VolumeAnswer answer) {
            if (!*alive) return;
            readingPlayers_.erase(id);
            if (answer.status == MediaPlayers::VolumeAnswer::Status::refused) return refusePlayer(id);
            if (answer.status != MediaPlayers::VolumeAnswer::Status::ok || !answer.volume) return;
            // The player's whole percent, as a level.
            const float percent = static_cast<float>(*answer.volume * 100);
            if (!std::isfinite(percent)) return;
            const float level = std::clamp(percent / 100, 0.0f, 1.0f);
            // A write on its way wins over what was read before it.
            if (playerWriters_.contains(id)) return;
            playerRead(level, id);
        });
    }
}

// Takes a volume read from a player. It may carry over an old stream level, end a mute that was
// lifted elsewhere, or simply update the row.
void AppVolumeModel::playerRead(float level, const std::string& appId) {
    if (seenPlayers_.insert(appId).second) {
        // Once per player ever: a level it had while it was held through its streams is carried
        // over to its own volume, so it plays as loud as before.
        std::optional<float> older;
        if (auto stored = gains_.find(appId); stored != gains_.end()) {
            older = AppMix::clamp(stored->second);
            // Removed because it is about to become part of the player's own volume and must not
            // be applied twice.
            gains_.erase(stored);
            emit gainsChanged();
            changed();
        }
        persist();
        if (muted_.contains(appId) && level > 0) {
            // Both levels are multiplied, since a stream level works on top of the player's
            // volume: a player at 0.8 held at 0.5 sounded like 0.4, and that is what unmuting
            // brings back. The case below carries over an app that is not muted with the same
            // product.
            levelBeforeMute_[appId] = level * older.value_or(1.0f);
            setPlayerLevel(0, appId);
            return;
        }
        if (older && *older < 0.999f) {
            setPlayerLevel(level * *older, appId);
            return;
        }
    }
    // The small margin keeps a player that reports almost zero muted.
    if (muted_.contains(appId) && level > 0.01f) {
        // Its volume was raised elsewhere: it is no longer muted.
        muted_.erase(appId);
        levelBeforeMute_.erase(appId);
        emit mutedChanged();
        changed();
        persist();
    }
    setShownPlayerLevel(appId, level);
}

// Moves a player that may not be controlled over to stream taps, once per run. It joins
// refusedPlayers_ first, so that player() no longer names it by the time sync() is called. Its
// level goes along: a player shown at 0.3 gets 0.3 as its stored level and then a tap at that
// level.
void AppVolumeModel::refusePlayer(const std::string& appId) {
    if (!refusedPlayers_.insert(appId).second) return;
    services_.diagnostics->log(eventLine(AppVolumeEvent::notAllowed, appId));
    // Read before the shown level is cleared below.
    std::optional<float> carried;
    if (auto shown = playerLevels_.find(appId); shown != playerLevels_.end()) carried = shown->second;
    // A muted player's shown level is its silence; the level it returns to is the one kept.
    if (muted_.contains(appId))
        if (auto before = levelBeforeMute_.find(appId); before != levelBeforeMute_.end()) carried = before->second;
    setShownPlayerLevel(appId, std::nullopt);
    if (carried) {
        gains_[appId] = *carried;
        emit gainsChanged();
        changed();
    }
    // A level still waiting was meant for the player's own volume, which can no longer be set.
    pendingPlayerLevels_.erase(appId);
    persist();
    if (const AudibleApp* app = audible(appId)) {
        const AudibleApp copy = *app;
        sync(copy);
    }
}

}  // namespace corvane

#include "moc_AppVolumeModel.cpp"
