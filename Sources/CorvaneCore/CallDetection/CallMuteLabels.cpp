#include "CallDetection/CallMuteLabels.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "CallDetection/MeetingLinks.hpp"
#include "Text/Text.hpp"

namespace corvane::CallMuteLabels {
namespace {

constexpr std::array<std::string_view, 13> mutedMicrophone{"turn on microphone",    "turn on mic",
                                                           "unmute microphone",     "unmute mic",
                                                           "unmute my microphone",  "unmute my mic",
                                                           "activar microfono",     "activar el microfono",
                                                           "reactivar microfono",   "reactivar el microfono",
                                                           "activar mic",           "activar mi microfono",
                                                           "reactivar mi microfono"};
constexpr std::array<std::string_view, 13> unmutedMicrophone{"turn off microphone",    "turn off mic",
                                                             "mute microphone",        "mute mic",
                                                             "mute my microphone",     "mute my mic",
                                                             "desactivar microfono",   "desactivar el microfono",
                                                             "silenciar microfono",    "silenciar el microfono",
                                                             "desactivar mic",         "silenciar mi microfono",
                                                             "desactivar mi microfono"};
constexpr std::array<std::string_view, 9> mutedApp{
    "unmute",        "unmute audio",       "unmute my audio",   "unmute myself",  "reactivar audio",
    "activar audio", "dejar de silenciar", "cancelar silencio", "anular silencio"};
constexpr std::array<std::string_view, 8> unmutedApp{"mute",      "mute audio",      "mute my audio",    "mute myself",
                                                     "silenciar", "silenciar audio", "desactivar audio", "silenciarme"};
// Check boxes and toggles that name the person's own mute and show it by their checked state
// (Mumble's "Mute Self", described "Mute yourself"): checked is muted, whatever the label says.
constexpr std::array<std::string_view, 8> selfMuteToggles{
    "mute self",   "mute yourself",          "self mute",  "silenciarse", "silenciarse a si mismo",
    "enmudecerse", "enmudecerse a si mismo", "silenciarte"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view label) {
    return std::find(set.begin(), set.end(), label) != set.end();
}

// The web clients that are call pages beside the meeting hosts: Zoom's government cloud and the
// Teams client's newer home.
constexpr std::array<std::string_view, 2> webClientHosts{"zoomgov.com", "teams.cloud.microsoft"};

bool isOrEndsWithDomain(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool isTrimmedPunctuation(char c) { return c == '.' || c == ',' || c == ':'; }

}  // namespace

std::string normalized(std::string_view label) {
    std::string text = text::lowercased(text::folded(label));
    // A trailing hint in parentheses such as "(⌘ + d)"; an opening one with no closing one after
    // it is part of the label.
    for (auto open = text.rfind('('); open != std::string::npos; open = text.rfind('(')) {
        if (text.find(')', open) == std::string::npos) break;
        text.erase(open);
    }
    // Trimming white space and ".,:" from both ends, then joining the words with single spaces,
    // is the same as trimming the punctuation off the outer words of the split.
    std::vector<std::string> pieces = text::whiteSpacePieces(text);
    while (!pieces.empty()) {
        auto& first = pieces.front();
        const auto keep = std::find_if_not(first.begin(), first.end(), isTrimmedPunctuation);
        first.erase(first.begin(), keep);
        if (first.empty()) {
            pieces.erase(pieces.begin());
            continue;
        }
        auto& last = pieces.back();
        while (!last.empty() && isTrimmedPunctuation(last.back())) last.pop_back();
        if (last.empty()) {
            pieces.pop_back();
            continue;
        }
        break;
    }
    std::string out;
    for (const auto& piece : pieces) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

std::optional<bool> isMuted(std::string_view label, std::optional<bool> checked, Family family) {
    const std::string text = normalized(label);
    const bool app = family == Family::app;
    const bool mutedWord = contains(mutedMicrophone, text) || (app && contains(mutedApp, text));
    if (contains(unmutedMicrophone, text) || (app && contains(unmutedApp, text))) return mutedWord || checked == true;
    // A self-mute toggle without a state says nothing: its label stays the same either way.
    if (app && contains(selfMuteToggles, text)) return checked;
    if (mutedWord) return true;
    return std::nullopt;
}

bool isCallPage(std::string_view address) {
    const auto parsed = MeetingAddress::parse(address);
    const std::string host = text::lowercased(parsed ? std::string_view(parsed->host) : address);
    if (host.empty()) return false;
    for (auto client : webClientHosts)
        if (isOrEndsWithDomain(host, client)) return true;
    const auto provider = MeetingLinks::knownProvider(host);
    return provider && *provider != MeetingLink::Provider::discord && *provider != MeetingLink::Provider::unknown;
}

bool looksLikeMeetMicButton(std::string_view label) {
    std::string text;
    for (const auto& piece : text::whiteSpacePieces(text::lowercased(label))) text += piece;
    for (std::string_view hint : {"(⌘+d)", "(cmd+d)", "(ctrl+d)", "(control+d)"})
        if (text.ends_with(hint)) return true;
    return false;
}

}  // namespace corvane::CallMuteLabels
