#pragma once

#include <optional>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// When a listening tap's sound went silent and for how long. A new record counts as silent from
// its opening, or from an earlier silence handed to it, until sound is heard. Pure: the caller
// gives the time.
struct MediaQuiet {
    // How long a silence lasts before it is reported.
    static constexpr double after = 4;

    std::optional<Date> since;
    Date openedAt;

    MediaQuiet(Date startedAt, std::optional<Date> quietSince);

    // Any level above 0 is sound; none, or all at 0 or below, is silence.
    void hear(const std::vector<double>& levels, Date at);
    // The start of the silence once it has lasted 4 seconds; none before or while sound is heard.
    std::optional<Date> silentSince(Date at) const;
    // Seconds of silence counted from the opening at the earliest; none while sound is heard.
    std::optional<double> quietFor(Date at) const;

    bool operator==(const MediaQuiet&) const = default;
};

}  // namespace corvane
