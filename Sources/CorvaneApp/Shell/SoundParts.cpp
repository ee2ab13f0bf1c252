/*
 * Owns the chain behind the sound widget: the audio devices, the output model, the per-application
 * mixer and the widget drawn over them. Each link keeps plain pointers or references to the
 * earlier ones, so the order of building matters and the destructor takes the chain down from the
 * other end. Both models share one device connection and one clock.
 */
#include "CorvaneApp/Shell/SoundParts.hpp"

#include <QObject>
#include <set>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundWidget.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

// Members are initialised in the order the class declares them, so timers_ exists before the clock
// that is built on it.
SoundParts::SoundParts(Hooks hooks)
    : devices_(AudioDevices::pulseAudio()),
      timers_(std::make_unique<QObject>()),
      clock_(IslandClock::eventLoop(timers_.get())),
      windows_(WindowSystem::makeDefault()),
      diagnostics_(std::make_unique<AppVolumeDiagnostics>(*hooks.ownerLogs, AppVolumeDiagnostics::standardFile())),
      held_(std::make_unique<HeldVolumes>(HeldVolumes::standardFile())) {
    output_ = std::make_unique<AudioOutputModel>(*devices_, *clock_, hooks.moments, hooks.usage);
    output_->start();

    AppVolumeModel::Services services;
    services.devices = devices_.get();
    services.defaults = hooks.defaults;
    services.clock = clock_.get();
    const InstalledApplications* installed = hooks.installed;
    WindowSystem* windows = windows_.get();
    // The process memory is shared by pointer, so what one snapshot learns is there for the next.
    // The set gathers the pids that own windows, each once; with no window system it stays empty.
    services.running = [installed, windows, known = std::make_shared<KnownProcesses>()]() {
        std::set<pid_t> owners;
        if (windows)
            for (const auto& window : windows->clientWindows())
                if (window.pid) owners.insert(*window.pid);
        return RunningApplications::snapshot(*installed, std::move(owners), "/proc", known);
    };
    services.diagnostics = diagnostics_.get();
    services.held = held_.get();
    services.isSelf = [](const RunningApp& app) { return isCorvane(RunningApplication{app.pid, app.id}); };
    services.players = hooks.players;
    // Listening to a held application's streams waits for the sound server, which may be stalled.
    services.offload = [](std::function<std::function<void()>()> work) {
        // The work returns a second function, which is handed on and called here as the follow-up.
        BlockingWork::run(nullptr, std::move(work), [](std::function<void()> then) { then(); });
    };
    appVolume_ = std::make_unique<AppVolumeModel>(std::move(services));
    // What a run that ended without putting its holds back left behind, before any new hold.
    appVolume_->recoverLeftoverHolds(HeldVolumes::standardFile());
    appVolume_->start();
    widgetModel_ = std::make_unique<SoundWidgetModel>(*hooks.defaults);
    widget_ = std::make_shared<SoundWidget>(SoundModels{output_.get(), appVolume_.get(), widgetModel_.get()});
}

SoundParts::~SoundParts() {
    // The holds are put back, and those last writes reach the server before the connection goes.
    widget_.reset();
    widgetModel_.reset();
    appVolume_.reset();
    output_.reset();
    // Must stand between the end of the mixer and the end of the connection, with a limit of two
    // seconds. Member destruction alone would leave no place for this wait. held_ and diagnostics_
    // aren't reset here, so they are still alive while the mixer goes.
    devices_->settle(std::chrono::seconds(2));
    clock_.reset();
    timers_.reset();
}

void SoundParts::nowPlaying(const std::optional<std::string>& appId) { appVolume_->setPlayingAppId(appId); }

}  // namespace corvane
