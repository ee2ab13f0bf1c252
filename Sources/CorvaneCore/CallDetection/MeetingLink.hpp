#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A recognised video-meeting address and the service behind it. The provider alone is what an
// ongoing call and a stored record keep as their site.
struct MeetingLink {
    // Stored by its raw text; the order is the order of every list of services.
    enum class Provider { zoom, googleMeet, teams, webex, whereby, around, jitsi, blueJeans, discord, unknown };

    Provider provider = Provider::unknown;
    std::string url;

    bool operator==(const MeetingLink&) const = default;
};

std::string_view toString(MeetingLink::Provider provider);
// Exactly the ten raw texts, case-sensitive; nullopt for any other text.
std::optional<MeetingLink::Provider> parseMeetingLinkProvider(std::string_view text);
// Brand names, never translated; none for `unknown`.
std::optional<std::string_view> displayName(MeetingLink::Provider provider);
std::optional<std::string_view> shortName(MeetingLink::Provider provider);

}  // namespace corvane
