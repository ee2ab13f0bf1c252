/*
 * Checks the rules and texts of the panel shown during and after a call, along with the
 * transcript, text and notes helpers it relies on. A record's lines become numbered turns whose
 * word count, together with the notes and their writer, decides which ready state applies; that
 * state then decides whether a notice appears and what it says. The wording depends on the
 * language set through l10n, so tests that compare localised texts use a fixture that sets
 * English. The rest work on plain values built by the helpers below.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CallNotes/CallNotesPanel.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

const Date kPanelStart{1'772'613'000};  // 2026-03-04 08:30 UTC
// In March, Madrid is one hour ahead of UTC, so the start shows as 09:30 in the notices.
const CallsCard::Calendar kPanelCalendar{"Europe/Madrid", "en_GB"};

// endedAfter is in seconds from the start; leaving it out gives a call that is still running,
// which some notices word differently.
MeetingRecord panelRecord(std::vector<MeetingSegment> lines, std::optional<double> endedAfter = std::nullopt) {
    MeetingRecord record;
    record.appId = "org.jitsi.desktop";
    record.appName = "Jitsi";
    record.startedAt = kPanelStart;
    if (endedAfter) record.endedAt = kPanelStart.addingSeconds(*endedAfter);
    record.segments = std::move(lines);
    return record;
}

std::string wordsText(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string("word");
    return text;
}

// The to-dos carry text alone, with no owner, so a test using them depends just on their presence.
MeetingNotes notesWith(std::string summary, std::vector<std::string> todos = {}) {
    MeetingNotes notes;
    notes.summary = std::move(summary);
    for (auto& each : todos) notes.todos.push_back({std::move(each), std::nullopt, {}, std::nullopt, std::nullopt});
    return notes;
}

class MeetingsCallNotesPanelTexts : public ::testing::Test {
protected:
    // Setting the language before each test keeps the expected English strings independent of what
    // ran earlier in the same process.
    void SetUp() override { l10n::setUp("en"); }
    void TearDown() override { l10n::setUp("en"); }
};

}  // namespace

TEST(MeetingsNumberedTranscriptWords, CountsWordSegmentsWithALetterDigitOrIdeograph) {
    struct Row {
        const char* text;
        int64_t expected;
    };
    // A segment counts when it holds a letter, digit or ideograph, so punctuation and blanks alone
    // give 0. Marks inside a word do not split it: "It's 3.5 times faster" is 4, not 6.
    const std::vector<Row> rows = {
        {"", 0},
        {"  ,  ... ! ", 0},
        {"Hello, world!", 2},
        {"It's 3.5 times faster", 4},
        {"line\nbreak\tand tab", 4},
        {"caf\u00E9 ol\u00E9", 2},
        {"\u4F1A\u8BAE", 1},  // one dictionary word of two ideographs
    };
    for (const auto& row : rows) EXPECT_EQ(NumberedTranscript::words(row.text), row.expected) << row.text;
}

TEST(MeetingsNumberedTranscriptTurns, GroupsLinesIntoNumberedTurnsWithoutEchoes) {
    // The first two lines share a speaker and lie two seconds apart, so they join into one turn
    // with a space between. The count covers both turns: 5 + 3 + 2 = 10.
    auto record = panelRecord({MeetingSegment(MeetingSpeaker::them, 0, 4, "we ship on friday morning"),
                               MeetingSegment(MeetingSpeaker::them, 6, 8, "if tests pass"),
                               MeetingSegment(MeetingSpeaker::me, 9, 10, "sounds good")});
    record.marks = {35};
    NumberedTranscript transcript(record);
    ASSERT_EQ(transcript.turns.size(), 2u);
    EXPECT_EQ(transcript.turns[0].id, 1);
    EXPECT_EQ(transcript.turns[0].text, "we ship on friday morning if tests pass");
    EXPECT_EQ(transcript.turns[0].label, "Them");
    EXPECT_TRUE(transcript.turns[0].marked);  // 35 is within 30 s of its end at 8
    EXPECT_EQ(transcript.turns[1].id, 2);
    EXPECT_EQ(transcript.turns[1].label, "You");
    EXPECT_EQ(transcript.wordCount(), 10);
}

TEST(MeetingsCallNotesPanelRules, HeadsUpMarkAndClock) {
    // The limit is exclusive: the heads-up still shows at 59.9 seconds and is gone at exactly 60.
    EXPECT_TRUE(CallNotesPanel::showsHeadsUp(kPanelStart, kPanelStart.addingSeconds(59.9)));
    EXPECT_FALSE(CallNotesPanel::showsHeadsUp(kPanelStart, kPanelStart.addingSeconds(60)));

    const auto call = OngoingCall::inPerson(kPanelStart);
    using P = MeetingNotesFlow::Phase;
    // A mark can be offered just while recording, and not when the preview is also given a date as
    // its second argument. The loop below rules out the phases before and after a recording.
    EXPECT_TRUE(CallNotesPanel::offersMark(MeetingNotesFlow::previewing(P{P::Recording{call, kPanelStart}})));
    EXPECT_FALSE(
        CallNotesPanel::offersMark(MeetingNotesFlow::previewing(P{P::Recording{call, kPanelStart}}, kPanelStart)));
    for (const auto& phase : {P{P::Offering{call}}, P{P::StartingSoon{call, kPanelStart}}, P{P::Writing{call}},
                              P{P::Ready{"folder", call}}})
        EXPECT_FALSE(CallNotesPanel::offersMark(MeetingNotesFlow::previewing(phase)));

    // Seconds are cut, not rounded, so 65.9 gives 1:05, and negative times become zero. Hours
    // appear from 3600 on, with minutes then padded: 3725 = 3600 + 2 * 60 + 5 gives 1:02:05.
    EXPECT_EQ(CallNotesPanel::clock(65.9), "1:05");
    EXPECT_EQ(CallNotesPanel::clock(-3), "0:00");
    EXPECT_EQ(CallNotesPanel::clock(3600), "1:00:00");
    EXPECT_EQ(CallNotesPanel::clock(3725), "1:02:05");
}

TEST(MeetingsCallNotesPanelRules, HasNotesAndReadyStates) {
    // One topic with a point is enough to count as notes, even without a summary.
    MeetingNotes topicOnly;
    topicOnly.topics.push_back({"Launch", "", {{"date set", false, {}, std::nullopt}}, std::nullopt});
    EXPECT_TRUE(CallNotesPanel::hasNotes(topicOnly));
    EXPECT_FALSE(CallNotesPanel::hasNotes(std::nullopt));
    EXPECT_FALSE(CallNotesPanel::hasNotes(MeetingNotes{}));
    // The fixed too-little summary outweighs the to-do next to it: such notes count as none.
    EXPECT_FALSE(CallNotesPanel::hasNotes(notesWith(std::string(MeetingNotes::tooLittle), {"send it"})));

    using R = CallNotesPanel::Ready;
    struct Row {
        int64_t words;
        std::optional<MeetingNotes> notes;
        R expected;
    };
    // Too little said takes both fewer than 20 words and no real notes. So 500 words win over the
    // too-little summary, and a real summary wins over a count of 3.
    const std::vector<Row> rows = {
        {19, std::nullopt, R::tooLittleSaid},
        {20, std::nullopt, R::notes},
        {500, notesWith(std::string(MeetingNotes::tooLittle)), R::notes},
        {3, notesWith(std::string(MeetingNotes::tooLittle)), R::tooLittleSaid},
        {3, notesWith("We agreed."), R::notes},
    };
    for (const auto& row : rows) EXPECT_EQ(CallNotesPanel::ready(row.words, row.notes), row.expected) << row.words;

    // Over a record, the words are those of its numbered transcript: echoes of the other side drop out.
    auto few = panelRecord({MeetingSegment(MeetingSpeaker::them, 0, 5, wordsText(19))});
    // 12 + 8 = 20 words just reach the bar. The second line repeats the same word but starts 15
    // seconds after the first has ended, so it is not dropped as an echo.
    auto enough = panelRecord({MeetingSegment(MeetingSpeaker::them, 0, 5, wordsText(12)),
                               MeetingSegment(MeetingSpeaker::me, 20, 25, wordsText(8))});
    EXPECT_EQ(CallNotesPanel::ready(few, std::nullopt), R::tooLittleSaid);
    EXPECT_EQ(CallNotesPanel::ready(enough, std::nullopt), R::notes);
    // A writer still waiting to go online comes before everything else: the state is later
    // although there are enough words and finished notes. A writer on this computer leaves the
    // usual rules in force.
    auto waiting = MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::offline, kPanelStart);
    EXPECT_EQ(CallNotesPanel::ready(enough, notesWith("Done."), waiting), R::later);
    EXPECT_EQ(CallNotesPanel::ready(few, std::nullopt, MeetingNotesWriter::thisComputer(kPanelStart, false)),
              R::tooLittleSaid);
}

TEST_F(MeetingsCallNotesPanelTexts, ReadyNotice) {
    using R = CallNotesPanel::Ready;
    auto running = panelRecord({});
    // Two of the states give no notice at all, even with to-dos counted; the caller must handle
    // the missing value.
    EXPECT_EQ(CallNotesPanel::readyNotice(running, R::tooLittleSaid, 2, kPanelCalendar), std::nullopt);
    EXPECT_EQ(CallNotesPanel::readyNotice(running, R::later, 2, kPanelCalendar), std::nullopt);
    // With no end time and no to-dos there is nothing to report, so the body falls back to an
    // invitation to click.
    EXPECT_EQ(CallNotesPanel::readyNotice(running, R::notes, 0, kPanelCalendar),
              (CallNotesPanel::Notice{"Call notes ready", "Click to read them."}));
    // 42 minutes after 09:30 is 10:12. A finished call adds its times and length in front of the
    // to-do count, while a running one shows the count alone.
    auto ended = panelRecord({}, 42 * 60);
    EXPECT_EQ(CallNotesPanel::readyNotice(ended, R::notes, 1, kPanelCalendar),
              (CallNotesPanel::Notice{"Call notes ready", "09:30\u201310:12 \u00b7 42 min \u00b7 1 to-do"}));
    EXPECT_EQ(CallNotesPanel::readyNotice(running, R::notes, 4, kPanelCalendar)->body, "4 to-dos");
}

TEST_F(MeetingsCallNotesPanelTexts, SummaryLeadAndTodos) {
    // The bullet and the [S3] source reference must go before the text is shown. The number limits
    // whole sentences, so asking for 9 returns the three there are and 0 returns nothing.
    const std::string summary = "- We set the date. Anna books the room [S3]. Then we ate.";
    EXPECT_EQ(CallNotesPanel::summaryLead(summary, 2), "We set the date. Anna books the room.");
    EXPECT_EQ(CallNotesPanel::summaryLead(summary, 9), "We set the date. Anna books the room. Then we ate.");
    EXPECT_EQ(CallNotesPanel::summaryLead(summary, 0), "");
    EXPECT_EQ(CallNotesPanel::summaryLead("  ", 2), "");

    // One closing full stop is removed, but a doubled one stays. The checkbox is dropped, and an
    // owner that is blank once its source reference is gone adds no dash.
    std::vector<MeetingNotes::Item> items = {
        {"Send the deck.", std::string("Anna"), {}, std::nullopt, std::nullopt},
        {"Wait and see..", std::nullopt, {}, std::nullopt, std::nullopt},
        {"[ ] Book room", std::string("  [S2] "), {}, std::nullopt, std::nullopt},
        {"four", std::nullopt, {}, std::nullopt, std::nullopt},
        {"five", std::nullopt, {}, std::nullopt, std::nullopt},
    };
    auto shown = CallNotesPanel::todos(items, 3);
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"Send the deck \u2014 Anna", "Wait and see..", "Book room"}));
    // The remainder is 5 - 3 = 2. It counts items not shown, so a limit of 0 reports all five, and
    // a limit above the list gives no line about more.
    EXPECT_EQ(shown.more, 2);
    EXPECT_EQ(shown.moreLine(), "+2 more");
    EXPECT_EQ(CallNotesPanel::todos(items, 0), (CallNotesPanel::Todos{{}, 5}));
    EXPECT_EQ(CallNotesPanel::todos(items, 9).moreLine(), std::nullopt);
    EXPECT_EQ(CallNotesPanel::jotted(0), std::nullopt);
    EXPECT_EQ(CallNotesPanel::jotted(2), "2 jotted");
    EXPECT_EQ(CallNotesPanel::marked(), "Marked the last 30 seconds");
    EXPECT_EQ(CallNotesPanel::stoppedBySleep(), "Stopped when the computer went to sleep.");
}

TEST_F(MeetingsCallNotesPanelTexts, RecentLinesWithDividers) {
    auto lines = [](double from) {
        std::vector<MeetingSegment> out;
        for (int i = 0; i < 4; ++i)
            out.emplace_back(MeetingSpeaker::them, from + i * 20, from + i * 20 + 5, "line  " + std::to_string(i));
        return out;
    };
    // The newest switch lies before the shown lines: shown when the last line is within 300 s of it.
    auto near = panelRecord(lines(200));
    // The last line starts at 260, within 300 seconds of the switch at 0. The first listening is
    // just the starting language; the second is the change that gets a divider.
    near.listenings = {{MeetingSpeaker::them, 0, "en-US"}, {MeetingSpeaker::them, 0, "es-ES"}};
    // Four lines shown, one divider in front: the oldest line gives way.
    auto preview = CallNotesPanel::recentLines(near, 4);
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_EQ(preview[0], (CallNotesPanel::Line{"", "Spanish from 0:00", true}));
    EXPECT_EQ(preview[1], (CallNotesPanel::Line{"Them", "line 1", false}));
    EXPECT_EQ(preview[3].text, "line 3");

    auto far = panelRecord(lines(340));  // the last line starts 400 s after the switch
    far.listenings = near.listenings;
    auto plain = CallNotesPanel::recentLines(far, 4);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_FALSE(plain[0].isDivider);

    // An older switch that falls between two shown lines is shown there.
    auto between = panelRecord(lines(200));
    between.listenings = {
        {MeetingSpeaker::them, 0, "en-US"}, {MeetingSpeaker::them, 230, "es-ES"}, {MeetingSpeaker::them, 600, "fr-FR"}};
    auto mixed = CallNotesPanel::recentLines(between, 5);
    std::vector<std::string> texts;
    for (const auto& line : mixed) texts.push_back(line.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"line 1", "Spanish from 3:50", "line 2", "line 3", "French from 10:00"}));
    EXPECT_TRUE(CallNotesPanel::recentLines(between, 0).empty());
}

// Keys are for comparing texts, not for showing them: case, punctuation and runs of blanks
// disappear, accents stay. Punctuation turns into a blank instead of vanishing, so "it's" becomes
// "it s" and a text of punctuation alone has an empty key.
TEST(MeetingsTextKey, ComparisonFormOfTexts) {
    struct Row {
        const char* text;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"", ""},
        {"  Hello,   World!  ", "hello world"},
        {"Ship!", "ship"},
        {",", ""},
        {"\u00C9l dijo: \u00ABs\u00ED\u00BB", "\u00E9l dijo s\u00ED"},
        {"a+b=c", "a b c"},
        {"line\nbreak\u2014dash", "line break dash"},
        {"it's", "it s"},
    };
    for (const auto& row : rows) EXPECT_EQ(MeetingText::key(row.text), row.expected) << row.text;
}

TEST(MeetingsNotesValue, TitleIsTidiedOnAssignmentAndEmptinessIgnoresWordsAndStretches) {
    MeetingNotes notes;
    // Assignment strips the label, the quotes and the closing full stop. A title that says
    // nothing, such as Meeting, clears the earlier one rather than leaving it in place.
    notes.setTitle(std::string("Title: \"Launch plans.\""));
    EXPECT_EQ(notes.title(), "Launch plans");
    notes.setTitle(std::string("Meeting"));
    EXPECT_EQ(notes.title(), std::nullopt);
    // Corrected words and unwritten stretches describe the transcript and the run, so notes
    // holding nothing else still count as empty; a single question is content.
    notes.words.push_back({"Corvane", {"corvain"}, {1}, std::nullopt});
    notes.unwritten.push_back(MeetingNotes::Stretch::between(20, 10));
    EXPECT_TRUE(notes.isEmpty());
    notes.questions.push_back({"When?", std::nullopt, {}, std::nullopt, std::nullopt});
    EXPECT_FALSE(notes.isEmpty());
}

// Turning NaN or infinity into an integer is undefined in C++, so such values must be caught
// before the conversion. NaN and negative infinity become zero, and positive infinity is capped to
// show the same clock as 9.0e15 seconds.
TEST(MeetingsClockBounds, ValuesNoCallReachesStillGiveAClock) {
    EXPECT_EQ(CallNotesPanel::clock(std::numeric_limits<double>::quiet_NaN()), "0:00");
    EXPECT_EQ(CallNotesPanel::clock(-std::numeric_limits<double>::infinity()), "0:00");
    EXPECT_EQ(CallNotesPanel::clock(std::numeric_limits<double>::infinity()), CallNotesPanel::clock(9.0e15));
}
