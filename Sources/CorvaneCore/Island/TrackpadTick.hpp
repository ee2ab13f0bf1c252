#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane {

// The trackpad ticks a moment may ask for. Linux has no haptic trackpad, so the layer that acts on
// them does nothing; the values still say which moments would tick.
enum class TrackpadTick { light, settle, firm };

inline constexpr std::array<TrackpadTick, 3> kAllTrackpadTicks{TrackpadTick::light, TrackpadTick::settle,
                                                               TrackpadTick::firm};

std::string_view toString(TrackpadTick tick);
std::optional<TrackpadTick> parseTrackpadTick(std::string_view text);

}  // namespace corvane
