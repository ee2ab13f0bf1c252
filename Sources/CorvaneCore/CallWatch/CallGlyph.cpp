/*
 * Picks the picture that stands for an application or a call, either a named logo or a named
 * symbol. An application id is looked up in a fixed table first, then among a few special ids, and
 * ends at a phone symbol. Meeting records and card rows pass through one shared function, so equal
 * facts give equal pictures in both places. The browser test builds on the same logo table, while
 * the site test reads window titles alone.
 */
#include "CallWatch/CallGlyph.hpp"

#include <array>
#include <utility>

#include "CallDetection/OngoingCall.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

namespace {

// Ids are matched exactly, case included, which is why "discord" and "Discord" both appear. The
// size must follow the number of entries: one too many does not compile, and one too few leaves an
// empty pair that would match an empty id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 39> kLogoNames = {{
    // Linux desktop-entry ids.
    {"chromium", "chrome"},
    {"org.chromium.Chromium", "chrome"},
    {"google-chrome", "chrome"},
    {"google-chrome-beta", "chrome"},
    {"google-chrome-unstable", "chrome"},
    {"firefox", "firefox"},
    {"firefox-esr", "firefox"},
    {"brave-browser", "brave"},
    {"opera", "opera"},
    {"com.opera.Opera", "opera"},
    {"vivaldi-stable", "vivaldi"},
    {"discord", "discord"},
    {"com.discordapp.Discord", "discord"},
    {"slack", "slack"},
    {"com.slack.Slack", "slack"},
    {"signal-desktop", "signal"},
    {"org.signal.Signal", "signal"},
    // Binary names of the same call programs, for a copy run without its desktop entry.
    {"Discord", "discord"},
    {"telegram-desktop", "telegram"},
    {"Telegram", "telegram"},
    // The same applications under the identifiers other systems give them.
    {"net.whatsapp.WhatsApp", "whatsapp"},
    {"desktop.WhatsApp", "whatsapp"},
    {"com.hnc.Discord", "discord"},
    {"com.hnc.DiscordPTB", "discord"},
    {"com.hnc.DiscordCanary", "discord"},
    {"com.tinyspeck.slackmacgap", "slack"},
    {"ru.keepcoder.Telegram", "telegram"},
    {"org.telegram.desktop", "telegram"},
    {"org.whispersystems.signal-desktop", "signal"},
    {"com.google.Chrome", "chrome"},
    {"com.google.Chrome.beta", "chrome"},
    {"com.google.Chrome.canary", "chrome"},
    {"com.apple.Safari", "safari"},
    {"com.apple.SafariTechnologyPreview", "safari"},
    {"org.mozilla.firefox", "firefox"},
    {"company.thebrowser.Browser", "arc"},
    {"com.brave.Browser", "brave"},
    {"com.operasoftware.Opera", "opera"},
    {"com.vivaldi.Vivaldi", "vivaldi"},
}};

constexpr std::array<std::string_view, 4> kZoomIds = {"zoom", "Zoom", "us.zoom.Zoom", "us.zoom.xos"};
// These must be spelled like the logo names in kLogoNames. A new browser needs its ids there and
// its logo here, or isBrowser answers false for it.
constexpr std::array<std::string_view, 7> kBrowserLogos = {"chrome", "safari", "firefox", "arc",
                                                           "brave",  "opera",  "vivaldi"};
constexpr std::string_view kMeetHost = "meet.google.com";

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// The view points into string literals, so it stays valid after the call.
std::optional<std::string_view> CallGlyph::logoName(std::string_view appId) {
    for (const auto& [id, name] : kLogoNames)
        if (id == appId) return name;
    return std::nullopt;
}

CallGlyph::Kind CallGlyph::kind(std::string_view appId) {
    if (const auto name = logoName(appId)) return {Kind::Logo{std::string(*name)}};
    for (const auto zoom : kZoomIds)
        if (appId == zoom) return {Kind::Symbol{"video.fill"}};
    if (appId == OngoingCall::inPersonAppId) return {Kind::Symbol{"person.2.fill"}};
    return {Kind::Symbol{"phone.fill"}};
}

namespace {

CallGlyph::Kind storedKind(bool fromRecording, const std::optional<MeetingLink::Provider>& site,
                           std::string_view appId) {
    // The order decides when several facts hold: a recorded Google Meet call in Chrome shows the
    // waveform, the same call without a recording shows the Meet logo, and without a known site it
    // shows Chrome's.
    if (fromRecording) return {CallGlyph::Kind::Symbol{"waveform"}};
    if (site == MeetingLink::Provider::googleMeet) return {CallGlyph::Kind::Logo{"googlemeet"}};
    return CallGlyph::kind(appId);
}

}  // namespace

CallGlyph::Kind CallGlyph::kind(const MeetingRecord& record) {
    return storedKind(record.recording.has_value(), record.site, record.appId);
}

CallGlyph::Kind CallGlyph::kind(const CallsCard::Row& row) {
    return storedKind(row.fromRecording, row.site, row.appId);
}

bool CallGlyph::isBrowser(std::string_view appId) {
    // Having a logo is not enough: "slack" has one but is not in kBrowserLogos, so it gives false.
    const auto name = logoName(appId);
    if (!name) return false;
    for (const auto logo : kBrowserLogos)
        if (*name == logo) return true;
    return false;
}

std::optional<MeetingLink::Provider> CallGlyph::siteInWindowTitles(const std::vector<std::string>& titles) {
    for (const auto& title : titles) {
        // The separator after "Meet" is part of each prefix, so "Meeting notes" or "Meet the team"
        // does not count. Hyphen, en dash and em dash are all accepted, and the host name may
        // stand anywhere in the title.
        if (title == "Meet" || startsWith(title, "Meet - ") || startsWith(title, "Meet \u2013 ") ||
            startsWith(title, "Meet \u2014 ") || title.find(kMeetHost) != std::string::npos)
            return MeetingLink::Provider::googleMeet;
    }
    return std::nullopt;
}

}  // namespace corvane
