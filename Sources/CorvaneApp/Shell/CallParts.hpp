#pragma once

#include <memory>

namespace corvane {

class AudioDevices;
class CallAppBus;
class CallMonitor;
class DefaultsStore;
class IslandClock;
class InstalledApplications;
class WindowSystem;

// The call monitor as the application runs it: over the sound widget's connection to the sound
// server, the running applications named through the installed ones, the desktop's windows and
// the stored defaults, with the call programs that say so asked on the session bus whether they
// are in a call. The shell starts it once the notes controller listens.
class CallParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        // Outlive this object.
        AudioDevices* devices = nullptr;
        const InstalledApplications* installed = nullptr;
        IslandClock* clock = nullptr;
    };

    explicit CallParts(Hooks hooks);
    ~CallParts();

    CallMonitor& monitor() { return *monitor_; }
    WindowSystem* windows() const { return windows_.get(); }

private:
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<CallAppBus> callApps_;
    std::unique_ptr<CallMonitor> monitor_;
};

}  // namespace corvane
