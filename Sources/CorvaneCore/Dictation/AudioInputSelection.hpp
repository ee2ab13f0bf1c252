#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Audio/AudioOutputDevice.hpp"

namespace corvane {

// Which device a stored microphone choice means.
namespace AudioInputSelection {

struct Device {
    AudioInputDevice device;
    bool operator==(const Device&) const = default;
};
// A device was chosen but is not connected; `uid` is the trimmed choice.
struct Unavailable {
    std::string uid;
    bool operator==(const Unavailable&) const = default;
};
struct SystemDefault {
    bool operator==(const SystemDefault&) const = default;
};

struct Resolution {
    std::variant<Device, Unavailable, SystemDefault> value;
    bool operator==(const Resolution&) const = default;
    std::optional<AudioInputDevice> device() const;
};

// `preferredUID` empty (after trimming tabs and spaces) means no choice; letter case counts, and
// the first of duplicate devices wins.
Resolution resolve(std::string_view preferredUID, const std::vector<AudioInputDevice>& available);

}  // namespace AudioInputSelection

// The level meter's scale: linear in decibels between the floor and the ceiling.
namespace MicLevel {

inline constexpr double floorDecibels = -50;
inline constexpr double ceilingDecibels = -12;

// A linear sample peak as a meter value from 0 to 1.
double scale(float peak);
// Recent meter values (oldest first) as mirrored rings: 2 × rings − 1 values, the newest in the
// middle and older ones spreading outwards.
std::vector<double> ripple(const std::vector<double>& recent, int rings);

}  // namespace MicLevel

// When a freshly started microphone may be stopped: once it delivered its first buffer, or after
// the ceiling, so that a stop never races the device's start.
namespace MicrophoneSettle {

inline constexpr double ceiling = 1;

bool mayStop(double startedAt, bool heardFirstBuffer, double now, double ceiling = MicrophoneSettle::ceiling);

}  // namespace MicrophoneSettle

}  // namespace corvane
