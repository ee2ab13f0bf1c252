#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Audio/AppMix.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeTap.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Platform/MediaPlayers/MediaPlayers.hpp"

namespace corvane {

class DefaultsStore;

// The per-application mixer: the applications playing sound now (and the ones just gone quiet), a
// level and a mute per application kept across launches, and holds that make the sound server obey
// them. An application below full level or muted gets one hold over its streams; every hold is
// watched, and one that does not deliver sound is given up, so an application is never left silent
// by the mixer. Main thread only; every signal fires on a real change.
class AppVolumeModel final : public QObject, public IslandAppVolume {
    Q_OBJECT
public:
    static constexpr const char* kEnabledKey = "widget.sound.appLevels";
    static constexpr const char* kGainsKey = "widget.sound.appLevels.gains";
    static constexpr const char* kMutedKey = "widget.sound.appLevels.muted";
    static constexpr const char* kBeforeMuteKey = "widget.sound.appLevels.beforeMute";
    static constexpr const char* kPlayersCarriedOverKey = "widget.sound.appLevels.playersCarriedOver";
    static constexpr const char* kOlderGainsKey = "widget.media.appVolume.gains";
    static constexpr const char* kOlderMutedKey = "widget.media.appVolume.muted";
    static constexpr double kPollInterval = 2;
    static constexpr double kWatchdogDelay = 0.4;
    // How long a new hold may wait for its first read before it is given up.
    static constexpr double kFirstReadPatience = 2.8;
    static constexpr double kQuietKeep = 30;
    // A player's volume is not read back this soon after a write, so that a read never undoes a
    // level the player has not taken yet.
    static constexpr double kReadAfterWrite = 1.5;

    struct Services {
        AudioDevices* devices = nullptr;
        DefaultsStore* defaults = nullptr;
        IslandClock* clock = nullptr;
        // The running applications for one pass.
        std::function<std::unique_ptr<RunningApplications>()> running;
        AppVolumeDiagnostics* diagnostics = nullptr;
        HeldVolumes* held = nullptr;
        // Whether a running application is this program.
        std::function<bool(const RunningApp&)> isSelf;
        // The music players; a player is held at its own volume instead of its streams'. May be
        // null: then every application is held through its streams.
        MediaPlayers* players = nullptr;
        // Where a hold's listening to its streams is opened, since it waits for the sound server;
        // empty: in place.
        AppVolumeTap::Offload offload;
    };

    explicit AppVolumeModel(Services services, QObject* parent = nullptr);
    ~AppVolumeModel() override;

    // Puts back the holds a former run left behind (once the sound server has answered), whether
    // the mixer is on or not.
    void recoverLeftoverHolds(const std::filesystem::path& journal);

    void start();
    void stop();
    void refresh();

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);

    const std::vector<AudibleApp>& apps() const { return apps_; }
    const std::vector<AudibleApp>& recentlyQuiet() const { return recentlyQuiet_; }
    const std::map<std::string, float>& gains() const { return gains_; }
    const std::set<std::string>& muted() const { return muted_; }
    const std::map<std::string, std::string>& failures() const { return failures_; }
    const std::optional<std::string>& playingAppId() const { return playingAppId_; }
    void setPlayingAppId(const std::optional<std::string>& id);

    AppMix::Rows rows() const;
    bool isAudible(const std::string& appId) const;
    float gain(const std::string& appId) const;
    // Both take the application by value: a view hands in a row of its own, and the signals these
    // emit make the view rebuild its rows while the call is still running.
    void setGain(float level, AudibleApp app);
    void toggleMute(AudibleApp app);
    // A player's own level as last written or read, by application id.
    const std::map<std::string, float>& playerLevels() const { return playerLevels_; }
    const std::set<std::string>& refusedPlayers() const { return refusedPlayers_; }
    const std::map<std::string, float>& levelBeforeMute() const { return levelBeforeMute_; }
    // The player an application is, held at its own volume; none for any other application and
    // for a player that refused to be controlled during this run.
    std::optional<MediaPlayerKind> player(const std::string& appId) const;
    // The icon name of the application's desktop entry; none when it has none.
    std::optional<std::string> icon(const std::string& appId) const;
    // The hold of an application, while there is one.
    const AppVolumeTap* tap(const std::string& appId) const;

    // The island's mixer neighbour.
    int64_t shownSlots(int64_t limit) const override;

    // "Playing at its normal volume. Move the slider to try again."
    static std::string levelNotApplied();
    // "Levels not sticking? Corvane may need to record system audio."
    static std::string permissionHint();

signals:
    void isEnabledChanged();
    void playerLevelsChanged();
    void appsChanged();
    void recentlyQuietChanged();
    void gainsChanged();
    void mutedChanged();
    void failuresChanged();
    void playingAppIdChanged();

private:
    std::vector<AudibleApp> audibleApps();
    void rememberQuiet(const std::vector<AudibleApp>& previous, const std::vector<AudibleApp>& found, Date now);
    void supervise();
    void outputDeviceChanged();
    void stopAll();
    void rebuild(const std::string& appId);
    void sync(const AudibleApp& app);
    void tapOpened(const std::string& appId, const AppVolumeTap* tap, bool holding);
    void watchdog(const std::string& appId);
    void check(const std::string& appId, double waited);
    void removeTap(const std::string& appId);
    void setFailure(const std::string& appId, std::optional<std::string> sentence);
    void persist();
    void load();
    void schedulePoll();
    void later(double seconds, std::function<void()> work);
    void changed();
    const AudibleApp* audible(const std::string& appId) const;
    void setPlayerLevel(float level, std::string appId);
    void writePending(const std::string& appId);
    void togglePlayerMute(std::string appId);
    void readPlayerLevels();
    void playerRead(float level, const std::string& appId);
    void refusePlayer(const std::string& appId);
    void setShownPlayerLevel(const std::string& appId, std::optional<float> level);

    Services services_;
    AudioDevices& devices_;
    DefaultsStore& defaults_;
    IslandClock& clock_;
    const WidgetToggle toggle_{kEnabledKey, false};

    bool isEnabled_ = false;
    std::vector<AudibleApp> apps_;
    std::vector<AudibleApp> recentlyQuiet_;
    std::map<std::string, Date> quietSince_;
    std::map<std::string, float> gains_;
    std::set<std::string> muted_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, std::unique_ptr<AppVolumeTap>> taps_;
    std::map<std::string, uint64_t> lastCallbacks_;
    std::optional<std::string> knownOutputUID_;
    std::optional<std::string> playingAppId_;
    std::map<std::string, float> levelBeforeMute_;
    std::set<std::string> seenPlayers_;
    std::map<std::string, float> playerLevels_;
    std::set<std::string> refusedPlayers_;
    std::set<std::string> playerWriters_;
    std::map<std::string, float> pendingPlayerLevels_;
    std::map<std::string, Date> lastPlayerWrite_;
    std::set<std::string> readingPlayers_;
    mutable std::map<std::string, std::optional<std::string>> iconCache_;
    std::map<std::string, std::string> names_;

    std::unique_ptr<IslandClock::Task> poll_;
    std::map<int, std::unique_ptr<IslandClock::Task>> waits_;
    int nextWait_ = 0;
    std::optional<AudioDevices::ListenerId> deviceListener_;
    std::optional<AudioDevices::ListenerId> recoveryListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
