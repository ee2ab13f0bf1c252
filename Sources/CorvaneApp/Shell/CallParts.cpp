#include "CorvaneApp/Shell/CallParts.hpp"

#include <set>

#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/CallApps/CallAppBus.hpp"
#include "Platform/MediaPlayers/DesktopEntries.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

CallParts::CallParts(Hooks hooks) : windows_(WindowSystem::makeDefault()), callApps_(std::make_unique<CallAppBus>()) {
    CallMonitor::Services services;
    services.devices = hooks.devices;
    const InstalledApplications* installed = hooks.installed;
    WindowSystem* windows = windows_.get();
    // An application with a managed window is one the person works with, as for the mixer.
    // What the processes run is remembered between passes: a call asks every second.
    services.running = [installed, windows, known = std::make_shared<KnownProcesses>()]() {
        std::set<pid_t> owners;
        if (windows)
            for (const auto& window : windows->clientWindows())
                if (window.pid) owners.insert(*window.pid);
        return RunningApplications::snapshot(*installed, std::move(owners), "/proc", known);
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
