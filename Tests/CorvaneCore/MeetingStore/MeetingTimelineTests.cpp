/*
 * Checks that a meeting record is turned into a readable transcript and into a timeline with a
 * fixed order. One fixture record goes through MeetingFiles::transcript and is compared character
 * by character, while the timeline tests build small records of their own. In those, entries and
 * dividers are worked out from the record, shown cuts long turns into pieces, and spoken searches
 * that cut list for the index that belongs to a time. Times inside a record are seconds from its
 * start; startedAt and endedAt are dates.
 */
#include <gtest/gtest.h>

#include <string>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/Text.hpp"

using namespace corvane;
using Entry = MeetingTimeline::Entry;

namespace {

const Date kStart{1772613000};  // 2026-03-04 09:30 in Europe/Madrid

MeetingSegment line(double start, double end, std::string text, MeetingSpeaker speaker = MeetingSpeaker::them,
                    std::optional<int64_t> person = std::nullopt) {
    return MeetingSegment(speaker, start, end, std::move(text), person);
}

// Nearly every element here feeds a line of the golden text below, so a change has to be made in
// both places. Person 2 has no name, the last segment no person and the second pause no end, which
// brings out the fallback wordings.
MeetingRecord room() {
    MeetingRecord r;
    r.appId = "com.corvane.in-person";
    r.appName = "Corvane";
    r.startedAt = kStart;
    r.endedAt = kStart.addingSeconds(600);
    r.topic = "Budget";
    r.segments = {line(5, 8, "Hello *all*."), line(10, 12, "Let's start.", MeetingSpeaker::them, 1),
                  line(20, 25, "Sure.", MeetingSpeaker::them, 2), line(70, 75, "Vamos.", MeetingSpeaker::me)};
    // With person 1 on both, the first two segments join into one turn under Ana that starts at
    // 0:05.
    r.segments[0].person = 1;
    r.jots = {{30, "check costs"}};
    r.pauses = {{40, 50}, {300, std::nullopt}};
    r.listenings = {
        {MeetingSpeaker::me, 0, "en_US"}, {MeetingSpeaker::them, 0, "en_US"}, {MeetingSpeaker::me, 60, "es_ES"}};
    r.names = {{1, "Ana", false}};
    return r;
}

}  // namespace

// The two spaces before a line break are Markdown's hard break and belong to the output. Asterisks
// in speech come through unescaped.
TEST(MeetingTranscript, FixtureRecordEqualsItsGoldenText) {
    const std::string golden =
        "# Budget\n"
        "\n"
        "2026-03-04 09:30\u201309:40 \u00b7 10 min\n"
        "\n"
        "**Ana** \u00b7 0:05  \n"
        "Hello *all*. Let's start.\n"
        "\n"
        "**Person 2** \u00b7 0:20  \n"
        "Sure.\n"
        "\n"
        "**Your note** \u00b7 0:30  \n"
        "check costs\n"
        "\n"
        "_Paused 0:40\u20130:50_\n"
        "\n"
        "_Spanish from 1:00_\n"
        "\n"
        "**Someone** \u00b7 1:10  \n"  // the room's microphone cannot tell the person apart
        "Vamos.\n"
        "\n"
        "_Paused from 5:00_\n";
    EXPECT_EQ(MeetingFiles::transcript(room(), "Europe/Madrid"), golden);
}

TEST(MeetingTranscript, JotsWithoutSpeechSayNothingWasHeard) {
    auto r = room();
    r.segments.clear();
    r.pauses.clear();
    r.listenings.clear();
    // Without an end there is no length to show, so the date line says "in progress" instead.
    r.endedAt.reset();
    EXPECT_EQ(MeetingFiles::transcript(r, "Europe/Madrid"),
              "# Budget\n\n2026-03-04 09:30 \u00b7 in progress\n\n_Nothing was heard yet._\n\n"
              "**Your note** \u00b7 0:30  \ncheck costs\n");
}

// The first language of each side is a starting point, not a switch. A second side that follows to
// the same language adds nothing, and regions do not count: es_ES at 60 and es_MX at 65 give one
// divider.
TEST(MeetingTimeline, Dividers) {
    using S = MeetingSpeaker;
    struct Case {
        const char* name;
        std::vector<MeetingListening> listenings;
        size_t count;
    } cases[] = {
        {"only the first of each side", {{S::me, 0, "en_US"}, {S::them, 0, "es"}}, 0},
        {"both sides to Spanish is one switch",
         {{S::me, 0, "en_US"}, {S::them, 0, "en_US"}, {S::me, 60, "es_ES"}, {S::them, 65, "es_MX"}},
         1},
        {"there and back again",
         {{S::me, 0, "en_US"}, {S::them, 0, "en_US"}, {S::me, 60, "es"}, {S::me, 70, "en"}, {S::me, 80, "es"}},
         3},
        {"region only differs", {{S::me, 0, "en"}, {S::them, 0, "en"}, {S::me, 60, "fr_FR"}, {S::them, 61, "fr"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingRecord r;
        r.listenings = c.listenings;
        EXPECT_EQ(MeetingTimeline::dividers(r).size(), c.count);
    }
    EXPECT_EQ(CallLanguageFollow::name("es_MX"), "Spanish");
    EXPECT_EQ(CallLanguageFollow::name(""), std::nullopt);
    // The second argument is the language the name is written in.
    EXPECT_EQ(CallLanguageFollow::shownName("de", "es"), "Alem\u00e1n");
}

// Four things fall on second 10 and must come out as language switch, speech, jot, pause. The
// listening at 0 is the first of its side and makes no entry, hence 4 and not 5.
TEST(MeetingTimeline, OrderAtEqualTimesAndMarks) {
    MeetingRecord r;
    r.segments = {line(10, 12, "turn")};
    r.jots = {{10, "jot"}};
    r.pauses = {{10, 11}};
    r.listenings = {{MeetingSpeaker::them, 0, "en"}, {MeetingSpeaker::them, 10, "es"}};
    r.marks = {42};
    auto list = MeetingTimeline::entries(r, std::nullopt);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<MeetingListening>(list[0].value));
    ASSERT_TRUE(list[1].isSpeech());
    EXPECT_TRUE(std::get<Entry::Speech>(list[1].value).marked);  // exactly 30 s after the end
    EXPECT_TRUE(std::holds_alternative<MeetingJot>(list[2].value));
    EXPECT_TRUE(std::holds_alternative<MeetingPause>(list[3].value));
    // Half a second past that limit the turn is no longer marked.
    r.marks = {42.5};
    EXPECT_FALSE(std::get<Entry::Speech>(MeetingTimeline::entries(r, std::nullopt)[1].value).marked);
}

TEST(MeetingTimeline, LongTurnsAndSpokenAt) {
    MeetingRecord r;
    r.segments = {line(12.7, 20, std::string(4000, 'x')), line(100, 101, "later")};
    r.pauses = {{50, 90}};
    EXPECT_EQ(MeetingTimeline::entries(r, std::nullopt).size(), 3u);
    auto list = MeetingTimeline::shown(r);
    // The long turn becomes pieces 0 to 2, the pause is 3 and the later turn 4. Piece 2 holds the
    // 1000 characters left after the first two took 3000.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(text::length(std::get<Entry::Speech>(list[2].value).turn.text), 1000u);
    struct Case {
        double t;
        std::optional<size_t> index;
    } cases[] = {{0, 0}, {12.2, 0}, {60, 2}, {100, 4}};
    // A time before all speech gives the first piece. Second 60 lies in the pause and gives the
    // last speech before it, index 2, not the pause itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(MeetingTimeline::spoken(c.t, list), c.index);
    }
    EXPECT_EQ(MeetingTimeline::spoken(1, {Entry{MeetingJot{0, "x"}}}), std::nullopt);
}

TEST(MeetingTimeline, Labels) {
    auto clock = [](double s) { return MeetingFiles::clock(s); };
    EXPECT_EQ(MeetingTimeline::pauseLabel({65, std::nullopt}, clock), "Paused from 1:05");
    EXPECT_EQ(MeetingTimeline::pauseLabel({65, 70}, clock), "Paused 1:05\u20131:10");
    EXPECT_EQ(MeetingTimeline::languageLabel({MeetingSpeaker::me, 60, "es_ES"}, clock, "en"), "Spanish from 1:00");
    // A code without a known name is shown as it stands.
    EXPECT_EQ(MeetingTimeline::languageLabel({MeetingSpeaker::me, 60, "zz-unknown"}, clock, "en"),
              "zz-unknown from 1:00");
}
