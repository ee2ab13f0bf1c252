#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Audio/SoundSourceProbe.hpp"

namespace corvane {

// What the desktop lets Corvane do, read from the services themselves. Linux keeps no privacy
// database: a capability is there when the service that provides it answers. Every probe is
// synchronous and bounded; call it off the main thread when the service may be slow.
class PermissionProbe {
public:
    struct Places {
        std::optional<std::string> display;      // an X display such as ":42"; $DISPLAY when absent
        std::optional<std::string> soundServer;  // a PulseAudio server address; the default when absent
        std::optional<std::string> busAddress;   // a D-Bus address; the session bus when absent
    };

    PermissionProbe() = default;
    virtual ~PermissionProbe() = default;
    PermissionProbe(const PermissionProbe&) = delete;
    PermissionProbe& operator=(const PermissionProbe&) = delete;

    // A capture source (not a monitor of an output) on the sound server.
    virtual bool microphoneReachable() = 0;
    // Raw key events of every application can be heard (XInput2 on the display).
    virtual bool canListenToKeys() = 0;
    // Key and pointer events can be synthesized (XTest on the display).
    virtual bool canSynthesizeInput() = 0;
    // The screen's pixels can be read (an X display is reachable).
    virtual bool canReadScreen() = 0;
    // The calendar store (evolution-data-server) answers on the bus.
    virtual bool calendarStoreAnswers() = 0;

    static std::unique_ptr<PermissionProbe> make(Places places = {});
};

namespace probes {

bool displayReachable(const std::optional<std::string>& display);
bool inputExtensionAvailable(const std::optional<std::string>& display);  // XInput 2.0 or later
bool testExtensionAvailable(const std::optional<std::string>& display);
bool calendarStoreAnswers(const std::optional<std::string>& busAddress, std::chrono::milliseconds timeout);

}  // namespace probes

}  // namespace corvane
