#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Foundation/LogEvents.hpp"

namespace corvane::test {

// An enumeration of a part's log events, with its table of texts (Foundation/LogEvents.hpp).
template <typename Event>
concept LogEvent = std::is_enum_v<Event> && requires(Event event) {
    logEventTexts(event);
};

// A detail that holds any text: `logged(Event::x, test::anyDetail, "0:05")` names only the second
// place. Within a detail it stands for any run, so startingWith("en_US ") is a detail with that start.
inline constexpr std::string_view anyDetail = "{}";
inline std::string startingWith(std::string_view start) { return std::string(start) + std::string(anyDetail); }

// Whether `line` is the event's line. Given details, its first places hold exactly these, in
// order; the places after them may hold anything.
template <LogEvent Event, typename... Details>
bool isEventLine(std::string_view line, Event event, const Details&... details) {
    return matchesEventText(eventLine(event, details...), line);
}

// How many of `lines` are the event's line (with these details, as isEventLine reads them).
template <typename Lines, LogEvent Event, typename... Details>
std::size_t countEventLines(const Lines& lines, Event event, const Details&... details) {
    const std::string pattern = eventLine(event, details...);
    return static_cast<std::size_t>(std::count_if(std::begin(lines), std::end(lines), [&](const auto& line) {
        return matchesEventText(pattern, std::string_view(line));
    }));
}

// Whether one of `lines` is the event's line (with these details, as isEventLine reads them).
template <typename Lines, LogEvent Event, typename... Details>
bool hasEventLine(const Lines& lines, Event event, const Details&... details) {
    return countEventLines(lines, event, details...) > 0;
}

// The event's lines among `lines`, in order (with these details, as isEventLine reads them).
template <typename Lines, LogEvent Event, typename... Details>
std::vector<std::string> eventLines(const Lines& lines, Event event, const Details&... details) {
    const std::string pattern = eventLine(event, details...);
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (matchesEventText(pattern, std::string_view(line))) found.emplace_back(line);
    return found;
}

// What the places of a line of `text` hold, in order; nullopt when the line is not of the text.
// Each place but the last takes the shortest run that lets the rest of the line match.
std::optional<std::vector<std::string>> placesOf(std::string_view text, std::string_view line);

// The details of the event's line: `eventDetails(line, RecordingEvent::played)` → {"3"}.
template <LogEvent Event>
std::optional<std::vector<std::string>> eventDetails(std::string_view line, Event event) {
    return placesOf(eventText(event), line);
}

}  // namespace corvane::test
