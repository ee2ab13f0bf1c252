#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

MediaWidgetModel::MediaWidgetModel(MediaPlayers& players, DefaultsStore& defaults, IslandClock& clock, QObject* parent)
    : QObject(parent), players_(&players), defaults_(&defaults), clock_(clock) {
    isEnabled_ = WidgetToggle::stored(defaults, kEnabledKey, true);
    reactiveWave_ = WidgetToggle::stored(defaults, kReactiveWaveKey, false);
}

MediaWidgetModel::MediaWidgetModel(Canned canned, IslandClock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    isEnabled_ = canned.isEnabled;
    state_ = std::move(canned.state);
    pausedAt_ = canned.pausedAt;
    dormant_ = std::move(canned.dormant);
    refusedPlayer_ = canned.refusedPlayer;
    runningPlayers_ = std::move(canned.runningPlayers);
    cannedNames_ = std::move(canned.playerNames);
    iconNames_ = std::move(canned.playerIconNames);
}

MediaWidgetModel::~MediaWidgetModel() {
    *alive_ = false;
    if (players_) {
        players_->onPlaybackChanged = nullptr;
        players_->onLaunchedOrQuit = nullptr;
    }
}

void MediaWidgetModel::start() {
    if (!players_) return;
    restoreDormant(clock_.now());
    // The players' own news: a playback change, a launch or a quit.
    players_->onPlaybackChanged = [this] { refresh(); };
    players_->onLaunchedOrQuit = [this] { refresh(); };
    scheduleNextPoll();
    refresh();
}

void MediaWidgetModel::scheduleNextPoll() {
    pollTask_ = clock_.after(kPollInterval, [this] {
        scheduleNextPoll();
        // Only a playing shown track is polled; the players' news drives everything else.
        if (isEnabled_ && state_ && state_->isPlaying) refresh();
    });
}

void MediaWidgetModel::later(double seconds, std::function<void()> work) {
    const int id = nextWait_++;
    waits_[id] = clock_.after(seconds, [this, id, work = std::move(work)] {
        auto task = std::move(waits_[id]);
        waits_.erase(id);
        work();
    });
}

void MediaWidgetModel::refresh(std::function<void()> done) {
    if (!isEnabled_ || !players_) {
        if (done) done();
        return;
    }
    // Every running player is asked; the answers are applied together once the last is in.
    struct Gathered {
        std::vector<MediaReading> readings;
        size_t waiting = 0;
    };
    auto gathered = std::make_shared<Gathered>();
    for (const MediaPlayerKind kind : kAllMediaPlayerKinds)
        if (players_->isRunning(kind)) gathered->readings.push_back(MediaReading{kind, MediaFetch::nothing()});
    gathered->waiting = gathered->readings.size();
    auto finish = [this, gathered, done, alive = std::weak_ptr<bool>(alive_)] {
        const auto stillAlive = alive.lock();
        if (!stillAlive || !*stillAlive) return;
        // A player that quit while it was asked (its answer is the failed call) is no longer
        // running: a slow answer must not bring it back after a later refresh saw it gone.
        std::erase_if(gathered->readings,
                      [this](const MediaReading& reading) { return !players_->isRunning(reading.player); });
        apply(gathered->readings);
        if (done) done();
    };
    if (gathered->waiting == 0) return finish();
    for (size_t i = 0; i < gathered->readings.size(); ++i) {
        players_->fetch(gathered->readings[i].player, [gathered, i, finish](MediaFetch fetch) {
            gathered->readings[i].fetch = std::move(fetch);
            if (--gathered->waiting == 0) finish();
        });
    }
}

void MediaWidgetModel::apply(const std::vector<MediaReading>& readings) {
    // Switched off while the players answered: what they said no longer matters.
    if (!isEnabled_) return;
    const auto running = MediaRefresh::runningPlayers(readings);
    if (running != runningPlayers_) {
        runningPlayers_ = running;
        emit runningPlayersChanged();
    }
    const auto refusal = MediaRefresh::refusalToShow(readings);
    if (refusal != refusedPlayer_) {
        refusedPlayer_ = refusal;
        emit refusedPlayerChanged();
        if (onChange) onChange();
    }
    const auto next = reconcileSeek(MediaRefresh::chosenState(MediaRefresh::candidates(readings)));
    if (next != state_) {
        const Date now = clock_.now();
        setPausedAt(MediaRefresh::newPauseTime(next, state_, pausedAt_, now));
        if (next)
            if (auto application = players_->application(next->player)) applications_[next->player] = *application;
        std::optional<std::string> entry;
        if (state_)
            if (auto known = applications_.find(state_->player); known != applications_.end())
                entry = known->second.desktopEntry;
        setDormant(MediaRefresh::updatedDormant(state_, next, now, entry));
        setState(next);
        if (onChange) onChange();
    }
    syncTap();
}

std::optional<std::string> MediaWidgetModel::applicationId(const std::optional<MediaPlayerState>& state) const {
    if (!state) return std::nullopt;
    if (auto known = applications_.find(state->player); known != applications_.end() && known->second.desktopEntry)
        return known->second.desktopEntry;
    if (state->player == MediaPlayerKind::spotify) return std::string("spotify");
    return std::string(toString(state->player));
}

void MediaWidgetModel::setState(std::optional<MediaPlayerState> state) {
    const bool changed = state != state_;
    state_ = std::move(state);
    if (changed) emit stateChanged();
    auto now = applicationId(state_);
    if (now == nowPlaying_) return;
    nowPlaying_ = std::move(now);
    if (onNowPlayingChanged) onNowPlayingChanged(nowPlaying_);
}

void MediaWidgetModel::setDormant(std::optional<DormantTrack> dormant) {
    if (dormant == dormant_) return;
    dormant_ = std::move(dormant);
    if (defaults_) {
        if (dormant_)
            defaults_->setData(kDormantKey, dormant_->toJson());
        else
            defaults_->remove(kDormantKey);
    }
    emit dormantChanged();
}

void MediaWidgetModel::setPausedAt(std::optional<Date> pausedAt) {
    if (pausedAt == pausedAt_) return;
    pausedAt_ = pausedAt;
    emit pausedAtChanged();
}

void MediaWidgetModel::setScrub(std::optional<double> scrub) {
    if (scrub == scrub_) return;
    scrub_ = scrub;
    emit scrubChanged();
}

void MediaWidgetModel::setPendingSeek(std::optional<MediaSeek> seek) {
    if (seek == pendingSeek_) return;
    pendingSeek_ = seek;
    emit pendingSeekChanged();
}

void MediaWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    if (defaults_) defaults_->set(kEnabledKey, enabled);
    if (!enabled) {
        setPausedAt(std::nullopt);
        setDormant(std::nullopt);
        setState(std::nullopt);
        cancelScrub();
        clearPendingSeek();
        syncTap();
    }
    emit isEnabledChanged();
    if (onChange) onChange();
    if (enabled) refresh();
}

void MediaWidgetModel::restoreDormant(Date now) {
    if (!defaults_) return;
    const auto data = defaults_->data(kDormantKey);
    if (!data) return;
    const auto track = DormantTrack::fromJson(*data);
    if (!track) return;
    // An old track stays stored until the next one replaces it or a shown state removes it.
    if (track->isFreshAt(now)) setDormant(track);
}

void MediaWidgetModel::send(const MediaCommand& command) {
    if (!state_ || !players_) return;
    const MediaPlayerKind player = state_->player;
    if (std::holds_alternative<MediaCommand::TogglePlay>(command.value)) {
        // The button shows the new state before the player answers; the refresh corrects it.
        MediaPlayerState flipped = *state_;
        flipped.isPlaying = !flipped.isPlaying;
        setState(flipped);
        if (onChange) onChange();
    }
    auto settle = [this, alive = std::weak_ptr<bool>(alive_)] {
        const auto stillAlive = alive.lock();
        if (!stillAlive || !*stillAlive) return;
        later(kCommandSettle, [this] { refresh(); });
    };
    if (players_->isRunning(player))
        players_->send(player, command, settle);
    else
        settle();
}

void MediaWidgetModel::activatePlayer() {
    if (!state_ || !players_ || !players_->isRunning(state_->player)) return;
    players_->bringToFront(state_->player, [this, alive = std::weak_ptr<bool>(alive_)](bool) {
        const auto stillAlive = alive.lock();
        if (stillAlive && *stillAlive && onNavigateAway) onNavigateAway();
    });
}

bool MediaWidgetModel::islandPlaying() const { return state_ && state_->isPlaying && !silentSince_; }

std::optional<Date> MediaWidgetModel::islandPausedAt() const {
    if (pausedAt_) return pausedAt_;
    if (state_ && state_->isPlaying) return silentSince_;
    return std::nullopt;
}

std::string MediaWidgetModel::playerName(MediaPlayerKind player) const {
    if (auto canned = cannedNames_.find(player); canned != cannedNames_.end()) return canned->second;
    if (players_)
        if (auto application = players_->application(player); application && application->name)
            return *application->name;
    if (auto known = applications_.find(player); known != applications_.end() && known->second.name)
        return *known->second.name;
    return player == MediaPlayerKind::spotify ? std::string("Spotify") : l10n::tr("Music");
}

std::optional<std::string> MediaWidgetModel::playerIconName(MediaPlayerKind player) const {
    if (auto known = iconNames_.find(player); known != iconNames_.end()) return known->second;
    if (!players_ || !players_->isRunning(player)) return std::nullopt;
    auto application = players_->application(player);
    if (!application || !application->iconName || application->iconName->empty()) return std::nullopt;
    iconNames_[player] = *application->iconName;
    return application->iconName;
}

// --- Seeking and scrubbing ----------------------------------------------------------------------

double MediaWidgetModel::displayPosition(Date at) const { return MediaRefresh::displayPosition(scrub_, state_, at); }

void MediaWidgetModel::beginScrub(double seconds) {
    if (!state_ || !(state_->duration > 0)) return;
    setScrub(MediaRefresh::clampedPosition(seconds, state_->duration));
    if (onScrubbingChanged) onScrubbingChanged(true);
}

void MediaWidgetModel::moveScrub(double seconds) {
    if (!scrub_) return;
    setScrub(MediaRefresh::clampedPosition(seconds, state_ ? state_->duration : 0));
}

void MediaWidgetModel::cancelScrub() {
    if (!scrub_) return;
    setScrub(std::nullopt);
    if (onScrubbingChanged) onScrubbingChanged(false);
}

void MediaWidgetModel::seek(double seconds) {
    if (!state_ || !(state_->duration > 0)) return;
    const double target = MediaRefresh::clampedPosition(seconds, state_->duration);
    const Date now = clock_.now();
    const MediaSeek pending{target, now};
    pendingSeekTrack_ = MediaPauseStamp::identity(state_);
    setPendingSeek(pending);
    armSeekPatience(pending, now);
    MediaPlayerState moved = *state_;
    moved.position = target;
    moved.fetchedAt = now;
    setState(moved);
    if (onChange) onChange();
    send(MediaCommand::seek(target));
}

std::optional<MediaPlayerState> MediaWidgetModel::reconcileSeek(const std::optional<MediaPlayerState>& chosen) {
    if (!pendingSeek_) return chosen;
    auto reconciled = MediaRefresh::reconcile(chosen, *pendingSeek_, pendingSeekTrack_);
    if (!reconciled.keepSeek) clearPendingSeek();
    return reconciled.state;
}

void MediaWidgetModel::clearPendingSeek() {
    pendingSeekTrack_.reset();
    seekPatience_.reset();
    setPendingSeek(std::nullopt);
}

void MediaWidgetModel::armSeekPatience(const MediaSeek& seek, Date at) {
    seekPatience_ = clock_.after(seek.patienceRemaining(at), [this, seek] { abandonSeekIfUnanswered(seek); });
}

void MediaWidgetModel::abandonSeekIfUnanswered(const MediaSeek& seek) {
    if (pendingSeek_ != seek) return;
    const Date now = clock_.now();
    // A timer that woke a hair early waits out the rest of the patience.
    if (seek.verdictWithoutReport(now) != MediaSeek::Verdict::abandoned) return armSeekPatience(seek, now);
    // Dropping the running task's handle only marks it cancelled; its callback is not freed.
    clearPendingSeek();
    refresh();
}

// --- The remembered track's texts ---------------------------------------------------------------

std::string MediaWidgetModel::dormantCaption(const std::string& player, const std::string& ago, bool isRunning) {
    return isRunning ? l10n::tr("Stopped in %@ · %@", {player, ago})
                     : l10n::tr("Last played in %@ · %@", {player, ago});
}

std::string MediaWidgetModel::dormantButton(const std::string& player, bool isRunning) {
    return isRunning ? l10n::tr("Show %@", {player}) : l10n::tr("Open %@", {player});
}

void MediaWidgetModel::reopenDormantPlayer() {
    if (!dormant_ || !players_) return;
    players_->open(dormant_->player, dormant_->desktopEntry);
}

}  // namespace corvane
