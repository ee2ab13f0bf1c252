/*
 * Maps each meeting service to its stored raw text and to its long and short display names,
 * through three constant tables and thin lookups over them. The raw table is read in both
 * directions, so writing and reading a stored provider share one spelling; the two name tables are
 * read only from provider to name.
 */
#include "CallDetection/MeetingLink.hpp"

#include "Foundation/EnumNames.hpp"

namespace corvane {
namespace {

using P = MeetingLink::Provider;

constexpr EnumNames<P, 10> kRawNames{{
    {P::zoom, "zoom"},
    {P::googleMeet, "googleMeet"},
    {P::teams, "teams"},
    {P::webex, "webex"},
    {P::whereby, "whereby"},
    {P::around, "around"},
    {P::jitsi, "jitsi"},
    {P::blueJeans, "blueJeans"},
    {P::discord, "discord"},
    {P::unknown, "unknown"},
}};

// `unknown` has no row here or in the short names, which is what makes both name lookups come back
// empty and lets a caller choose a wording without a service name.
constexpr EnumNames<P, 9> kDisplayNames{{
    {P::zoom, "Zoom"},
    {P::googleMeet, "Google Meet"},
    {P::teams, "Microsoft Teams"},
    {P::webex, "Webex"},
    {P::whereby, "Whereby"},
    {P::around, "Around"},
    {P::jitsi, "Jitsi Meet"},
    {P::blueJeans, "BlueJeans"},
    {P::discord, "Discord"},
}};

constexpr EnumNames<P, 9> kShortNames{{
    {P::zoom, "Zoom"},
    {P::googleMeet, "Meet"},
    {P::teams, "Teams"},
    {P::webex, "Webex"},
    {P::whereby, "Whereby"},
    {P::around, "Around"},
    {P::jitsi, "Jitsi"},
    {P::blueJeans, "BlueJeans"},
    {P::discord, "Discord"},
}};

}  // namespace

std::string_view toString(MeetingLink::Provider provider) { return enumName(kRawNames, provider).value_or("unknown"); }

std::optional<MeetingLink::Provider> parseMeetingLinkProvider(std::string_view text) {
    return enumValue(kRawNames, text);
}

std::optional<std::string_view> displayName(MeetingLink::Provider provider) {
    return enumName(kDisplayNames, provider);
}

std::optional<std::string_view> shortName(MeetingLink::Provider provider) { return enumName(kShortNames, provider); }

}  // namespace corvane
