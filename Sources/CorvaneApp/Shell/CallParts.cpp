#include "CorvaneApp/Shell/CallParts.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <set>

#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/CallApps/CallAppBus.hpp"
#include "Platform/MediaPlayers/DesktopEntries.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

namespace {
// Under the monitor's second, so that each of its sweeps reads the windows anew.
constexpr std::chrono::milliseconds kOwnersKept{900};
}  // namespace

CallParts::CallParts(Hooks hooks) : windows_(WindowSystem::makeDefault()), callApps_(std::make_unique<CallAppBus>()) {
    CallMonitor::Services services;
    services.devices = hooks.devices;
    const InstalledApplications* installed = hooks.installed;
    WindowSystem* windows = windows_.get();
    // An application with a managed window is one the person works with, as for the mixer.
    // What the processes run is remembered between passes: a call asks every second. The windows'
    // owners are read once for the asks of one moment (the sweep's users of the microphone, the
    // call tap's streams, the players for notes by hand): each reading asks the display server of
    // every window, and a window that came within the second makes no call yet.
    struct Owners {
        std::mutex mutex;
        std::optional<std::chrono::steady_clock::time_point> readAt;
        std::set<pid_t> pids;
    };
    services.running = [installed, windows, known = std::make_shared<KnownProcesses>(),
                        owners = std::make_shared<Owners>()]() {
        std::set<pid_t> pids;
        {
            std::lock_guard lock(owners->mutex);
            const auto now = std::chrono::steady_clock::now();
            if (!owners->readAt || now - *owners->readAt >= kOwnersKept) {
                owners->pids.clear();
                if (windows)
                    for (const auto& window : windows->clientWindows())
                        if (window.pid) owners->pids.insert(*window.pid);
                owners->readAt = now;
            }
            pids = owners->pids;
        }
        return RunningApplications::snapshot(*installed, std::move(pids), "/proc", known);
    };
    services.isSelf = [](const RunningApp& app) { return isCorvane(RunningApplication{app.pid, app.id}); };
    services.windows = windows;
    services.launch = [](const std::string& appId) { return DesktopEntries::launch(appId); };
    services.defaults = hooks.defaults;
    services.clock = hooks.clock;
    CallAppBus* callApps = callApps_.get();
    services.inCall = [callApps](const std::string& appId) { return callApps->inCall(appId); };
    monitor_ = std::make_unique<CallMonitor>(std::move(services));
}

CallParts::~CallParts() = default;

}  // namespace corvane
