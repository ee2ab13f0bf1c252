/*
 * Chooses the calendar event that a call most likely belongs to, and decides which participant
 * names are fit to show. pick scans the candidates once and keeps the best so far; the name
 * functions reject text that is blank, an address or code-like. Nothing is kept between calls.
 */
#include "CallNotes/CallEventMatch.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <utility>

#include "Text/Text.hpp"

namespace corvane::CallEventMatch {

std::optional<MeetingEvent> pick(const std::vector<Candidate>& candidates, Date callStart,
                                 std::optional<MeetingLink::Provider> site) {
    const Candidate* best = nullptr;
    // False for every candidate when the call has no site, so the site comparison below then ties
    // and the nearest start decides.
    auto matchesSite = [&](const Candidate& candidate) { return site && candidate.link && *candidate.link == *site; };
    auto gap = [&](const Candidate& candidate) {
        return std::fabs(candidate.start.secondsSince1970 - callStart.secondsSince1970);
    };
    for (const auto& candidate : candidates) {
        // The negated comparison also rejects a NaN gap, which a plain "greater than" would let
        // in. A gap of exactly 900 seconds is still within reach.
        if (candidate.isAllDay || !(gap(candidate) <= reach)) continue;
        if (!candidate.link && candidate.invited < 2) continue;
        if (!best) {
            best = &candidate;
            continue;
        }
        // Site beats nearness: an event ten minutes away on the call's service replaces one a
        // minute away on another.
        if (matchesSite(candidate) != matchesSite(*best)) {
            if (matchesSite(candidate)) best = &candidate;
            continue;
        }
        // Strictly less, so on equal gaps the earlier candidate in the list stays.
        if (gap(candidate) < gap(*best)) best = &candidate;
    }
    if (!best) return std::nullopt;
    return MeetingEvent{best->title, best->start, best->others};
}

// "AB12" is a code; "Ab12" has a lowercase letter and "ANNA" has no numeral, so neither is.
// Numerals and lowercase letters are judged by Unicode properties, in any script.
bool looksLikeACode(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    bool numeral = false;
    for (int32_t i = 0; i < unicode.length();) {
        UChar32 c = unicode.char32At(i);
        i += U16_LENGTH(c);
        if (u_hasBinaryProperty(c, UCHAR_LOWERCASE)) return false;
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) numeral = true;
    }
    return numeral;
}

std::optional<std::string> displayName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string clean = text::trimmed(*name);
    if (clean.empty() || clean.find('@') != std::string::npos || looksLikeACode(clean)) return std::nullopt;
    return clean;
}

std::optional<MeetingLink::Provider> provider(std::string_view appId) {
    using P = MeetingLink::Provider;
    // The desktop identifiers of each client: the Linux packages' first, then the other systems'.
    static constexpr std::pair<std::string_view, P> apps[] = {
        {"Zoom", P::zoom},
        {"us.zoom.Zoom", P::zoom},
        {"teams-for-linux", P::teams},
        {"com.github.IsmaelMartinez.teams_for_linux", P::teams},
        {"webex", P::webex},
        {"discord", P::discord},
        {"com.discordapp.Discord", P::discord},
        {"us.zoom.xos", P::zoom},
        {"com.microsoft.teams2", P::teams},
        {"com.microsoft.teams", P::teams},
        {"Cisco-Systems.Spark", P::webex},
        {"com.cisco.webexmeetingsapp", P::webex},
        {"com.hnc.Discord", P::discord},
    };
    // Identifiers are compared exactly, including letter case.
    for (const auto& [id, provider] : apps)
        if (id == appId) return provider;
    return std::nullopt;
}

}  // namespace corvane::CallEventMatch
