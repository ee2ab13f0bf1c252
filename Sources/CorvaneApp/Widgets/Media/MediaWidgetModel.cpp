/*
 * Holds what the media card shows and keeps it in step with the players. Polls, player news and
 * settled commands all lead to refresh, which asks the running players and hands the gathered
 * answers to apply; that updates pause time, remembered track and state, then calls syncTap.
 * Commands and seeks change the state at once and let a later refresh correct it. The second half
 * runs the sound-following wave: syncTap starts or stops the tap, and a pump calls waveTick, which
 * turns bands into levels, silence and a diagnosis. Setters signal only on a real change.
 */
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "CorvaneApp/Widgets/Media/MediaWaveEvents.hpp"
#include "Foundation/EnumNames.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// Members are set directly, so construction sends no signals and stores nothing. No player is
// asked until start.
MediaWidgetModel::MediaWidgetModel(MediaPlayers& players, DefaultsStore& defaults, IslandClock& clock, QObject* parent)
    : QObject(parent), players_(&players), defaults_(&defaults), clock_(clock) {
    isEnabled_ = WidgetToggle::stored(defaults, kEnabledKey, true);
    reactiveWave_ = WidgetToggle::stored(defaults, kReactiveWaveKey, false);
}

// This form has neither players nor settings. Refreshes, commands and seeks to a player therefore
// end early, and setters change memory only.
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

// Answers still on their way hold a weak pointer to this flag and drop out when it is false or
// gone. The players object can outlive the model, so the two callbacks that capture the model are
// taken off it as well.
MediaWidgetModel::~MediaWidgetModel() {
    *alive_ = false;
    pump_.reset();
    if (tap_) tap_->stop();
    if (players_) {
        players_->onPlaybackChanged = nullptr;
        players_->onLaunchedOrQuit = nullptr;
    }
}

void MediaWidgetModel::start() {
    if (!players_) return;
    // Restored before the first refresh, so that the first answers are weighed against the
    // remembered track.
    restoreDormant(clock_.now());
    // The players' own news: a playback change, a launch or a quit.
    players_->onPlaybackChanged = [this] { refresh(); };
    players_->onLaunchedOrQuit = [this] { refresh(); };
    scheduleNextPoll();
    refresh();
}

void MediaWidgetModel::scheduleNextPoll() {
    // Each poll arms the next one before doing its work, so the chain goes on while the model is
    // switched off or nothing plays; only the refresh is skipped.
    pollTask_ = clock_.after(kPollInterval, [this] {
        scheduleNextPoll();
        // Only a playing shown track is polled; the players' news drives everything else.
        if (isEnabled_ && state_ && state_->isPlaying) refresh();
    });
}

void MediaWidgetModel::later(double seconds, std::function<void()> work) {
    const int id = nextWait_++;
    // The task's handle is moved out of the map before the work runs. The entry is then already
    // gone if the work adds waits of its own, while the handle lives in the local until the work
    // has returned.
    waits_[id] = clock_.after(seconds, [this, id, work = std::move(work)] {
        auto task = std::move(waits_[id]);
        waits_.erase(id);
        work();
    });
}

// Asks the running players and applies their answers as one set. With no player running it applies
// an empty set at once. The done callback also runs when there is nothing to ask, but not when the
// model was destroyed before the last answer.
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
    // Counted in full before the first fetch, so an answer that comes inside the fetch call cannot
    // finish the round early. With two players the count goes 2, 1, 0, and only the second answer
    // calls finish.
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

// Compares the answers with what is shown and changes only what differs. The refusal and the state
// are reported separately, so one round can call onChange twice.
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
    // A pending seek gets its say before the comparison, so a report from before the jump need not
    // pull the position back.
    const auto next = reconcileSeek(MediaRefresh::chosenState(MediaRefresh::candidates(readings)));
    if (next != state_) {
        const Date now = clock_.now();
        // The pause time and the remembered track are both worked out from the old state as well
        // as the new one, so setState has to come last.
        setPausedAt(MediaRefresh::newPauseTime(next, state_, pausedAt_, now));
        // Known before setState runs, because setState derives the playing app's id from this map.
        if (next)
            if (auto application = players_->application(next->player)) applications_[next->player] = *application;
        // The id of the player being left, not of the next one: it belongs to the track that may
        // now be remembered.
        std::optional<std::string> entry;
        if (state_)
            if (auto known = applications_.find(state_->player); known != applications_.end())
                entry = known->second.appId;
        setDormant(MediaRefresh::updatedDormant(state_, next, now, entry));
        setState(next);
        if (onChange) onChange();
    }
    // Runs even when nothing changed, which is what gives a refused tap its next try.
    syncTap();
}

// Prefers the id the player's application gave and falls back to a fixed name for the kind, so a
// present state has an id even before its application is known.
std::optional<std::string> MediaWidgetModel::appId(const std::optional<MediaPlayerState>& state) const {
    if (!state) return std::nullopt;
    if (auto known = applications_.find(state->player); known != applications_.end() && known->second.appId)
        return known->second.appId;
    if (state->player == MediaPlayerKind::spotify) return std::string("spotify");
    return std::string(toString(state->player));
}

void MediaWidgetModel::setState(std::optional<MediaPlayerState> state) {
    const bool changed = state != state_;
    state_ = std::move(state);
    if (changed) emit stateChanged();
    // Worked out even when the state is equal, since the application may have become known
    // meanwhile. Another track in the same player signals stateChanged but leaves this id, and so
    // onNowPlayingChanged, alone.
    auto now = appId(state_);
    if (now == nowPlaying_) return;
    nowPlaying_ = std::move(now);
    if (onNowPlayingChanged) onNowPlayingChanged(nowPlaying_);
}

// Memory and settings move together: a track is stored, and no track removes the stored one.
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
    // The flag is already off here, so syncTap sees a disabled model and stops the tap, and
    // answers still under way are dropped in apply. Clearing the remembered track also deletes it
    // from the settings, so switching on again does not bring it back.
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
    // Comes after the flag is set, because refresh returns at once while the model is off.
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
    // Copied before the state changes: the setter and onChange below call out to others, and the
    // command must still go to the player that was shown.
    const MediaPlayerKind player = state_->player;
    if (std::holds_alternative<MediaCommand::TogglePlay>(command.value)) {
        // The button shows the new state before the player answers; the refresh corrects it.
        MediaPlayerState flipped = *state_;
        flipped.isPlaying = !flipped.isPlaying;
        setState(flipped);
        if (onChange) onChange();
    }
    // The refresh waits a moment after the player has taken the command, so it does not read the
    // state from before it. If the player is no longer running, the same delayed refresh corrects
    // the view without a command being sent.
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
    // The answer's flag is ignored: the island navigates away once the call has returned, whether
    // or not the player came forward.
    players_->bringToFront(state_->player, [this, alive = std::weak_ptr<bool>(alive_)](bool) {
        const auto stillAlive = alive.lock();
        if (stillAlive && *stillAlive && onNavigateAway) onNavigateAway();
    });
}

// A playing track that has gone silent counts as paused for the island. If it plays but has been
// silent since 12:00, this is false and islandPausedAt gives 12:00. A real pause time takes
// precedence over the silence.
bool MediaWidgetModel::islandPlaying() const { return state_ && state_->isPlaying && !silentSince_; }

std::optional<Date> MediaWidgetModel::islandPausedAt() const {
    if (pausedAt_) return pausedAt_;
    if (state_ && state_->isPlaying) return silentSince_;
    return std::nullopt;
}

// Tries the canned name, then the application as it is now, then the one remembered from an
// earlier refresh, and last a fixed name, so a player that has quit keeps its name.
std::string MediaWidgetModel::playerName(MediaPlayerKind player) const {
    if (auto canned = cannedNames_.find(player); canned != cannedNames_.end()) return canned->second;
    if (players_)
        if (auto application = players_->application(player); application && application->name)
            return *application->name;
    if (auto known = applications_.find(player); known != applications_.end() && known->second.name)
        return *known->second.name;
    return player == MediaPlayerKind::spotify ? std::string("Spotify") : l10n::tr("Music");
}

// Only a name that was found is cached, so a miss is looked up again on the next call. Once
// cached, the name is returned even when the player no longer runs.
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
    // Written as a negated comparison so that a duration that is not a number is refused along
    // with zero and negative ones.
    if (!state_ || !(state_->duration > 0)) return;
    setScrub(MediaRefresh::clampedPosition(seconds, state_->duration));
    if (onScrubbingChanged) onScrubbingChanged(true);
}

// Moves only a scrub that has begun; a late drag after cancelScrub changes nothing. If the track
// vanished meanwhile, the duration counts as 0.
void MediaWidgetModel::moveScrub(double seconds) {
    if (!scrub_) return;
    setScrub(MediaRefresh::clampedPosition(seconds, state_ ? state_->duration : 0));
}

void MediaWidgetModel::cancelScrub() {
    if (!scrub_) return;
    setScrub(std::nullopt);
    if (onScrubbingChanged) onScrubbingChanged(false);
}

// Shows the target at once and remembers it as pending until a report settles it or patience runs
// out. The track's identity is taken along, so a report about another track can be told apart.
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
    // The time moves with the position. A seek to 90 seconds made now must count on from 90 now,
    // not add the seconds since the last fetch.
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

// Assigning the handle replaces the earlier timer, so only the latest seek has one waiting.
void MediaWidgetModel::armSeekPatience(const MediaSeek& seek, Date at) {
    seekPatience_ = clock_.after(seek.patienceRemaining(at), [this, seek] { abandonSeekIfUnanswered(seek); });
}

void MediaWidgetModel::abandonSeekIfUnanswered(const MediaSeek& seek) {
    // A newer seek has taken over, or a report has settled this one already.
    if (pendingSeek_ != seek) return;
    const Date now = clock_.now();
    // A timer that woke a hair early waits out the rest of the patience.
    if (seek.verdictWithoutReport(now) != MediaSeek::Verdict::abandoned) return armSeekPatience(seek, now);
    // Dropping the running task's handle only marks it cancelled; its callback is not freed.
    clearPendingSeek();
    // With the pending seek gone, reconcileSeek passes the next report through unchanged, so the
    // player's own position shows again.
    refresh();
}

// --- The reactive wave -------------------------------------------------------------------------

namespace {
constexpr EnumNames<WaveTapDiagnosis, 4> kDiagnosisNames{{
    {WaveTapDiagnosis::following, "following"},
    {WaveTapDiagnosis::starting, "starting"},
    {WaveTapDiagnosis::deniedCapture, "deniedCapture"},
    {WaveTapDiagnosis::neverDelivered, "neverDelivered"},
}};
}  // namespace

std::string_view toString(WaveTapDiagnosis diagnosis) {
    return enumName(kDiagnosisNames, diagnosis).value_or("starting");
}

std::string waveTapMessage(WaveTapDiagnosis diagnosis, const std::string& player) {
    // There is no default case, so the compiler can warn when a new diagnosis has no sentence. The
    // empty return is reached only by a value outside the enum.
    switch (diagnosis) {
        case WaveTapDiagnosis::following:
            return l10n::tr("Following %@.", {player});
        case WaveTapDiagnosis::starting:
            return l10n::tr("Listening to %@…", {player});
        case WaveTapDiagnosis::deniedCapture:
            return l10n::tr("The wave can't hear %@: the desktop is keeping its sound from Corvane.", {player});
        case WaveTapDiagnosis::neverDelivered:
            return l10n::tr(
                "No sound is reaching the wave from %@, which usually means it is stuck on an output device it "
                "can't reach. Switching output device, or reopening %@, brings it back.",
                {player, player});
    }
    return {};
}

std::string MediaWidgetModel::tapRefused() {
    static const std::string sentence =
        l10n::tr("The desktop didn't let Corvane hear the music, so the wave uses its own animation.");
    return sentence;
}

// Only stores the maker and the log; a tap is first made at the next syncTap that asks for one.
void MediaWidgetModel::setWaveTaps(WaveTapMaker makeTap, WaveLog log) {
    makeTap_ = std::move(makeTap);
    waveLog_ = std::move(log);
}

void MediaWidgetModel::setReactiveWave(bool on) {
    if (on == reactiveWave_) return;
    reactiveWave_ = on;
    if (defaults_) defaults_->set(kReactiveWaveKey, on);
    emit reactiveWaveChanged();
    syncTap();
}

void MediaWidgetModel::waveLog(std::string_view text) {
    if (waveLog_) waveLog_(text);
}

void MediaWidgetModel::setSilentSince(std::optional<Date> since) {
    if (since == silentSince_) return;
    silentSince_ = since;
    emit silentSinceChanged();
    if (onChange) onChange();
}

void MediaWidgetModel::setWaveLevels(std::vector<double> levels) {
    if (levels == waveLevels_) return;
    waveLevels_ = std::move(levels);
    emit waveLevelsChanged();
}

void MediaWidgetModel::setTapFailure(std::optional<std::string> failure) {
    if (failure == tapFailure_) return;
    tapFailure_ = std::move(failure);
    emit waveStatusChanged();
}

void MediaWidgetModel::setWaveResting(bool resting) {
    if (resting == waveResting_) return;
    waveResting_ = resting;
    emit waveStatusChanged();
}

// Shares one signal with the failure and the rest, because tapStatus is put together from all
// three.
void MediaWidgetModel::setTapDiagnosis(WaveTapDiagnosis diagnosis) {
    if (diagnosis == tapDiagnosis_) return;
    tapDiagnosis_ = diagnosis;
    emit waveStatusChanged();
}

// The connection is tied to the context object, so it ends when that object is destroyed.
bool MediaWidgetModel::followWaveLevels(QObject* context, std::function<void()> moved) {
    connect(this, &MediaWidgetModel::waveLevelsChanged, context, std::move(moved));
    return true;
}

void MediaWidgetModel::setWaveShown(bool shown) {
    if (shown == waveShown_) return;
    waveShown_ = shown;
    syncTap();
}

// Stops listening because the wave is not seen. Unlike teardownTap it leaves the rest, the
// diagnosis and the silence as they are, so they still hold when the wave is shown again.
void MediaWidgetModel::putTapAway() {
    if (!tap_ && !pump_) return;
    waveLog(eventLine(MediaWaveEvent::outOfSight));
    pump_.reset();
    if (tap_) tap_->stop();
    tap_.reset();
    quiet_.reset();
    envelope_ = WaveEnvelope();
    hasHeardAudio_ = false;
    tapTicks_ = 0;
    setWaveLevels({});
}

// The one place that starts a tap, called after any change to the switches, the track or the
// wave's visibility. It can be called at any time: the lifecycle answers hold when the tap is to
// stay as it is.
void MediaWidgetModel::syncTap() {
    const bool enabled = reactiveWave_ && isEnabled_;
    const bool playing = state_ && state_->isPlaying;
    // Out of sight the rules are not asked: a rest and a diagnosis carry over. A silence holds the
    // wave back until sound is heard again, so the tap goes on listening through it.
    if (enabled && !waveShown_ && !silentSince_) return putTapAway();
    const auto action = lifecycle_.evaluate(enabled, playing, tap_ != nullptr, MediaPauseStamp::identity(state_));
    if (action == TapLifecycle::Action::stop) return teardownTap(false);
    if (action == TapLifecycle::Action::hold) {
        // The lifecycle has ended its rest without asking for a tap, so the shown status has to
        // follow.
        if (waveResting_ && !lifecycle_.isResting()) endRest();
        return;
    }
    if (!state_) return;
    // Taken before the rest ends. A silence that outlasted the rest is handed to the new
    // MediaQuiet, so it keeps its original start instead of beginning again now.
    const std::optional<Date> handedOver = waveResting_ ? silentSince_ : std::nullopt;
    if (waveResting_) {
        setWaveResting(false);
        waveLog(eventLine(MediaWaveEvent::listeningAgain));
    }
    WaveTapTarget target{std::string(toString(state_->player)), std::nullopt};
    if (players_)
        if (auto process = players_->process(state_->player)) target = {process->busName, process->pid};
    std::unique_ptr<WaveTap> tap = makeTap_ ? makeTap_() : nullptr;
    // The tap is dropped before the model, and with it what it tells.
    tapTells_ = tap && tap->tellAnalyses([this] { bandsCame(); });
    if (tap && tap->start({target})) {
        setTapFailure(std::nullopt);
        tap_ = std::move(tap);
        quiet_ = MediaQuiet(clock_.now(), handedOver);
        tapTicks_ = 0;
        stillTellings_ = 0;
        tapSteady_ = false;
        setTapDiagnosis(WaveTapDiagnosis::starting);
        startPump();
        return;
    }
    // Tried again at every later sync while the player plays and the switches are on.
    setTapFailure(tapRefused());
    // Without a tap nothing could notice the sound coming back, so a silence left from before
    // would hold the island paused.
    setSilentSince(std::nullopt);
}

void MediaWidgetModel::startPump() {
    pumpDue_ = clock_.now().addingSeconds(kWaveTick);
    pump_ = clock_.after(tapTells_ ? kWaveStandIn : kWaveTick, [this] { pumpTick(); });
}

void MediaWidgetModel::bandsCame() {
    if (!tap_ || !pump_) return;
    // The shown wave says, as its ticks change the levels, whether a bar moved by a step one can
    // see; levels that did not change, or a wave not shown, moved none.
    waveStepShown_ = false;
    pumpTo(clock_.now());
    // The ticks may have put the tap away.
    if (!tap_) return;
    // Counts tellings in a row without a visible step. One visible step sets the count to 0 and
    // takes the tap out of its steady mode at once; getting into it takes the full run.
    stillTellings_ = waveStepShown_ ? 0 : stillTellings_ + 1;
    const bool steady = stillTellings_ >= kStillTellingsBeforeSteady;
    if (steady == tapSteady_) return;
    tapSteady_ = steady;
    tap_->setSteady(steady);
}

void MediaWidgetModel::pumpTo(Date now) {
    // At most the ticks of one stand-in's wait: a main thread held up for longer starts the beat
    // again rather than catch up.
    constexpr int most = int(kWaveStandIn / kWaveTick + 0.5) + 1;
    for (int ran = 0; ran < most && pumpDue_.secondsSince(now) <= kWaveTick / 2; ++ran) {
        if (!waveTick()) return;
        pumpDue_ = pumpDue_.addingSeconds(kWaveTick);
    }
    if (pumpDue_ < now) pumpDue_ = now.addingSeconds(kWaveTick);
    // Armed afresh after each telling, so the timer fires only when no telling has come for the
    // whole wait.
    pump_ = clock_.after(kWaveStandIn, [this] { pumpTick(); });
}

void MediaWidgetModel::pumpTick() {
    if (!tap_) return;
    if (tapTells_) return pumpTo(clock_.now());
    // False means the tick has dropped the tap and the pump; arming another timer would bring the
    // pump back without a tap.
    if (!waveTick()) return;
    // The next tick keeps the beat of the last, whether that came on time or early on a frame; a
    // main thread held up for more than a tick starts the beat again rather than catch up.
    const Date now = clock_.now();
    pumpDue_ = pumpDue_.addingSeconds(kWaveTick);
    if (pumpDue_ < now) pumpDue_ = now.addingSeconds(kWaveTick);
    pump_ = clock_.after(pumpDue_.secondsSince(now), [this] { pumpTick(); });
}

void MediaWidgetModel::islandWaveShown(bool moved) {
    if (moved) waveStepShown_ = true;
}

void MediaWidgetModel::islandWaveFrame(double nextFrameIn) {
    if (!tap_ || !pump_ || tapTells_) return;
    // Another frame still comes before the tick is due, so this one can wait. With the tick due in
    // 10 ms and the next frame in 16 ms, the tick runs now, and its levels make this frame rather
    // than miss the next.
    if (clock_.now().addingSeconds(nextFrameIn) <= pumpDue_) return;
    pumpTick();
}

// One step of the wave: reads the newest bands, updates levels and silence, then the diagnosis,
// and last asks the lifecycle whether to go on. It needs a tap, and on false the tap is gone, so
// the caller must not touch it.
bool MediaWidgetModel::waveTick() {
    tap_->drainDiagnostics();
    const auto latest = tap_->latest();
    const std::vector<double> bands(latest.begin(), latest.end());
    // Stays set once any band was above zero, so a quiet passage does not turn the diagnosis back.
    if (!hasHeardAudio_ && std::any_of(bands.begin(), bands.end(), [](double band) { return band > 0; }))
        hasHeardAudio_ = true;
    setWaveLevels(envelope_.ingest(bands));
    if (quiet_) quiet_->hear(bands, clock_.now());
    const std::optional<Date> silence = quiet_ ? quiet_->silentSince(clock_.now()) : std::nullopt;
    if (silence != silentSince_) {
        waveLog(eventLine(silence ? MediaWaveEvent::silent : MediaWaveEvent::soundAgain));
        setSilentSince(silence);
        // The sound is back but the island shows no wave (its answer came in `onChange`).
        if (!silence && !waveShown_) {
            putTapAway();
            return false;
        }
    }
    ++tapTicks_;
    const bool fired = tap_->callbackCount() > 0;
    // Sound heard once means following. Without any, it stays at starting until enough ticks have
    // passed; then callbacks that brought only zeros mean a denied capture, and no callbacks at
    // all mean nothing was delivered.
    WaveTapDiagnosis diagnosis = WaveTapDiagnosis::starting;
    if (hasHeardAudio_)
        diagnosis = WaveTapDiagnosis::following;
    else if (tapTicks_ >= kDiagnosisTicks)
        diagnosis = fired ? WaveTapDiagnosis::deniedCapture : WaveTapDiagnosis::neverDelivered;
    if (diagnosis != tapDiagnosis_) {
        setTapDiagnosis(diagnosis);
        waveLog(eventLine(MediaWaveEvent::diagnosis, toString(diagnosis), fmt::format("{}", hasHeardAudio_),
                          fmt::format("{}", fired), fmt::format("{}", tapTicks_)));
    }
    // Logged for the first tick of the model's life only, as the count is not reset with the tap.
    // Reading five entries relies on the envelope giving at least five levels.
    if (pumpTicks_++ == 0)
        waveLog(eventLine(MediaWaveEvent::pump, fmt::format("{}", pumpTicks_),
                          fmt::format("{:.2f} {:.2f} {:.2f} {:.2f} {:.2f}", waveLevels_[0], waveLevels_[1],
                                      waveLevels_[2], waveLevels_[3], waveLevels_[4])));
    const std::optional<double> quietFor = quiet_ ? quiet_->quietFor(clock_.now()) : std::nullopt;
    const bool playing = state_ && state_->isPlaying;
    // Asked last, so the silence and the diagnosis of this tick are already in place when the tap
    // goes to rest and keeps them.
    if (lifecycle_.listened(quietFor, playing, MediaPauseStamp::identity(state_)) == TapLifecycle::Action::stop) {
        teardownTap(true);
        return false;
    }
    return true;
}

// Ends listening, either for good or to rest after a long quiet. A rest keeps the silence and the
// diagnosis, so the island stays paused and the status can still tell why; a plain stop clears
// both.
void MediaWidgetModel::teardownTap(bool resting) {
    if (!tap_ && !pump_) return;
    if (resting) {
        // Read before quiet_ is dropped below. The cast cuts off fractions, so 180.7 seconds is
        // logged as 180.
        const double quiet = quiet_ ? quiet_->quietFor(clock_.now()).value_or(0) : 0;
        waveLog(eventLine(MediaWaveEvent::heardNothing, std::to_string(static_cast<long long>(quiet))));
    } else {
        waveLog(eventLine(MediaWaveEvent::stop));
    }
    pump_.reset();
    if (tap_) tap_->stop();
    tap_.reset();
    quiet_.reset();
    if (!resting) {
        setSilentSince(std::nullopt);
        setTapDiagnosis(WaveTapDiagnosis::starting);
    }
    setWaveResting(resting);
    hasHeardAudio_ = false;
    tapTicks_ = 0;
    envelope_ = WaveEnvelope();
    setWaveLevels({});
}

// Clears what teardownTap kept for the rest, without starting a tap.
void MediaWidgetModel::endRest() {
    if (!waveResting_) return;
    setWaveResting(false);
    setTapDiagnosis(WaveTapDiagnosis::starting);
    setSilentSince(std::nullopt);
}

// The order decides which sentence wins: a refusal comes before waiting, and a live tap's
// diagnosis before the rest. A rest names its cause only when the diagnosis was a problem;
// otherwise it tells of the long quiet.
std::optional<std::string> MediaWidgetModel::tapStatus() const {
    if (!reactiveWave_ || !isEnabled_) return std::nullopt;
    if (tapFailure_) return tapFailure_;
    if (!state_ || !state_->isPlaying) return l10n::tr("Waiting for something to play.");
    const std::string player = playerName(state_->player);
    if (tap_) return waveTapMessage(tapDiagnosis_, player);
    if (waveResting_) {
        if (tapDiagnosis_ == WaveTapDiagnosis::deniedCapture || tapDiagnosis_ == WaveTapDiagnosis::neverDelivered)
            return waveTapMessage(tapDiagnosis_, player);
        return l10n::tr(
            "Nothing has come from %@ for a few minutes, so the wave stopped listening. It listens again at the "
            "next song, or when you pause and play.",
            {player});
    }
    return l10n::tr("Starting…");
}

bool MediaWidgetModel::tapStatusIsProblem() const {
    if (tapFailure_) return true;
    // The diagnosis outlives a tap that was put away, so it counts only while a tap listens or the
    // wave rests.
    if (!tap_ && !waveResting_) return false;
    return tapDiagnosis_ == WaveTapDiagnosis::deniedCapture || tapDiagnosis_ == WaveTapDiagnosis::neverDelivered;
}

bool MediaWidgetModel::tapStatusNeedsPermission() const {
    if (tapFailure_) return true;
    if (!tap_ && !waveResting_) return false;
    // Narrower than tapStatusIsProblem: sound that was never delivered is a problem, but not one a
    // permission would solve.
    return tapDiagnosis_ == WaveTapDiagnosis::deniedCapture;
}

// --- The remembered track's texts ---------------------------------------------------------------

std::string MediaWidgetModel::dormantCaption(const std::string& player, const std::string& ago, bool isRunning) {
    return isRunning ? l10n::tr("Stopped in %@ · %@", {player, ago})
                     : l10n::tr("Last played in %@ · %@", {player, ago});
}

std::string MediaWidgetModel::dormantButton(const std::string& player, bool isRunning) {
    return isRunning ? l10n::tr("Show %@", {player}) : l10n::tr("Open %@", {player});
}

// Opens the player under the app id remembered with the track, which may be empty. The remembered
// track stays until a later refresh replaces or removes it.
void MediaWidgetModel::reopenDormantPlayer() {
    if (!dormant_ || !players_) return;
    players_->open(dormant_->player, dormant_->appId);
}

}  // namespace corvane

#include "moc_MediaWidgetModel.cpp"
