#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane {

// The events a part of the program logs, each with the words of its line written once in that
// part's table, so that the source and its tests name the event and only the table holds its
// wording. "{}" marks a place where the line carries its details (a number, a reason, a name).
//
// A part declares `enum class XEvent {…}`, a constexpr table of LogEventText{XEvent::…, "…"} and
// `constexpr const auto& logEventTexts(XEvent) { return kXEventTexts; }`, which eventText finds.
template <typename Event>
struct LogEventText {
    Event event;
    std::string_view text;
};
// Spelled out for compilers that do not yet deduce an aggregate's arguments by themselves (clang
// before 17, which the sanitizer build uses).
template <typename Event>
LogEventText(Event, const char*) -> LogEventText<Event>;

// The words of the event's line, with "{}" where its details go; empty for an event its table lacks.
template <typename Event>
constexpr std::string_view eventText(Event event) {
    for (const auto& each : logEventTexts(event))
        if (each.event == event) return each.text;
    return {};
}

// The text with its places filled by the details in order. A place without a detail keeps "{}";
// details beyond the places are dropped.
std::string fillEventText(std::string_view text, std::initializer_list<std::string_view> details);

// The line the event logs with these details: `log(eventLine(DictationEvent::typing, words, "true"))`.
template <typename Event, typename... Details>
std::string eventLine(Event event, const Details&... details) {
    return fillEventText(eventText(event), {std::string_view(details)...});
}

// Whether `line` is the text with some details (any text, empty included) in its places.
bool matchesEventText(std::string_view text, std::string_view line);

}  // namespace corvane
