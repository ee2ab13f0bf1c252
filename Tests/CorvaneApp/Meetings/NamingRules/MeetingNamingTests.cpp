#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/MeetingNaming.hpp"

namespace corvane {
namespace {

TEST(MeetingNamingIntroduction, Examples) {
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"Hi, I'm Ana Pérez from sales", std::make_pair(std::string("Ana Pérez"), std::string("I'm Ana Pérez"))},
        {"I'm Ana from sales", std::make_pair(std::string("Ana"), std::string("I'm Ana"))},
        {"soy la Marta", std::make_pair(std::string("Marta"), std::string("soy la Marta"))},
        {"I'm sorry", std::nullopt},
        {"I'm Sure", std::nullopt},
        {"i'm ana", std::nullopt},
        {"nothing here", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeetingNaming::introductionMatch(c.text), c.expected);
    }
}

TEST(MeetingNamingExcerpt, CutsAtABlank) {
    EXPECT_EQ(MeetingNaming::excerpt(" short\ntext ", 140), "short text");
    EXPECT_EQ(MeetingNaming::excerpt("one two, three four", 12), "one two…");
}

TEST(MeetingNamingSketches, LabelsTurnsQuotesAndSuggestions) {
    MeetingRecord record;
    record.appId = "org.example.call";
    record.appName = "Call";
    record.segments = {
        MeetingSegment(MeetingSpeaker::them, 0, 2, "Hello everyone, I'm Ana and I look after the money", 1),
        MeetingSegment(MeetingSpeaker::me, 30, 32, "Thanks Ana"),
        MeetingSegment(MeetingSpeaker::them, 60, 62, "Short one", 2),
        MeetingSegment(MeetingSpeaker::them, 90, 92, "And then we can ship it next week for sure", 2),
    };
    record.event = MeetingEvent{};
    record.event->attendees = {"  Kim\n Lee ", " ", "ana"};
    record.names = {{2, "Bo", false}};
    const auto sketches = MeetingNaming::sketches(record);
    ASSERT_EQ(sketches.size(), 2u);
    EXPECT_EQ(sketches[0].voice, 1);
    EXPECT_EQ(sketches[0].label, "Person 1");
    EXPECT_EQ(sketches[0].turns, 1);
    ASSERT_TRUE(sketches[0].quote);
    EXPECT_EQ(sketches[0].quote->at, 0);
    ASSERT_EQ(sketches[0].suggestions.size(), 2u);
    EXPECT_EQ(sketches[0].suggestions[0], (MeetingNaming::Sketch::Suggestion{"Ana", std::string("I'm Ana")}));
    EXPECT_EQ(sketches[0].suggestions[1], (MeetingNaming::Sketch::Suggestion{"Kim Lee", std::nullopt}));
    EXPECT_EQ(sketches[1].label, "Person 2");  // without the names given
    EXPECT_EQ(sketches[1].turns, 2);
    ASSERT_TRUE(sketches[1].quote);
    EXPECT_EQ(sketches[1].quote->at, 90);  // the first turn of 8 to 24 words
    EXPECT_TRUE(MeetingNaming::sketches(MeetingRecord{}).empty());
}

}  // namespace
}  // namespace corvane
