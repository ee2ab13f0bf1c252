/*
 * Pins the exact wording, order and flags that the notes card, the start strip and the countdown
 * give for a set of plain inputs. Most tests walk a table of named cases, build the input from
 * plain values, call one function and compare the whole result, so a changed letter in a sentence
 * shows as a failure. checkOf and notesWith build the inputs for the strip and for the ready card,
 * so the tables need to spell out just the parts under test. No clock is read: each moment is a
 * fixed Date passed in, and the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Meetings/NotesBannerRules/NotesHealthRows.hpp"
#include "CorvaneApp/Meetings/NotesBannerRules/NotesReadyRows.hpp"
#include "CorvaneApp/Meetings/NotesBannerRules/StartCheckLook.hpp"

namespace corvane {
namespace {

using Mark = CallStartCheck::Mark;

// Leaving out the other side's mark makes the check a room's: the constructor gets true exactly
// when `them` is empty. The marks and the showing flag are then overwritten, so no case leans on
// what the constructor put there.
CallStartCheck checkOf(Mark you, std::optional<Mark> them, bool showing = true) {
    CallStartCheck check(!them.has_value());
    check.you = you;
    check.them = them;
    check.isShowing = showing;
    return check;
}

// One refused mark on either side is enough, but a check that is absent or no longer showing gives
// false. The last case has both sides refused and still expects false, because isShowing is off.
TEST(NotesHealthRowsTest, TheStripSaysRefusalOnlyWhileItShowsOne) {
    EXPECT_FALSE(NotesHealthRows::stripSaysRefusal(std::nullopt));
    EXPECT_FALSE(NotesHealthRows::stripSaysRefusal(checkOf(Mark::heard, Mark::waiting)));
    EXPECT_TRUE(NotesHealthRows::stripSaysRefusal(checkOf(Mark::refused, Mark::heard)));
    EXPECT_TRUE(NotesHealthRows::stripSaysRefusal(checkOf(Mark::heard, Mark::refused)));
    EXPECT_FALSE(NotesHealthRows::stripSaysRefusal(checkOf(Mark::refused, Mark::refused, false)));
}

// Checks which sentence each side gets and whether a row appears at all. A refusal row is dropped
// when the strip already tells of it; a row about a silent side stays, since the strip does not
// say that.
TEST(NotesHealthRowsTest, RowsForEachSideAsTheReadingsSay) {
    using Side = NotesHealthRow::Side;
    struct Case {
        const char* what;
        // These three are copied into the CallChannelHealth; the next three go to rows() as
        // arguments of their own. The tables fill all six by position, so a new flag here has to
        // be added to each case in the same place.
        bool yoursMissing, theirsMissing, theirsNotAllowed;
        bool inPerson, micDenied, stripRefuses;
        std::vector<NotesHealthRow> rows;
    };
    const std::string yourNotAllowed =
        "Your side isn't being written down: Corvane isn't allowed to use the microphone.";
    const std::string yourMissing = "Your side isn't reaching Corvane. Only the other side is being written down.";
    const std::string theirNotAllowed =
        "The other side isn't reaching Corvane. The desktop isn't letting it hear the call.";
    const std::string theirMissing = "The other side isn't reaching Corvane. Only your side is being written down.";
    // The third value of an expected row is true for a refusal and false for mere silence. Take
    // the case "your side silent, not refused, strip refusing": micDenied is false, so the plain
    // missing row is expected with false, although stripRefuses is true.
    const std::vector<Case> cases{
        {"all heard", false, false, false, false, false, false, {}},
        {"your microphone refused", true, false, false, false, true, false, {{Side::yours, yourNotAllowed, true}}},
        {"refused, the strip already says so", true, false, false, false, true, true, {}},
        {"the room's microphone refused",
         true,
         false,
         false,
         true,
         true,
         false,
         {{Side::yours, "Nothing is being written down: Corvane isn't allowed to use the microphone.", true}}},
        {"your side silent, not refused, strip refusing",
         true,
         false,
         false,
         false,
         false,
         true,
         {{Side::yours, yourMissing, false}}},
        {"the room silent",
         true,
         false,
         false,
         true,
         false,
         false,
         {{Side::yours, "The microphone isn't reaching Corvane. Nothing is being written down.", false}}},
        {"the other side not allowed", false, true, true, false, false, false, {{Side::theirs, theirNotAllowed, true}}},
        {"the other side not allowed, strip refusing", false, false, true, false, false, true, {}},
        {"the other side silent", false, true, false, false, false, true, {{Side::theirs, theirMissing, false}}},
        {"both silent",
         true,
         true,
         false,
         false,
         false,
         false,
         {{Side::yours, yourMissing, false}, {Side::theirs, theirMissing, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallChannelHealth health;
        health.yoursMissing = c.yoursMissing;
        health.theirsMissing = c.theirsMissing;
        health.theirsNotAllowed = c.theirsNotAllowed;
        // Whole vectors are compared, so the order counts too: with both sides silent, the row for
        // your side has to come before the one for the other side.
        EXPECT_EQ(NotesHealthRows::rows(health, c.inPerson, c.micDenied, c.stripRefuses), c.rows);
    }
}

// The unreadable mute gives one row on a call and none in the room, where the second argument is
// true. It also has to sit beside another row without replacing it.
TEST(NotesHealthRowsTest, AnUnreadableMuteIsSaidOnceOnACallAndNeverInTheRoom) {
    using Side = NotesHealthRow::Side;
    CallChannelHealth health;
    health.muteUnseen = true;
    const NotesHealthRow unseen{Side::yours, "Corvane can't see this app's mute", false};
    EXPECT_EQ(NotesHealthRows::rows(health, false, false, false), std::vector<NotesHealthRow>{unseen});
    EXPECT_TRUE(NotesHealthRows::rows(health, true, false, false).empty());
    // The same health now carries two troubles, so two rows are expected, with the mute row in
    // front and the other side's row after it.
    health.theirsMissing = true;
    const auto rows = NotesHealthRows::rows(health, false, false, false);
    // Fatal on purpose of the lines below: front() and back() on an empty vector are undefined, so
    // the size has to hold before they are called.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front(), unseen);
    EXPECT_EQ(rows.back().side, Side::theirs);
}

// The time left is 60 minus the seconds since the first start, held at zero from below. 20 seconds
// in leaves 40, 59 leaves 1, and 600 gives 0 and not -540.
TEST(NotesHealthRowsTest, TheHeadsUpMinuteRunsFromTheFirstStart) {
    const Date first{1'700'000'000};
    EXPECT_DOUBLE_EQ(NotesHealthRows::headsUpLeft(first, first), 60);
    EXPECT_DOUBLE_EQ(NotesHealthRows::headsUpLeft(first, first.addingSeconds(20)), 40);
    EXPECT_DOUBLE_EQ(NotesHealthRows::headsUpLeft(first, first.addingSeconds(59)), 1);
    EXPECT_DOUBLE_EQ(NotesHealthRows::headsUpLeft(first, first.addingSeconds(60)), 0);
    EXPECT_DOUBLE_EQ(NotesHealthRows::headsUpLeft(first, first.addingSeconds(600)), 0);
}

// Follows one check through to the marks, their tones, the refused flag and the advice. When both
// sides are refused there is still a single advice, the microphone's, so that case fixes which
// refusal wins.
TEST(StartCheckLookTest, MarksFillAndAdviceFollowTheCheck) {
    using Tone = StartCheckLook::Tone;
    struct Case {
        const char* what;
        CallStartCheck check;
        bool inPerson;
        std::vector<std::pair<std::string, Tone>> sides;  // label + symbol, tone
        bool refused;
        std::optional<std::string> advice;
    };
    const std::vector<Case> cases{
        {"both waiting",
         checkOf(Mark::waiting, Mark::waiting),
         false,
         {{"you ellipsis", Tone::secondary}, {"them ellipsis", Tone::secondary}},
         false,
         std::nullopt},
        {"both heard",
         checkOf(Mark::heard, Mark::heard),
         false,
         {{"you checkmark", Tone::done}, {"them checkmark", Tone::done}},
         false,
         std::nullopt},
        {"the other side refused",
         checkOf(Mark::heard, Mark::refused),
         false,
         {{"you checkmark", Tone::done}, {"them xmark", Tone::needs}},
         true,
         "The desktop isn't letting Corvane hear the call. Your side is still being written down."},
        {"both refused: the microphone's advice",
         checkOf(Mark::refused, Mark::refused),
         false,
         {{"you xmark", Tone::needs}, {"them xmark", Tone::needs}},
         true,
         "Turn on microphone access in Settings, under Privacy. Only the other side is being written down."},
        {"the room refused",
         checkOf(Mark::refused, std::nullopt),
         true,
         {{"the room xmark", Tone::needs}},
         true,
         "Turn on microphone access in Settings, under Privacy. Nothing is being written down until then."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto look = StartCheckLook::of(c.check, c.inPerson);
        EXPECT_EQ(look.lead, "Writing down:");
        // The look is flattened into the shape of the table, for instance label "them" and symbol
        // "xmark" become "them xmark" with its tone.
        std::vector<std::pair<std::string, Tone>> sides{{look.you.label + " " + look.you.symbol, look.you.tone}};
        // The second entry exists only when the look has another side. A room check that wrongly
        // kept one would give two entries against the one expected and fail.
        if (look.them) sides.emplace_back(look.them->label + " " + look.them->symbol, look.them->tone);
        EXPECT_EQ(sides, c.sides);
        EXPECT_EQ(look.refused, c.refused);
        EXPECT_EQ(look.advice, c.advice);
    }
}

// The spoken form joins the lead, each label with a word for its mark, and the advice if there is
// any. The full stop after the marks belongs to the advice: the waiting room has none, so its
// sentence ends bare.
TEST(StartCheckLookTest, TheStripIsSpokenAsOneElement) {
    EXPECT_EQ(StartCheckLook::of(checkOf(Mark::heard, Mark::refused), false).spoken(),
              "Writing down: you heard, them not allowed. The desktop isn't letting Corvane hear the call. Your "
              "side is still being written down.");
    EXPECT_EQ(StartCheckLook::of(checkOf(Mark::waiting, std::nullopt), true).spoken(),
              "Writing down: the room waiting");
}

// To-dos as their texts, each with its owner when it names one.
using ToDos = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Fills in the summary, the to-dos and the unwritten stretches and leaves the remaining parts of
// the notes empty. A to-do without an owner keeps an empty optional, which the preview shows as
// the bare text.
MeetingNotes notesWith(std::string summary, const ToDos& todos, std::vector<MeetingNotes::Stretch> unwritten = {}) {
    std::vector<MeetingNotes::Item> items;
    for (const auto& [text, owner] : todos) {
        MeetingNotes::Item item;
        item.text = text;
        item.owner = owner;
        items.push_back(std::move(item));
    }
    return MeetingNotes(summary, std::move(items), {}, {}, {}, std::move(unwritten), std::nullopt, {}, {});
}

// Each outcome has one expected header, compared as a whole, with the meeting's title after the
// dot. The loop then checks that a header which offers no copy also comes without a summary and
// to-dos.
TEST(NotesReadyRowsTest, TheHeaderTellsTheOutcome) {
    struct Case {
        CallNotesPanel::Ready outcome;
        std::optional<MeetingNotes> notes;
        NotesReadyRows::Header header;
    };
    using Tone = NotesReadyRows::Tone;
    const MeetingNotes written = notesWith("We agreed on the plan.", ToDos{});
    // The to-do beside this summary matters: the tooLittle text alone decides that the notes hold
    // nothing, so neither copying nor the to-do may show up in the rows.
    const MeetingNotes tooLittle = notesWith(std::string(MeetingNotes::tooLittle), ToDos{{"Send it", std::nullopt}});
    const std::vector<Case> cases{
        {CallNotesPanel::Ready::notes, written, {"checkmark", Tone::done, true, "Notes ready · Standup", true, true}},
        // Written notes that hold nothing: still "Notes ready", but nothing to copy or preview.
        {CallNotesPanel::Ready::notes,
         tooLittle,
         {"checkmark", Tone::done, true, "Notes ready · Standup", true, false}},
        {CallNotesPanel::Ready::tooLittleSaid,
         std::nullopt,
         {"text.badge.xmark", Tone::tertiary, false, "Not enough was said for notes · Standup", false, false}},
        {CallNotesPanel::Ready::later,
         std::nullopt,
         {"clock", Tone::tertiary, false, "Call saved, notes later · Standup", true, false}},
        // Notes that could not be written are never "ready": the card offers to try again.
        {CallNotesPanel::Ready::notWritten,
         std::nullopt,
         {"exclamationmark.triangle", Tone::tertiary, false, "Notes not written · Standup", false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.text);
        const auto rows = NotesReadyRows::make({c.outcome, c.notes, "Standup", std::nullopt, false, std::nullopt}, {});
        EXPECT_EQ(rows.header, c.header);
        if (!c.header.offersCopy) {
            EXPECT_FALSE(rows.summaryLead);
            EXPECT_TRUE(rows.todos.empty());
        }
    }
    // While they are written again, the card offers Stop in place of Try again.
    const auto rewriting =
        NotesReadyRows::make({CallNotesPanel::Ready::notWritten, std::nullopt, "Standup",
                              std::string("Writing the notes again\u2026"), false, std::nullopt, true},
                             {});
    EXPECT_FALSE(rewriting.header.offersTryAgain);
    EXPECT_TRUE(rewriting.header.offersStop);
    EXPECT_EQ(rewriting.waitingLine, std::string("Writing the notes again\u2026"));
}

// Five to-dos and four sentences go in, so each cut is visible: two sentences, three to-dos and a
// line counting the rest, 5 - 3 = 2.
TEST(NotesReadyRowsTest, ThePreviewLeadsWithTwoSentencesThreeToDosAndTheStretches) {
    const MeetingNotes notes = notesWith("We moved the launch. Priya owns the deck. Prices stay. The room is booked.",
                                         ToDos{{"Send the deck.", "Design"},
                                               {"Book a room...", std::nullopt},
                                               {"Check prices", std::nullopt},
                                               {"Call the printer", std::nullopt},
                                               {"Write it up", std::nullopt}},
                                         {{65, 130}});
    NotesReadyRows::Reading reading{CallNotesPanel::Ready::notes, notes, "Launch",
                                    "Waiting for the network.",   true,  std::nullopt};
    const auto rows = NotesReadyRows::make(reading, {"UTC", "en_US"});
    EXPECT_EQ(rows.sleepLine, std::optional<std::string>("Stopped when the computer went to sleep."));
    EXPECT_EQ(rows.waitingLine, std::optional<std::string>("Waiting for the network."));
    EXPECT_EQ(rows.summaryLead, std::optional<std::string>("We moved the launch. Priya owns the deck."));
    // A to-do with an owner loses its closing full stop before the dash, as "Send the deck."
    // becomes "Send the deck — Design". One without an owner stays as written, here with its three
    // dots.
    EXPECT_EQ(rows.todos, (std::vector<std::string>{"Send the deck — Design", "Book a room...", "Check prices"}));
    EXPECT_EQ(rows.moreTodos, std::optional<std::string>("+2 more"));
    // Without a start date the stretch is told as offsets into the meeting: 65 seconds is 1:05 and
    // 130 seconds is 2:10.
    EXPECT_EQ(rows.unwritten,
              std::vector<std::string>{"Couldn't write notes for 1:05–2:10. The transcript has it all."});

    // With the record still held, the same stretch is told in clock times of the day.
    reading.recordStartedAt = Date{1'700'000'000};  // 22:13:20 UTC
    // The offsets are added to the start: 22:13:20 plus 65 seconds is 22:14:25, and plus 130
    // seconds is 22:15:30. In en_US that reads 10:14 and 10:15, and only those digits are looked
    // for, so the spacing around them is left open.
    const auto clocked = NotesReadyRows::make(reading, {"UTC", "en_US"});
    ASSERT_EQ(clocked.unwritten.size(), 1U);
    EXPECT_NE(clocked.unwritten[0], rows.unwritten[0]);
    EXPECT_NE(clocked.unwritten[0].find("10:14"), std::string::npos) << clocked.unwritten[0];
    EXPECT_NE(clocked.unwritten[0].find("10:15"), std::string::npos) << clocked.unwritten[0];

    // Exactly three to-dos: no line of the ones left out; none: no list.
    EXPECT_FALSE(
        NotesReadyRows::make({CallNotesPanel::Ready::notes,
                              notesWith("Done.", ToDos{{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt}}),
                              "x", std::nullopt, false, std::nullopt},
                             {})
            .moreTodos);
    const auto none = NotesReadyRows::make(
        {CallNotesPanel::Ready::notes, notesWith("Done.", ToDos{}), "x", std::nullopt, false, std::nullopt}, {});
    EXPECT_TRUE(none.todos.empty());
    EXPECT_FALSE(none.moreTodos);
    EXPECT_EQ(none.summaryLead, std::optional<std::string>("Done."));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The number shown is the seconds left rounded up, then held between 1 and 3. Rounding up makes
// 2.2 show as 3 and 1.0001 as 2, while exactly 2.0 stays 2.
TEST(NotesCountdownTest, TheSecondsLeftRoundUpNeverExceedTheLeadAndStayAtOne) {
    const Date start{1'700'000'000};
    struct Case {
        double before;  // seconds before the start
        long long shown;
    };
    // The outer cases test the two limits: 10 seconds before the start still shows 3, and both the
    // start itself and 5 seconds after it show 1.
    const std::vector<Case> cases{{10, 3}, {3, 3}, {2.2, 3}, {2.0, 2}, {1.0001, 2}, {0.4, 1}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The moment asked about lies `before` seconds ahead of the start, so a negative value
        // such as -5 lands after it.
        EXPECT_EQ(NotesCountdown::secondsLeft(start, start.addingSeconds(-c.before)), c.shown);
    }
    EXPECT_EQ(NotesCountdown::text("Standup", start, start.addingSeconds(-2.2)), "Taking notes of Standup in 3…");
}

}  // namespace
}  // namespace corvane
