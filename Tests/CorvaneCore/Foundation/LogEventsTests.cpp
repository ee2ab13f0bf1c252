/*
 * Checks log texts that are kept in a table per event enum. eventText looks an event up, eventLine
 * fills the "{}" places of its text with details, and matchesEventText goes the other way and
 * tells whether a finished line fits a text. The table reaches the lookup through the
 * logEventTexts overload for the enum's type.
 */
#include <gtest/gtest.h>

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {
namespace {

// The last value has no row in the table below, which is the case that must give an empty text.
enum class SampleEvent { plain, oneDetail, twoDetails, missing };

constexpr std::array kSampleEventTexts{
    LogEventText{SampleEvent::plain, "engine up"},
    LogEventText{SampleEvent::oneDetail, "start failed: {}"},
    LogEventText{SampleEvent::twoDetails, "{} track finish TIMED OUT after {}s"},
};

// Only the type of the argument matters, to pick the overload; its value is not used.
constexpr const auto& logEventTexts(SampleEvent) { return kSampleEventTexts; }

// Stops the build if the lookup no longer works in a constant expression.
static_assert(eventText(SampleEvent::oneDetail) == "start failed: {}");

TEST(LogEvents, TheTableGivesEachEventsText) {
    EXPECT_EQ(eventText(SampleEvent::plain), "engine up");
    EXPECT_EQ(eventText(SampleEvent::missing), "") << "an event its table lacks has no text";
}

TEST(LogEvents, DetailsFillThePlacesInOrder) {
    struct Case {
        std::string line;
        std::string expected;
    };
    // Too few details leave the later "{}" standing, too many are dropped, and an empty detail
    // still uses up its place.
    const std::vector<Case> cases{
        {eventLine(SampleEvent::plain), "engine up"},
        {eventLine(SampleEvent::oneDetail, "no microphone"), "start failed: no microphone"},
        {eventLine(SampleEvent::oneDetail, ""), "start failed: "},
        {eventLine(SampleEvent::twoDetails, "me", std::string("0.3")), "me track finish TIMED OUT after 0.3s"},
        {eventLine(SampleEvent::twoDetails, "me"), "me track finish TIMED OUT after {}s"},
        {eventLine(SampleEvent::plain, "dropped"), "engine up"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(LogEvents, APlaceMatchesAnyTextAndTheWordsMatchExactly) {
    struct Case {
        std::string_view text;
        std::string_view line;
        bool matches;
    };
    // The words are tied to both ends of the line, and a place may be empty. In "ab{}b" the two
    // "b" cannot share one character, so "ab" fails and "abb" is the shortest match. With several
    // ways to split a line one is enough: "a → b → c, rebuilding" fits with "a" and "b → c".
    const std::vector<Case> cases{
        {"engine up", "engine up", true},
        {"engine up", "engine up!", false},
        {"engine up", " engine up", false},
        {"start failed: {}", "start failed: ", true},
        {"start failed: {}", "start failed: why", true},
        {"start failed: {}", "start failed:", false},
        {"{} track finish TIMED OUT after {}s", "me track finish TIMED OUT after 0.3s", true},
        {"{} track finish TIMED OUT after {}s", "me track settling TIMED OUT after 0.3s", false},
        {"{} track finish TIMED OUT after {}s", "me track finish TIMED OUT after 0.3", false},
        {"ab{}b", "ab", false},
        {"ab{}b", "abb", true},
        {"{} → {}, rebuilding", "a → b → c, rebuilding", true},
        {"{}: kept {}, dropped {}", "part 1: kept 2, dropped 0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(matchesEventText(c.text, c.line), c.matches) << c.text << " / " << c.line;
}

}  // namespace
}  // namespace corvane
