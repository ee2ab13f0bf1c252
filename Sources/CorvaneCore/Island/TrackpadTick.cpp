/*
 * Maps trackpad ticks to text and back, the parser matching toString() exactly.
 */
#include "Island/TrackpadTick.hpp"

namespace corvane {

std::string_view toString(TrackpadTick tick) {
    switch (tick) {
        case TrackpadTick::light:
            return "light";
        case TrackpadTick::settle:
            return "settle";
        case TrackpadTick::firm:
            return "firm";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<TrackpadTick> parseTrackpadTick(std::string_view text) {
    for (TrackpadTick tick : kAllTrackpadTicks) {
        if (toString(tick) == text) return tick;
    }
    return std::nullopt;
}

}  // namespace corvane
