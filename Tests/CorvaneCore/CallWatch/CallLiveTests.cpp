/*
 * Checks the rules for what is shown of a call while it runs and just after it ends. A meeting
 * record, a paused flag and an outcome give the stage; recognised words and lines still being
 * heard are filtered, joined and given headings; counts and lengths become text in the current
 * language. Segments hold seconds from the record's start while hearings hold dates, so the tests
 * fix one start and add offsets to it. The language is the one piece of shared state that is
 * changed here, and the fixture puts it back.
 */
#include <gtest/gtest.h>

#include "CallWatch/CallLive.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

const Date kLiveStart{1'000'000};

// Both arguments are seconds after the start. Without endedAfter the record has no end, which is
// what makes the call count as running.
MeetingRecord liveRecord(std::optional<double> endedAfter, std::optional<double> droppedAfter = std::nullopt) {
    MeetingRecord record;
    record.appId = "org.jitsi.desktop";
    record.appName = "Jitsi";
    record.startedAt = kLiveStart;
    if (endedAfter) record.endedAt = kLiveStart.addingSeconds(*endedAfter);
    if (droppedAfter) record.droppedAt = kLiveStart.addingSeconds(*droppedAfter);
    return record;
}

// Without a person the voice is unnumbered. That matters for continuing a line, since a hearing
// does not continue one with a numbered voice.
MeetingTimeline::Entry speechEntry(MeetingSpeaker side, double start, double end, std::string text,
                                   std::optional<int64_t> person = std::nullopt) {
    return {MeetingTimeline::Entry::Speech{MeetingSegment(side, start, end, std::move(text), person), false}};
}

CallLanguageFollow::Timed timedWord(std::string text, std::optional<double> start, std::optional<double> end) {
    return {std::move(text), start, end};
}

// The language set by l10n::setUp outlasts a test, so TearDown returns to English after the
// Spanish one. Otherwise results would depend on the order in which tests run.
class MeetingsCallLiveTexts : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
    void TearDown() override { l10n::setUp("en"); }
};

}  // namespace

TEST(MeetingsCallLiveStage, RulesApplyInOrder) {
    using O = CallLive::Outcome;
    using S = CallLive::Stage;
    using R = CallNotesPanel::Ready;
    struct Row {
        const char* name;
        std::optional<double> ended;
        std::optional<double> dropped;
        bool paused;
        std::optional<O> outcome;
        S expected;
    };
    // The strongest rule comes first: a failure, then a call still running, then a dropped record,
    // then the saved outcome, and Writing when there is none. So a saved outcome does not end
    // Listening, and a dropped call stays TooShort even with notes. The paused flag counts only
    // while the call runs.
    const std::vector<Row> rows = {
        {"failure wins while running", std::nullopt, std::nullopt, false, O{O::Failed{"no folder"}},
         S{S::Failed{"no folder"}}},
        {"running", std::nullopt, std::nullopt, false, std::nullopt, S{S::Listening{}}},
        {"running and paused", std::nullopt, std::nullopt, true, std::nullopt, S{S::Paused{}}},
        {"running with a saved outcome", std::nullopt, std::nullopt, false, O{O::Saved{R::notes, 2}},
         S{S::Listening{}}},
        {"dropped without outcome", 30.0, 30.0, false, std::nullopt, S{S::TooShort{}}},
        {"dropped with saved notes", 30.0, 30.0, false, O{O::Saved{R::notes, 1}}, S{S::TooShort{}}},
        {"dropped and failed", 30.0, 30.0, false, O{O::Failed{"x"}}, S{S::Failed{"x"}}},
        {"ended, paused flag ignored", 600.0, std::nullopt, true, std::nullopt, S{S::Writing{}}},
        {"ready with to-dos", 600.0, std::nullopt, false, O{O::Saved{R::notes, 3}}, S{S::Ready{3}}},
        {"too little said", 600.0, std::nullopt, false, O{O::Saved{R::tooLittleSaid, 0}}, S{S::TooLittleSaid{}}},
        {"later", 600.0, std::nullopt, false, O{O::Saved{R::later, 0}}, S{S::Later{}}},
    };
    for (const auto& row : rows) {
        auto stage = CallLive::stage(liveRecord(row.ended, row.dropped), row.paused, row.outcome);
        EXPECT_EQ(stage, row.expected) << row.name;
        // A failed call is not live even when its record has no end.
        EXPECT_EQ(stage.isLive(), !row.ended && !(row.outcome && std::holds_alternative<O::Failed>(row.outcome->value)))
            << row.name;
    }
}

TEST_F(MeetingsCallLiveTexts, CountsAndLengthsInEnglish) {
    EXPECT_EQ(CallLive::newLines(0), "0 new lines");
    EXPECT_EQ(CallLive::newLines(1), "1 new line");
    EXPECT_EQ(CallLive::newLines(7), "7 new lines");
    // Counts of zero or below fall back to the summary alone. Ten is still spelled out, while 12
    // is in digits.
    EXPECT_EQ(CallLive::readyDetail(0), "A summary of what was said.");
    EXPECT_EQ(CallLive::readyDetail(-2), "A summary of what was said.");
    EXPECT_EQ(CallLive::readyDetail(1), "A summary and one to-do from this call.");
    EXPECT_EQ(CallLive::readyDetail(3), "A summary and three to-dos from this call.");
    EXPECT_EQ(CallLive::readyDetail(10), "A summary and ten to-dos from this call.");
    EXPECT_EQ(CallLive::readyDetail(12), "A summary and 12 to-dos from this call.");
    EXPECT_EQ(CallLive::endedLine(liveRecord(std::nullopt)), std::nullopt);
    // Half a minute is shown as 1 min, not 0. A call without an end has no such line, whether or
    // not the second argument is set.
    EXPECT_EQ(CallLive::endedLine(liveRecord(30.0)), "Call ended \u00B7 1 min");
    EXPECT_EQ(CallLive::endedLine(liveRecord(120.0), true), "Notes stopped \u00B7 2 min");
    EXPECT_EQ(CallLive::endedLine(liveRecord(std::nullopt), true), std::nullopt);
    EXPECT_EQ(CallLive::soFar(liveRecord(std::nullopt), kLiveStart.addingSeconds(42 * 60 + 10)), "42 min so far");
    EXPECT_EQ(CallLive::Stopped::noFolder(),
              "Couldn't make a folder for the notes. Check that your computer has free space, then take notes again.");
}

TEST_F(MeetingsCallLiveTexts, CountsInSpanishUseTheApplicationsLanguage) {
    // This replaces the English set by the fixture. Zero takes the plural, one becomes "una", and
    // 11 is already in digits.
    l10n::setUp("es");
    EXPECT_EQ(CallLive::newLines(1), "1 línea nueva");
    EXPECT_EQ(CallLive::newLines(0), "0 líneas nuevas");
    EXPECT_EQ(CallLive::readyDetail(1), "Un resumen y una tarea de esta llamada.");
    EXPECT_EQ(CallLive::readyDetail(3), "Un resumen y tres tareas de esta llamada.");
    EXPECT_EQ(CallLive::readyDetail(11), "Un resumen y 11 tareas de esta llamada.");
    EXPECT_EQ(CallLive::endedLine(liveRecord(600.0)), "Llamada terminada \u00B7 10 min");
    EXPECT_EQ(CallLive::endedLine(liveRecord(600.0), true), "Notas detenidas \u00B7 10 min");
}

TEST(MeetingsCallLiveDisplay, NewestPartJustSaidAndAtEnd) {
    struct Row {
        const char* text;
        int64_t limit;
        const char* expected;
    };
    // A text over the limit keeps its last characters, and a word cut at the front goes. With a
    // limit of 7, "one two three" leaves "o three", and dropping up to the space gives "three".
    // With no space the piece stays, as nothing else would be left. The ellipsis comes on top of
    // the limit.
    const std::vector<Row> rows = {
        {"hello there", 11, "hello there"},      // exactly the limit
        {"hello there", 0, "hello there"},       // no limit
        {"one two three", 5, "\u2026three"},     // tail starts right after a space
        {"one two three", 7, "\u2026three"},     // tail inside "two": up to its first space dropped
        {"abcdefghij", 4, "\u2026ghij"},         // no space at all
        {"caf\u00E9 au lait", 4, "\u2026lait"},  // counted in characters
    };
    for (const auto& row : rows) EXPECT_EQ(CallLive::newest(row.text, row.limit), row.expected) << row.text;

    auto record = liveRecord(std::nullopt);
    // The line ends at 10 s, so 24.9 is 14.9 s later and still counts, while 25 is exactly 15 s
    // later and does not.
    MeetingSegment line(MeetingSpeaker::them, 5, 10, "hi");
    EXPECT_TRUE(CallLive::isJustSaid(line, record, kLiveStart.addingSeconds(24.9)));
    EXPECT_FALSE(CallLive::isJustSaid(line, record, kLiveStart.addingSeconds(25)));

    // 100 + 200 + 20 just reaches 320, so the edge itself counts as the end; half a unit more does
    // not.
    EXPECT_TRUE(CallLive::isAtEnd(100, 200, 320, 20));
    EXPECT_FALSE(CallLive::isAtEnd(100, 200, 320.5, 20));

    std::vector<MeetingTimeline::Entry> entries = {
        speechEntry(MeetingSpeaker::me, 0, 1, "a"), {MeetingJot{}}, speechEntry(MeetingSpeaker::them, 2, 3, "b")};
    EXPECT_EQ(CallLive::spokenCount(entries), 2);
}

TEST(MeetingsCallLiveHearing, RowsShownWithTheEchoTest) {
    auto record = liveRecord(std::nullopt);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 10, 19, "we will ship the new build on friday")};
    const CallLive::Hearing echo{MeetingSpeaker::me, "we will ship the new build on friday",
                                 kLiveStart.addingSeconds(20)};
    const CallLive::Hearing theirs{MeetingSpeaker::them, "and then", kLiveStart.addingSeconds(21)};
    const Date now = kLiveStart.addingSeconds(22);

    // My row repeats a line of the other side that ended one second earlier, so with the record it
    // is hidden as an echo. Without a record there is nothing to compare with, and both rows show,
    // mine first whatever order the map was written in. A true second argument hides both.
    auto both = std::map<MeetingSpeaker, CallLive::Hearing>{{MeetingSpeaker::them, theirs}, {MeetingSpeaker::me, echo}};
    EXPECT_EQ(CallLive::speaking(both, true, &record, now), std::vector<CallLive::Hearing>{});
    EXPECT_EQ(CallLive::speaking(both, false, &record, now), std::vector<CallLive::Hearing>{theirs});
    EXPECT_EQ(CallLive::speaking(both, false, nullptr, now), (std::vector<CallLive::Hearing>{echo, theirs}));

    // Every line of the other side ended more than 2.5 s before the row, and they say nothing now.
    auto late = echo;
    late.since = kLiveStart.addingSeconds(40);
    EXPECT_EQ(CallLive::speaking({{MeetingSpeaker::me, late}}, false, &record, kLiveStart.addingSeconds(42)),
              std::vector<CallLive::Hearing>{late});
    auto empty = theirs;
    empty.text.clear();
    EXPECT_EQ(CallLive::speaking({{MeetingSpeaker::them, empty}}, false, nullptr, now),
              std::vector<CallLive::Hearing>{});
}

TEST(MeetingsCallLiveHearing, ContinuesTheLastLine) {
    struct Row {
        const char* name;
        std::vector<MeetingTimeline::Entry> entries;
        double since;
        bool expected;
    };
    // The gap runs from the end of the last line to the start of the hearing: 18 - 10 = 8 is
    // allowed, 8.1 is not, and an overlap is. The last entry must be speech of the same side, so a
    // jot, pause or language after it breaks the run.
    const std::vector<Row> rows = {
        {"no entries", {}, 10, false},
        {"gap of 8 s", {speechEntry(MeetingSpeaker::me, 0, 10, "a")}, 18, true},
        {"gap of 8.1 s", {speechEntry(MeetingSpeaker::me, 0, 10, "a")}, 18.1, false},
        {"began before the line ended", {speechEntry(MeetingSpeaker::me, 0, 10, "a")}, 5, true},
        {"other side", {speechEntry(MeetingSpeaker::them, 0, 10, "a")}, 11, false},
        {"numbered voice", {speechEntry(MeetingSpeaker::me, 0, 10, "a", 2)}, 11, false},
        {"after a jot", {speechEntry(MeetingSpeaker::me, 0, 10, "a"), {MeetingJot{}}}, 11, false},
        {"after a pause", {speechEntry(MeetingSpeaker::me, 0, 10, "a"), {MeetingPause{}}}, 11, false},
        {"after a language", {speechEntry(MeetingSpeaker::me, 0, 10, "a"), {MeetingListening{}}}, 11, false},
    };
    for (const auto& row : rows) {
        CallLive::Hearing hearing{MeetingSpeaker::me, "more", kLiveStart.addingSeconds(row.since)};
        EXPECT_EQ(CallLive::continues(hearing, row.entries, kLiveStart), row.expected) << row.name;
    }
}

TEST(MeetingsCallLiveHearing, HeadingsCutLongRunsAndFollowJots) {
    auto record = liveRecord(std::nullopt);
    // A heading lasts 300 seconds, counted from the line that carries it and not from the line
    // before. b at 300 is still under a, c at 300.5 starts a new run, and d at 600.6 is 300.1 past
    // c. A change of side or a jot also calls for a new heading, so f has one although e was mine
    // too.
    std::vector<MeetingTimeline::Entry> entries = {
        speechEntry(MeetingSpeaker::them, 0, 5, "a"),       speechEntry(MeetingSpeaker::them, 300, 305, "b"),
        speechEntry(MeetingSpeaker::them, 300.5, 301, "c"), speechEntry(MeetingSpeaker::them, 600.6, 602, "d"),
        speechEntry(MeetingSpeaker::me, 603, 604, "e"),     {MeetingJot{}},
        speechEntry(MeetingSpeaker::me, 605, 606, "f"),
    };
    // Rows still being heard go on from the last entry: g follows f on the same side and needs no
    // heading, h changes sides.
    std::vector<CallLive::Hearing> rows = {{MeetingSpeaker::me, "g", kLiveStart.addingSeconds(607)},
                                           {MeetingSpeaker::them, "h", kLiveStart.addingSeconds(608)}};
    auto flags = CallLive::headed(entries, rows, record);
    EXPECT_EQ(flags.entries, (std::vector<bool>{true, false, true, true, true, true, true}));
    EXPECT_EQ(flags.hearing, (std::vector<bool>{false, true}));

    std::vector<MeetingTimeline::Entry> apart = {speechEntry(MeetingSpeaker::them, 0, 5, "a"),
                                                 speechEntry(MeetingSpeaker::them, 300.5, 301, "b")};
    EXPECT_EQ(CallLive::headed(apart, {}, record).entries, (std::vector<bool>{true, true}));
}

TEST(MeetingsCallLiveHearing, HeldLinesMergeIntoACopy) {
    auto record = liveRecord(std::nullopt);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "first"),
                       MeetingSegment(MeetingSpeaker::them, 5, 6, "second")};
    const auto before = record;
    // Held lines are placed by start time. The blank one is left out, the others are trimmed, and
    // at the equal start of 5 s the recorded line comes before the held one.
    auto merged = CallLive::withHeld(
        {MeetingSegment(MeetingSpeaker::me, 3, 4, "   "), MeetingSegment(MeetingSpeaker::me, 5, 7, "  held  "),
         MeetingSegment(MeetingSpeaker::me, 0, 1, "front")},
        record);
    ASSERT_EQ(merged.segments.size(), 4u);
    EXPECT_EQ(merged.segments[0].text, "front");
    EXPECT_EQ(merged.segments[2].text, "second");
    EXPECT_EQ(merged.segments[3].text, "held");
    EXPECT_EQ(record, before);

    EXPECT_EQ(CallLive::inProgress({"  two   words "}, ""), "two words");
    EXPECT_EQ(CallLive::inProgress({"held", ""}, " the  guess "), "held the guess");
}

TEST(MeetingsCallLiveHearing, FinishedWords) {
    const std::vector<CallLanguageFollow::Timed> finished = {timedWord(" ship", 4.0, 4.5)};
    struct Row {
        const char* name;
        CallLanguageFollow::Timed word;
        bool expected;
    };
    // The last argument, 5.0, is the time up to which words are final: a word ending there is
    // finished, one starting there is not. A word across it needs a finished word with the same
    // key close by, where case, punctuation and outer spaces do not matter. Starting at 4.6 is
    // near enough to the "ship" of 4.0 to 4.5, starting at 4.8 is not. A word without times cannot
    // be placed and is not finished.
    const std::vector<Row> rows = {
        {"no times", timedWord("ship", std::nullopt, std::nullopt), false},
        {"ends at through", timedWord("a", 1.0, 5.0), true},
        {"starts at through", timedWord("a", 5.0, 6.0), false},
        {"straddles, same key nearby", timedWord("Ship!", 4.6, 5.2), true},
        {"straddles, other key", timedWord("boat", 4.6, 5.2), false},
        {"straddles, too far", timedWord("ship", 4.8, 5.2), false},
    };
    for (const auto& row : rows) EXPECT_EQ(CallLive::isFinished(row.word, finished, 5.0), row.expected) << row.name;
}

TEST(MeetingsCallLiveHearing, CoveredGuessWords) {
    struct Row {
        std::vector<std::string> guess;
        std::vector<std::string> finished;
        int64_t expected;
    };
    // Counts the words at the front of the guess that repeat the end of the finished words: "will
    // ship" ends the first finished list and opens its guess, so 2. Case and punctuation are
    // ignored, so "Ship," matches "ship".
    const std::vector<Row> rows = {
        {{"will", "ship", "it", "today"}, {"we", "will", "ship"}, 2},
        {{"will", "ship"}, {}, 0},
        {{}, {"a"}, 0},
        {{"x", "y", "z"}, {"a", "b"}, 2},  // nothing matches: the smaller count
        {{"Ship,", "it"}, {"ship"}, 1},
    };
    for (const auto& row : rows) EXPECT_EQ(CallLive::covered(row.guess, row.finished), row.expected);
}

TEST(MeetingsCallLiveHearing, UnfinishedWords) {
    // Said words that end after 5.0 are still open and come before the guess, which is trimmed.
    const std::vector<CallLanguageFollow::Timed> said = {timedWord(",", 5.1, 5.2), timedWord(" well", 5.2, 5.5),
                                                         timedWord(",", 5.5, 5.6), timedWord(" then", 5.6, 6.0),
                                                         timedWord(" done", 1.0, 2.0)};
    // The first comma stays a word of its own; the second joins "well"; "done" is final.
    EXPECT_EQ(CallLive::unfinished(said, "  we go  ", std::nullopt, {}, 5.0), ", well, then we go");
    // A guess starting at 5.1 overlaps finished words that end later, so "will ship" is cut from
    // its front. One starting at 6.0 begins after "ship" ended at 5.6, so nothing is cut.
    const std::vector<CallLanguageFollow::Timed> finished = {timedWord("we", 5.0, 5.2), timedWord("will", 5.2, 5.4),
                                                             timedWord("ship", 5.4, 5.6)};
    EXPECT_EQ(CallLive::unfinished({}, "will ship it today", 5.1, finished, 6.0), "it today");
    EXPECT_EQ(CallLive::unfinished({}, "will ship it today", 6.0, finished, 6.0), "will ship it today");
}
