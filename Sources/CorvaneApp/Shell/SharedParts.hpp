#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace corvane {

class CorvaneCopy;
class DefaultsStore;
class DesktopClipboard;
class HotkeyCenter;
class HotkeyGrabber;
class HoverTrace;
class InstalledApplications;
class IslandClock;
class Moments;
class Notifications;
class OwnerLogs;
class PowerSources;
class ReduceMotion;
class Sounds;
class XTestConnection;

// What every feature part is handed rather than making its own: the desktop's key grabs and the one
// hot-key center, the desktop clipboard with the one way the program copies its own texts, the one
// announcer of moments with the feedback sounds and ticks that follow it, the desktop's wish for less
// motion, the event loop's clock of the widget models that wait, the installed applications and the
// power sources, the desktop's notifications, the one XTest connection that pastes and types, and the gate of the
// diagnostic files and the island's trace. Made first and gone last, so that every part outlives nothing it was handed.
class SharedParts {
public:
    // `ownerLogs` is the process's gate of the diagnostic files, `trace` the island's trace; both
    // outlive this object.
    SharedParts(DefaultsStore& defaults, const OwnerLogs& ownerLogs, const HoverTrace& trace);
    ~SharedParts();

    HotkeyCenter& hotkeys() { return *hotkeys_; }
    DesktopClipboard& clipboard() { return *clipboard_; }
    CorvaneCopy& copy() { return *copy_; }
    Moments& moments() { return *moments_; }
    ReduceMotion& motion() { return *reduceMotion_; }
    // Read at each call, so that a closure holding it follows the desktop's switch.
    std::function<bool()> reduceMotion() const;
    IslandClock& clock() { return *clock_; }
    InstalledApplications& installed() { return *installed_; }
    PowerSources& power() { return *power_; }
    const OwnerLogs& ownerLogs() const { return ownerLogs_; }
    const HoverTrace& trace() const { return trace_; }
    // Connected to the desktop's service only once the launch starts it; until then posts do nothing.
    Notifications& notifications() { return *notifications_; }
    // Shared by every part that sends synthetic keys.
    std::shared_ptr<XTestConnection> syntheticKeys() const { return syntheticKeys_; }

private:
    const OwnerLogs& ownerLogs_;
    const HoverTrace& trace_;
    std::unique_ptr<QObject> timers_;  // owns the clock's timers
    std::unique_ptr<HotkeyGrabber> hotkeyGrabber_;
    std::unique_ptr<HotkeyCenter> hotkeys_;
    std::unique_ptr<DesktopClipboard> clipboard_;
    std::unique_ptr<CorvaneCopy> copy_;
    std::unique_ptr<Moments> moments_;
    std::unique_ptr<Sounds> sounds_;
    std::unique_ptr<ReduceMotion> reduceMotion_;
    std::unique_ptr<IslandClock> clock_;
    std::unique_ptr<InstalledApplications> installed_;
    std::unique_ptr<PowerSources> power_;
    std::unique_ptr<Notifications> notifications_;
    std::shared_ptr<XTestConnection> syntheticKeys_;
};

}  // namespace corvane
