#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Audio/TapLifecycle.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/Media/WaveTap.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Media/DormantTrack.hpp"
#include "Media/MediaPlayer.hpp"
#include "Media/MediaQuiet.hpp"
#include "Media/MediaRefresh.hpp"
#include "Media/MediaSeek.hpp"
#include "Media/WaveEnvelope.hpp"
#include "Platform/MediaPlayers/MediaPlayers.hpp"

namespace corvane {

class DefaultsStore;

// What the wave's listening tap has shown so far: sound (`following`), nothing yet (`starting`),
// deliveries of silence only, which is what the desktop gives when it keeps the player's sound
// from us (`deniedCapture`), or no delivery at all (`neverDelivered`). The last two are problems.
enum class WaveTapDiagnosis { following, starting, deniedCapture, neverDelivered };
std::string_view toString(WaveTapDiagnosis diagnosis);
// The status sentence of a diagnosis, naming the player.
std::string waveTapMessage(WaveTapDiagnosis diagnosis, const std::string& player);

// The application's one now-playing model: which player's track is shown and what it plays, the
// transport commands, the track remembered while the player is closed, and its own playhead while
// a seek is on its way. It follows the players' playback changes, their launches and quits, and
// polls every 5 s while the shown track plays. Every signal fires only on a real change. Lives on
// the main thread for the whole process.
class MediaWidgetModel final : public QObject, public IslandMedia {
    Q_OBJECT
public:
    static constexpr const char* kEnabledKey = "widget.media.enabled";
    static constexpr const char* kReactiveWaveKey = "widget.media.reactiveWave";
    static constexpr const char* kDormantKey = "media.dormant";
    static constexpr double kPollInterval = 5;
    static constexpr double kCommandSettle = 0.2;
    // The wave's pump copies the tap's bands this often while a tap listens.
    static constexpr double kWaveTick = 0.05;
    // A tap that tells its new bands has the pump run on their coming, with the ticks due by then
    // (a few, a tick apart on the levels); the pump's timer stands in only after this long without
    // news (a paused stream sends nothing), so a steady stream of sound wakes nothing else.
    static constexpr double kWaveStandIn = 0.25;
    // Ticks after which a tap that heard nothing is diagnosed.
    static constexpr int kDiagnosisTicks = 30;
    // After this many tellings in a row whose levels moved no bar of the shown wave by a step one
    // can see, the tap is told the wave holds still.
    static constexpr int kStillTellingsBeforeSteady = 3;

    // Over the players and the settings store, on `clock`. Starts nothing.
    MediaWidgetModel(MediaPlayers& players, DefaultsStore& defaults, IslandClock& clock, QObject* parent = nullptr);

    // Values shown as they are, for the state gallery: no bus, no stored key, no timer.
    struct Canned {
        bool isEnabled = true;
        std::optional<MediaPlayerState> state;
        std::optional<Date> pausedAt;
        std::optional<DormantTrack> dormant;
        std::optional<MediaPlayerKind> refusedPlayer;
        std::set<MediaPlayerKind> runningPlayers;
        std::map<MediaPlayerKind, std::string> playerNames;
        std::map<MediaPlayerKind, std::string> playerIconNames;
    };
    MediaWidgetModel(Canned canned, IslandClock& clock, QObject* parent = nullptr);
    ~MediaWidgetModel() override;

    // Restores the remembered track, follows the players, starts the poll and the first refresh.
    void start();
    // One refresh pass; `done` runs when its answers are applied (at once when the widget is off).
    void refresh(std::function<void()> done = {});
    void send(const MediaCommand& command);
    void activatePlayer();

    // Readings.
    const std::optional<MediaPlayerState>& state() const { return state_; }
    const std::optional<DormantTrack>& dormant() const { return dormant_; }
    std::optional<Date> pausedAt() const { return pausedAt_; }
    std::optional<Date> silentSince() const { return silentSince_; }
    std::optional<double> scrub() const { return scrub_; }
    const std::optional<MediaSeek>& pendingSeek() const { return pendingSeek_; }
    std::optional<MediaPlayerKind> refusedPlayer() const { return refusedPlayer_; }
    const std::set<MediaPlayerKind>& runningPlayers() const { return runningPlayers_; }
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);
    bool reactiveWave() const { return reactiveWave_; }
    // The wave switch: stored, then the tap follows it.
    void setReactiveWave(bool on);

    // The reactive wave. `makeTap` gives a new tap for every start; `log` writes wave.log. Without
    // them every start fails and the wave keeps its own animation.
    void setWaveTaps(WaveTapMaker makeTap, WaveLog log);
    // Five bar heights from 0.12 to 1 while a tap listens; empty otherwise.
    const std::vector<double>& waveLevels() const { return waveLevels_; }
    const std::optional<std::string>& tapFailure() const { return tapFailure_; }
    bool waveResting() const { return waveResting_; }
    WaveTapDiagnosis tapDiagnosis() const { return tapDiagnosis_; }
    bool isTapListening() const { return tap_ != nullptr; }
    // The wave's status line for the settings, none while a switch is off, and its two flags.
    std::optional<std::string> tapStatus() const;
    bool tapStatusIsProblem() const;
    bool tapStatusNeedsPermission() const;
    // The sentence shown after a failed start.
    static std::string tapRefused();
    const WidgetToggle& toggle() const { return toggle_; }
    // Whether the widget has something to show: a state, a refusal or a remembered track.
    bool hasSomethingToShow() const { return state_ || refusedPlayer_ || dormant_; }
    // The player's name as shown: its desktop entry's Name, else the name it gives itself, else
    // "Spotify" or "Music".
    std::string playerName(MediaPlayerKind player) const;
    // The icon name (or file) of the player's application: read while the player runs and kept for
    // the rest of the run, so that a player that quit keeps its icon; none when it never ran.
    std::optional<std::string> playerIconName(MediaPlayerKind player) const;

    // The island's media neighbour.
    bool hasPlayer() const override { return state_.has_value(); }
    bool islandPlaying() const override;
    std::optional<Date> islandPausedAt() const override;
    void cancelScrub() override;
    std::vector<double> islandWaveLevels() const override { return waveLevels_; }
    bool followWaveLevels(QObject* context, std::function<void()> moved) override;
    // The tap listens only while the wave is shown, or while a silence it heard holds the wave back
    // (only the tap can hear the sound come back); out of sight it is put away, keeping what it
    // diagnosed and its rest, and listens again when the wave shows. Shown until told otherwise.
    void setWaveShown(bool shown) override;
    bool waveShown() const { return waveShown_; }
    // A pump tick due before the wave's next frame runs on this frame's wake-up, and its own timer
    // moves on to the tick after: the pump keeps its 20 ticks a second on the wave's clock. A tap
    // that tells its bands drives the pump itself, and the frames leave it alone.
    void islandWaveFrame(double nextFrameIn) override;
    void islandWaveShown(bool moved) override;

    // Seeking and scrubbing.
    double displayPosition(Date at) const;
    void beginScrub(double seconds);
    void moveScrub(double seconds);
    void seek(double seconds);

    // The remembered track.
    void reopenDormantPlayer();
    static std::string dormantCaption(const std::string& player, const std::string& ago, bool isRunning);
    static std::string dormantButton(const std::string& player, bool isRunning);

    // The application id (desktop entry) of the shown player, or none.
    const std::optional<std::string>& nowPlaying() const { return nowPlaying_; }
    // The application id (desktop entry) of the newly shown player, or none, when it changes.
    std::function<void(const std::optional<std::string>&)> onNowPlayingChanged;
    // After the model brought a player to the front.
    std::function<void()> onNavigateAway;

signals:
    void stateChanged();
    void dormantChanged();
    void pausedAtChanged();
    void silentSinceChanged();
    void scrubChanged();
    void pendingSeekChanged();
    void isEnabledChanged();
    void reactiveWaveChanged();
    void refusedPlayerChanged();
    void runningPlayersChanged();
    void waveLevelsChanged();
    // The tap's failure, rest or diagnosis changed: the status line may read differently.
    void waveStatusChanged();

private:
    void apply(const std::vector<MediaReading>& readings);
    void setState(std::optional<MediaPlayerState> state);
    void setDormant(std::optional<DormantTrack> dormant);
    void setPausedAt(std::optional<Date> pausedAt);
    void setScrub(std::optional<double> scrub);
    void setPendingSeek(std::optional<MediaSeek> seek);
    void restoreDormant(Date now);
    std::optional<MediaPlayerState> reconcileSeek(const std::optional<MediaPlayerState>& chosen);
    void clearPendingSeek();
    void armSeekPatience(const MediaSeek& seek, Date at);
    void abandonSeekIfUnanswered(const MediaSeek& seek);
    void scheduleNextPoll();
    // Runs `work` after `seconds` on the clock, unless the model is gone first.
    void later(double seconds, std::function<void()> work);
    std::optional<std::string> appId(const std::optional<MediaPlayerState>& state) const;
    // The wave: starts, stops or rests the tap after every refresh and switch change.
    void syncTap();
    void startPump();
    void pumpTick();
    // The ticks due by `now` (with a tick's half of slack), then the stand-in timer.
    void pumpTo(Date now);
    void bandsCame();
    // One tick of a listening tap; false when it stopped the tap.
    bool waveTick();
    void teardownTap(bool resting);
    // Stops the listening while the wave is out of sight; the diagnosis and a rest stay.
    void putTapAway();
    void endRest();
    void waveLog(std::string_view text);
    void setSilentSince(std::optional<Date> since);
    void setWaveLevels(std::vector<double> levels);
    void setTapFailure(std::optional<std::string> failure);
    void setWaveResting(bool resting);
    void setTapDiagnosis(WaveTapDiagnosis diagnosis);

    MediaPlayers* players_ = nullptr;
    DefaultsStore* defaults_ = nullptr;
    IslandClock& clock_;
    const WidgetToggle toggle_{kEnabledKey, true};

    std::optional<MediaPlayerState> state_;
    std::optional<DormantTrack> dormant_;
    std::optional<Date> pausedAt_;
    std::optional<Date> silentSince_;
    std::optional<double> scrub_;
    std::optional<MediaSeek> pendingSeek_;
    std::optional<std::vector<std::string>> pendingSeekTrack_;
    std::unique_ptr<IslandClock::Task> seekPatience_;
    std::unique_ptr<IslandClock::Task> pollTask_;
    std::map<int, std::unique_ptr<IslandClock::Task>> waits_;
    int nextWait_ = 0;
    bool isEnabled_ = true;
    bool reactiveWave_ = false;
    bool waveShown_ = true;
    std::optional<MediaPlayerKind> refusedPlayer_;
    std::set<MediaPlayerKind> runningPlayers_;
    // What the shown player's application was while it ran: the remembered track keeps its entry.
    std::map<MediaPlayerKind, MediaPlayers::Application> applications_;
    std::map<MediaPlayerKind, std::string> cannedNames_;
    mutable std::map<MediaPlayerKind, std::string> iconNames_;
    // The application id last told through onNowPlayingChanged.
    std::optional<std::string> nowPlaying_;
    // The wave.
    WaveTapMaker makeTap_;
    WaveLog waveLog_;
    std::vector<double> waveLevels_;
    std::optional<std::string> tapFailure_;
    bool waveResting_ = false;
    WaveTapDiagnosis tapDiagnosis_ = WaveTapDiagnosis::starting;
    bool hasHeardAudio_ = false;
    int tapTicks_ = 0;
    TapLifecycle lifecycle_;
    int pumpTicks_ = 0;
    std::unique_ptr<WaveTap> tap_;
    bool tapTells_ = false;
    int stillTellings_ = 0;       // tellings in a row that moved no bar (tapTells_ only)
    bool tapSteady_ = false;      // as the tap was last told
    bool waveStepShown_ = false;  // a bar moved visibly since the telling began
    WaveEnvelope envelope_;
    std::unique_ptr<IslandClock::Task> pump_;
    // When the pump's next tick is due.
    Date pumpDue_;
    std::optional<MediaQuiet> quiet_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
