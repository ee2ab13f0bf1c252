#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioOutputDevice.hpp"

namespace corvane {

// The order of the output chooser: the current device first, the others as the server lists them.
struct AudioOutputMenu {
    struct Layout {
        std::vector<AudioOutputDevice> shown;
        std::vector<AudioOutputDevice> overflow;
        int64_t hidden() const { return static_cast<int64_t>(overflow.size()); }
        bool operator==(const Layout&) const = default;
    };

    // The first `limit` devices with the current one moved to the front; a limit of 0 or below
    // shows nothing.
    static Layout layout(const std::vector<AudioOutputDevice>& devices, const std::optional<std::string>& currentUID,
                         int64_t limit);
};

// The rules for mute, silence and the spoken output level.
struct OutputMute {
    static constexpr float silenceThreshold = 0.01f;

    // Muted, or a known volume below the threshold; an unknown volume alone is not silent.
    static bool isSilent(std::optional<float> volume, bool isMuted);
    // What a screen reader says for the level: "muted", "muted, %lld percent" or "%lld percent".
    static std::string spokenLevel(float volume, bool isMuted);
    // The level to set right after unmuting: the remembered one when the device came back near
    // zero and the remembered level was audible; otherwise none.
    static std::optional<float> levelToRestore(std::optional<float> reported, std::optional<float> remembered);
};

}  // namespace corvane
