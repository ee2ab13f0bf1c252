#pragma once

#include <memory>
#include <optional>
#include <string>

class QObject;

namespace corvane {

class AppVolumeDiagnostics;
class AppVolumeModel;
class AudioDevices;
class AudioOutputModel;
class DefaultsStore;
class HeldVolumes;
class InstalledApplications;
class IslandWidget;
class SoundWidgetModel;
class MediaPlayers;
class IslandClock;
class Moments;
class OwnerLogs;
class UsageCounts;
class WindowSystem;

// The sound widget's models as the application runs them: one connection to the sound server, the
// output model and the per-application mixer, both started at once. The mixer's holds end with
// this object, also when the program is asked to quit.
class SoundParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        Moments* moments = nullptr;
        UsageCounts* usage = nullptr;
        // Names the applications of processes; outlives this object.
        const InstalledApplications* installed = nullptr;
        // The music players, held at their own volume; outlives this object (may be null).
        MediaPlayers* players = nullptr;
        // The gate of appvolume.log; outlives this object.
        const OwnerLogs* ownerLogs = nullptr;
    };

    explicit SoundParts(Hooks hooks);
    ~SoundParts();

    AudioOutputModel& output() { return *output_; }
    AppVolumeModel& appVolume() { return *appVolume_; }
    // The one connection to the sound server (the media wave hears the player through it).
    AudioDevices& devices() { return *devices_; }
    SoundWidgetModel& widgetModel() { return *widgetModel_; }
    // The sound widget the island shows over the three models.
    std::shared_ptr<const IslandWidget> widget() const { return widget_; }
    // The media widget's player: its row stays while it is paused.
    void nowPlaying(const std::optional<std::string>& appId);

private:
    std::unique_ptr<AudioDevices> devices_;
    std::unique_ptr<QObject> timers_;  // owns the clock's timers
    std::unique_ptr<IslandClock> clock_;
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<AppVolumeDiagnostics> diagnostics_;
    std::unique_ptr<HeldVolumes> held_;
    std::unique_ptr<AudioOutputModel> output_;
    std::unique_ptr<AppVolumeModel> appVolume_;
    std::unique_ptr<SoundWidgetModel> widgetModel_;
    std::shared_ptr<const IslandWidget> widget_;
};

}  // namespace corvane
