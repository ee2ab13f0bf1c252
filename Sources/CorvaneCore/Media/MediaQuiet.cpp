/*
 * Tracks one silence through `since`: sound clears it, the first silent levels after sound set it
 * again, and both queries only read it.
 */
#include "Media/MediaQuiet.hpp"

#include <algorithm>

namespace corvane {

MediaQuiet::MediaQuiet(Date startedAt, std::optional<Date> quietSince)
    : since(quietSince ? std::min(startedAt, *quietSince) : startedAt), openedAt(startedAt) {}

void MediaQuiet::hear(const std::vector<double>& levels, Date at) {
    if (std::any_of(levels.begin(), levels.end(), [](double level) { return level > 0; })) {
        since.reset();
        return;
    }
    if (!since) since = at;
}

std::optional<Date> MediaQuiet::silentSince(Date at) const {
    if (since && at.secondsSince(*since) >= after) return since;
    return std::nullopt;
}

std::optional<double> MediaQuiet::quietFor(Date at) const {
    if (!since) return std::nullopt;
    // A silence handed over may be older than the opening, and that part is left out: since 10,
    // opened at 15, asked at 18 gives 3.
    return at.secondsSince(std::max(*since, openedAt));
}

}  // namespace corvane
