#pragma once

#include <functional>

namespace corvane {

class PermissionProbe;

// The five readings of what the desktop allows, taken together. Each is a round trip to a service
// (the calendar store on the bus, the sound server, the X display), so a snapshot is read off the
// main thread.
struct PermissionSnapshot {
    bool calendarStore = false;    // the calendar store's source registry answers on the session bus
    bool microphone = false;       // a capture source that is not a monitor of an output
    bool listenKeys = false;       // XInput 2 raw key events, what the hold key listens to
    bool synthesizeInput = false;  // XTest, what typing and automatic paste use
    bool readScreen = false;       // the X display can be read

    bool operator==(const PermissionSnapshot&) const = default;

    static PermissionSnapshot read(PermissionProbe& probe);
};

// Reads one snapshot; called on a worker thread, so it must not touch main-thread state.
using PermissionReader = std::function<PermissionSnapshot()>;

}  // namespace corvane
