/*
 * Looks up a program id in a fixed table of pairs and returns the name beside it, with several ids
 * sharing one name. The returned view points into string literals, so it stays valid for the whole
 * run and callers need not copy it.
 */
#include "CallDetection/CallPrograms.hpp"

#include <array>
#include <utility>

namespace corvane {
namespace {

// Binary names as the programs' Linux packages install them, then their Flatpak app ids and
// desktop-entry ids where those differ.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kCallPrograms = {{
    {"slack", "Slack"},
    {"com.slack.Slack", "Slack"},
    {"zoom", "Zoom"},
    {"Zoom", "Zoom"},
    {"us.zoom.Zoom", "Zoom"},
    {"teams-for-linux", "Teams for Linux"},
    {"com.github.IsmaelMartinez.teams_for_linux", "Teams for Linux"},
    {"teams", "Microsoft Teams"},
    {"discord", "Discord"},
    {"Discord", "Discord"},
    {"com.discordapp.Discord", "Discord"},
    {"skypeforlinux", "Skype"},
    {"skype", "Skype"},
    {"com.skype.Client", "Skype"},
    {"webex", "Webex"},
    {"CiscoCollabHost", "Webex"},
    {"signal-desktop", "Signal"},
    {"org.signal.Signal", "Signal"},
    {"telegram-desktop", "Telegram"},
    {"Telegram", "Telegram"},
    {"org.telegram.desktop", "Telegram"},
    {"element-desktop", "Element"},
    {"im.riot.Riot", "Element"},
    {"jitsi-meet", "Jitsi Meet"},
    {"org.jitsi.jitsi-meet", "Jitsi Meet"},
    {"mumble", "Mumble"},
    {"info.mumble.Mumble", "Mumble"},
    {"whatsapp-for-linux", "WhatsApp"},
    {"com.github.eneshecan.WhatsAppForLinux", "WhatsApp"},
    {"wire-desktop", "Wire"},
    {"com.wire.WireDesktop", "Wire"},
    {"linphone", "Linphone"},
    {"com.belledonnecommunications.linphone", "Linphone"},
}};

}  // namespace

// Matching is on the whole id, letter case included: "zoom" and "Zoom" are found through separate
// rows, while "ZOOM" gives none.
std::optional<std::string_view> CallPrograms::shownName(std::string_view programId) {
    // The table's declared size has to equal its number of rows. A larger size would add empty
    // pairs, and an empty id would then match one and count as known.
    for (const auto& [id, name] : kCallPrograms)
        if (id == programId) return name;
    return std::nullopt;
}

}  // namespace corvane
