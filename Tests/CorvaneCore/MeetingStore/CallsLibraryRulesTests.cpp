/*
 * Checks the rules behind a library of calls: search over a call's texts, when voices can be
 * named, grouping by day, the transcript as Markdown, and the sentence shown after notes are
 * redone. Each rule is called directly on records built in memory, with a fixed UTC calendar, so
 * no store or clock is involved. Headings and clock times are tied to the ones CallsCard produces,
 * so the two must change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/CallsLibraryRules.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

const CallsCard::Calendar kUtc{"UTC", "en_US"};
const Date kMorning{1780477200};  // 2026-06-03 09:00 UTC

// A finished half-hour call with no speech, notes or pauses; each test adds only what its rule
// looks at.
MeetingRecord rulesCall(Date start = kMorning) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = start;
    record.endedAt = start.addingSeconds(1800);
    return record;
}

// Expected times go through the same formatter as the transcript, so the tests don't depend on how
// the locale spaces AM and PM.
std::string clockAt(double seconds) { return CallsCard::time(kMorning.addingSeconds(seconds), kUtc); }

TEST(CallsLibraryRules, SearchFindsEveryWordInSomeTextOfTheCall) {
    auto record = rulesCall();
    record.event = MeetingEvent{"Ann's sync", kMorning, {}};
    // Each source holds a word of its own: title, speech, jot and page. A search that finds it
    // proves that the source is read.
    record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 3, "Let us look at the Resume together")};
    record.jots = {MeetingJot{5, "call the printer"}};
    const std::optional<std::string> page = std::string("## Budget\n- [ ] send it");
    struct Case {
        std::string search;
        std::optional<std::string> page;
        bool found;
    };
    const std::vector<Case> cases = {
        {"ann  budget", page, true},       // title and notes, two spaces between the words
        {"ann zebra", page, false},        // one word nowhere
        {"r\u00e9sum\u00e9", page, true},  // diacritics ignored
        {"PRINTER", page, true},           // a jot, case ignored
        {"budget", std::nullopt, false},   // no notes page: nothing to find it in
        {"   ", page, true},               // no words: everything
        {"", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        // The page is passed in beside the record, so without it "budget" has no source left and
        // is not found.
        EXPECT_EQ(CallsLibraryRules::matches(c.search, record, c.page), c.found);
    }
}

TEST(CallsLibraryRules, SearchReadsOnlyTheStartOfAnOverlongText) {
    // A title and a line of a megabyte each: words within the searched start are found, words
    // past it are not, and a character cut at the limit is never read half.
    const std::string filler(CallsLibraryRules::longestSearchedLine - 8, 'x');
    auto record = rulesCall();
    record.event = MeetingEvent{"early " + filler + " late" + std::string(1 << 20, 'y'), kMorning, {}};
    // The text before the first accented letter is one byte short of the limit, so a cut there
    // falls between the two bytes of that letter.
    record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 3,
                                      "opening " + std::string(CallsLibraryRules::longestSearchedLine - 9, 'z') +
                                          "\u00e9t\u00e9 closing" + std::string(1 << 20, 'w'))};
    // The heading and the filler already exceed the page limit, so "hidden" lies wholly past it.
    const std::optional<std::string> page =
        "## Notes\n" + std::string(CallsLibraryRules::longestSearchedPage, 'n') + " hidden";
    struct Case {
        std::string search;
        bool found;
    };
    const std::vector<Case> cases = {
        {"early", true},
        {"late", false},
        {"opening", true},
        {"closing", false},
        {"notes", true},
        {"hidden", false},
        {"early opening notes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(CallsLibraryRules::matches(c.search, record, page), c.found);
    }
}

// Both conditions are needed: a call still running can't be named even with voices, nor can an
// ended one whose speech carries no voice number.
TEST(CallsLibraryRules, OnlyAnEndedCallWithNumberedVoicesCanBeNamed) {
    struct Case {
        bool ended;
        bool voices;
        bool canName;
    };
    for (const Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.ended) + std::to_string(c.voices));
        auto record = rulesCall();
        if (!c.ended) record.endedAt.reset();
        // The last argument is the voice number; without any segment the call has no voice to
        // name.
        if (c.voices) record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "hi", 1)};
        EXPECT_EQ(CallsLibraryRules::canName(record), c.canName);
    }
}

TEST(CallsLibraryRules, NamesSortByVoiceAndKeepTheirOrderWithinOne) {
    const std::vector<MeetingVoiceName> names = {
        {3, "Cy", false}, {1, "Ann", false}, {3, "Cyd", false}, {2, "Bo", false}};
    const std::vector<MeetingVoiceName> expected = {
        {1, "Ann", false}, {2, "Bo", false}, {3, "Cy", false}, {3, "Cyd", false}};
    // The sort must be stable: voice 3 has two names, and "Cy" has to stay before "Cyd" as
    // entered.
    EXPECT_EQ(CallsLibraryRules::sorted(names), expected);
}

TEST(CallsLibraryRules, CallsGroupByTheDayTheyStarted) {
    const Date lateEvening{1780530600};  // 2026-06-03 23:50 UTC
    // Twenty minutes on is 00:10 on 4 June, so two calls close in time fall on different days.
    const Date afterMidnight = lateEvening.addingSeconds(20 * 60);
    const Date nextNoon = lateEvening.addingSeconds(12 * 3600);
    const auto groups =
        CallsLibraryRules::days({afterMidnight, lateEvening, lateEvening.addingSeconds(-3600)}, nextNoon, kUtc);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].heading, "Today");
    // Groups hold positions in the list passed in, not the calls, so a caller must look them up in
    // that same list, in the same order.
    EXPECT_EQ(groups[0].calls, std::vector<size_t>({0}));
    EXPECT_EQ(groups[1].heading, "Yesterday");
    EXPECT_EQ(groups[1].calls, std::vector<size_t>({1, 2}));
    EXPECT_LT(groups[1].day, groups[0].day);
}

TEST(CallsLibraryRules, ACallOfLastYearShowsItsYear) {
    const Date newYearsEve{1767175200};  // 2025-12-31 10:00 UTC
    // Two days on, the call is past "Yesterday" and gets a full date. Its year must show although
    // it is only two days old.
    const Date january2 = newYearsEve.addingSeconds(2 * 86400);
    const auto groups = CallsLibraryRules::days({newYearsEve}, january2, kUtc);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NE(groups[0].heading.find("2025"), std::string::npos) << groups[0].heading;
    // The library and the card must name the same day with the same words.
    EXPECT_EQ(groups[0].heading, CallsCard::dayHeading(newYearsEve, january2, kUtc));
}

TEST(CallsLibraryRules, TheTranscriptCopiesAsMarkdownBlocks) {
    auto record = rulesCall();
    // A start before the call is shown as 0, so the first block carries the opening time. The
    // leading dash and the stars would turn into a list and emphasis if pasted as they are, so
    // they are escaped.
    record.segments = {MeetingSegment(MeetingSpeaker::them, -3, 2, "- a *big* deal", 1),
                       MeetingSegment(MeetingSpeaker::me, 65, 70, "Sure.")};
    // Names are escaped too, or the underscore could be read as markup.
    record.names = {{1, "Ann_Lee", false}};
    // The jot at 30 s has to land between the lines at 0 and 65 s, since all entries are merged by
    // time. Its "#" stands in mid-line, where it makes no heading, and stays as it is.
    record.jots = {MeetingJot{30, "ask #budget"}};
    record.pauses = {MeetingPause{100, 160}};
    const auto text = CallsLibraryRules::markdownTranscript(record, kUtc, "en");
    const std::string expected = "**Ann\\_Lee** \u00b7 " + clockAt(0) + "\n\\- a \\*big\\* deal\n\n" + "**" +
                                 l10n::tr("Your note") + "** \u00b7 " + clockAt(30) + "\nask #budget\n\n" + "**" +
                                 record.label(record.segments[1]) + "** \u00b7 " + clockAt(65) + "\nSure.\n\n" +
                                 "_Paused " + clockAt(100) + "\u2013" + clockAt(160) + "_";
    EXPECT_EQ(text, expected);
}

TEST(CallsLibraryRules, ATranscriptOfOnlyAPauseIsOneItalicLineAndNoEntriesNothing) {
    auto record = rulesCall();
    // A pause without an end gives "from" and one time instead of a range.
    record.pauses = {MeetingPause{10, std::nullopt}};
    EXPECT_EQ(CallsLibraryRules::markdownTranscript(record, kUtc, "en"), "_Paused from " + clockAt(10) + "_");
    // No entries give an empty string, without a heading or placeholder.
    EXPECT_EQ(CallsLibraryRules::markdownTranscript(rulesCall(), kUtc, "en"), "");
}

// A written result needs no message and returns none. Being offline gives the same sentence
// whether it was noticed before or during sending, while the other reasons each have their own.
TEST(CallsLibraryRules, EveryRedoOutcomeButWrittenIsSaid) {
    using enum CallsLibraryRules::RedoOutcome;
    const std::string offlineSaid = "This computer is offline. Try again once it's back online.";
    const std::vector<std::pair<CallsLibraryRules::RedoOutcome, std::optional<std::string>>> cases = {
        {written, std::nullopt},
        {offline, offlineSaid},
        {notSentOffline, offlineSaid},
        {failed, "The online notes service didn't answer. Try again in a while."},
        {notSentSettingOff, "Writing notes online is switched off in Settings."},
        {notSentTooLittleSaid, "Too little was said on this call for notes."},
        {notSentTooLong, "This call is too long to send for notes online."},
        {notSentOther, "Online notes aren't available on this computer right now."},
    };
    for (const auto& [outcome, said] : cases) {
        SCOPED_TRACE(static_cast<int>(outcome));
        EXPECT_EQ(CallsLibraryRules::redoneSentence(outcome), said);
    }
}

}  // namespace
}  // namespace corvane
