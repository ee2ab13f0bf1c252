/*
 * Turns successive readings into muted stretches that include their start but not their end.
 */
#include "CallWatch/MuteTimeline.hpp"

#include <algorithm>

namespace corvane {

void MuteTimeline::observe(std::optional<bool> reading, Date at) {
    if (reading == true && !isMuted())
        stretches.push_back({lastLook ? std::min(at, *lastLook) : at, std::nullopt});
    else if (reading == false && isMuted())
        stretches.back().end = at;
    // An empty reading moves this too, so looks at 10 (none) and 12 (muted) open a stretch at 10.
    lastLook = at;
}

bool MuteTimeline::isMuted(Date at) const {
    for (const auto& stretch : stretches)
        if (stretch.start <= at && (!stretch.end || at < *stretch.end)) return true;
    return false;
}

void MuteTimeline::forget(Date before) {
    std::erase_if(stretches, [&](const Stretch& stretch) { return stretch.end && *stretch.end < before; });
}

}  // namespace corvane
