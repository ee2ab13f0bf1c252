#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/MeetingLink.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// Which calendar event a call belongs to, picked from the events near the call's start, and the
// names of its people cleaned for display. Pure.
namespace corvane::CallEventMatch {

// One calendar event offered for matching.
struct Candidate {
    std::string title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<MeetingLink::Provider> link;
    int64_t invited = 0;
    std::vector<std::string> others;

    bool operator==(const Candidate&) const = default;
};

// How far an event's start may lie from the call's start, either way.
inline constexpr double reach = 900;

// The timed event within reach that has a meeting link or at least two invited: the one of the
// call's site first, then the nearest start, then the first in the list.
std::optional<MeetingEvent> pick(const std::vector<Candidate>& candidates, Date callStart,
                                 std::optional<MeetingLink::Provider> site);

// A participant's name to show, trimmed; none for a blank name, an address or a code.
std::optional<std::string> displayName(const std::optional<std::string>& name);
// Some numeral and no lowercase letter.
bool looksLikeACode(std::string_view text);

// The meeting service of a desktop call application, by its identifier.
std::optional<MeetingLink::Provider> provider(std::string_view appId);

}  // namespace corvane::CallEventMatch
