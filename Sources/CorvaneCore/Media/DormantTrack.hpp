#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"
#include "Media/MediaPlayer.hpp"

namespace corvane {

// The track shown last, remembered while no player gives a state. Stored under "media.dormant" as
// a JSON object: "player", "title", "artist", "artworkURL" (left out when absent), "since" in
// seconds since 2001-01-01 00:00:00 UTC, and "desktopEntry" for the other player (left out when
// absent), so that the player can be opened again after a restart.
struct DormantTrack {
    MediaPlayerKind player = MediaPlayerKind::spotify;
    std::string title;
    std::string artist;
    std::optional<std::string> artworkURL;
    Date since;
    std::optional<std::string> appId;

    bool operator==(const DormantTrack&) const = default;

    // A track remembered at start-up is shown again only when it stopped less than a day before
    // `now`; a `since` later than `now` counts as less than a day.
    static constexpr double kMaximumAge = 86400;
    bool isFreshAt(Date now) const { return now.secondsSince(since) < kMaximumAge; }

    std::string toJson() const;
    // None for text that is not such an object; unknown keys are ignored.
    static std::optional<DormantTrack> fromJson(std::string_view text);
};

// Seconds between 1970-01-01 and 2001-01-01, the stored form's origin.
inline constexpr double kSecondsFrom1970To2001 = 978307200;

}  // namespace corvane
