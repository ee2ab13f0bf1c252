#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One sound output of the desktop: a sink of the sound server, identified by its persistent name.
struct AudioOutputDevice {
    // How the output is attached. The raw values are the four-character codes the program has
    // always stored and compared (empty for `unknown`).
    enum class Transport {
        builtIn,
        aggregate,
        virtual_,
        pci,
        usb,
        fireWire,
        bluetooth,
        bluetoothLE,
        hdmi,
        displayPort,
        airPlay,
        avb,
        thunderbolt,
        continuityWired,
        continuityWireless,
        continuity,
        unknown,
    };

    std::string uid;   // the sink's name, stable across restarts; also the device's identity
    std::string name;  // the sink's description, as the person reads it
    Transport transport = Transport::unknown;

    // The symbol name drawn for the device's transport.
    std::string symbol() const;

    // Whether a device with this UID is one of the sound server's or the program's own private
    // devices, which no chooser offers (case-sensitive prefixes).
    static bool isInternalUID(std::string_view uid);

    bool operator==(const AudioOutputDevice&) const = default;
};

// Every transport, in their declared order.
inline constexpr AudioOutputDevice::Transport kAllTransports[] = {
    AudioOutputDevice::Transport::builtIn,
    AudioOutputDevice::Transport::aggregate,
    AudioOutputDevice::Transport::virtual_,
    AudioOutputDevice::Transport::pci,
    AudioOutputDevice::Transport::usb,
    AudioOutputDevice::Transport::fireWire,
    AudioOutputDevice::Transport::bluetooth,
    AudioOutputDevice::Transport::bluetoothLE,
    AudioOutputDevice::Transport::hdmi,
    AudioOutputDevice::Transport::displayPort,
    AudioOutputDevice::Transport::airPlay,
    AudioOutputDevice::Transport::avb,
    AudioOutputDevice::Transport::thunderbolt,
    AudioOutputDevice::Transport::continuityWired,
    AudioOutputDevice::Transport::continuityWireless,
    AudioOutputDevice::Transport::continuity,
    AudioOutputDevice::Transport::unknown,
};

// The four-character raw value ("bltn", "pci " with its blank, "" for unknown).
std::string_view toString(AudioOutputDevice::Transport transport);
// The plain raw-value lookup: "" gives unknown, an unlisted text gives none.
std::optional<AudioOutputDevice::Transport> parseTransport(std::string_view raw);
// The kind of a 32-bit four-character code, most significant byte first; a code with a byte
// outside printable ASCII, or one not in the table, is unknown.
AudioOutputDevice::Transport transportOfCode(uint32_t fourCharCode);
// The symbol name of a transport.
std::string_view symbolOf(AudioOutputDevice::Transport transport);

// An input: a capture source that is not the monitor of an output.
struct AudioInputDevice {
    std::string uid;
    std::string name;
    int32_t channels = 0;
    bool operator==(const AudioInputDevice&) const = default;
};

}  // namespace corvane
