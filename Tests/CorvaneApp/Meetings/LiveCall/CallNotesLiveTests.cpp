/*
 * Drives CallNotesLive through a call's life with a clock moved by hand and spies counting its
 * four signals. follow() brings in a record and its folder; updates of a call that is still
 * running wait in a short pause, while a change of folder, end or drop is handed on at once. Heard
 * words, held lines, outcomes, titles and names are then laid over the followed call, and several
 * of them end a pause early. A call has to be followed before the others take effect, and most
 * expectations are about order and signal counts as much as final values.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

constexpr double kStart = 1'800'000'000;
const std::filesystem::path kCall = "/tmp/Meetings/2027-01-15 10.00 Call in Zoom";
const std::filesystem::path kOther = "/tmp/Meetings/2027-01-15 11.00 Call in Zoom";

// Both times are seconds after kStart, so 600.0 means a call that ended ten minutes in. Left out,
// they stay unset, and a record without an end counts as still running.
MeetingRecord recordWith(std::vector<MeetingSegment> segments, std::optional<double> endedAfter = std::nullopt,
                         std::optional<double> droppedAfter = std::nullopt) {
    MeetingRecord record;
    record.appId = "us.zoom.Zoom";
    record.appName = "Zoom";
    record.startedAt = Date{kStart};
    record.segments = std::move(segments);
    if (endedAfter) record.endedAt = Date{kStart + *endedAfter};
    if (droppedAfter) record.droppedAt = Date{kStart + *droppedAfter};
    return record;
}

MeetingSegment line(MeetingSpeaker side, double start, std::string text) {
    return MeetingSegment(side, start, start + 2, std::move(text));
}

// The record a live model shows, as a value to compare; none while it shows none.
std::optional<MeetingRecord> shown(const CallNotesLive& live) {
    // Takes a copy, so a comparison covers the whole record and a later change in the model cannot
    // alter it. An absent record also stays distinct from one without segments.
    return live.record() ? std::optional<MeetingRecord>(*live.record()) : std::nullopt;
}

CallLive::Outcome savedNotes(int64_t todos) {
    return CallLive::Outcome{CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, todos}};
}

// Member order matters: the clock is built before the model that receives it, and the spies after
// the model they listen to. Destruction runs the other way round, so nothing outlives what it
// depends on.
class CallNotesLiveTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    test::HandClock clock{Date{kStart + 60}};
    CallNotesLive live{clock};
    QSignalSpy records{&live, &CallNotesLive::recordChanged};
    QSignalSpy outcomes{&live, &CallNotesLive::outcomeChanged};
    QSignalSpy hearings{&live, &CallNotesLive::hearingChanged};
    QSignalSpy folders{&live, &CallNotesLive::folderChanged};
};

TEST_F(CallNotesLiveTest, StartsEmptyAndIgnoresAFollowWithoutRecordOrFolder) {
    EXPECT_FALSE(live.record());
    EXPECT_FALSE(live.folder());
    // A follow needs both halves. With just a folder or just a record it is dropped whole, without
    // a signal, so views do not see a folder that has no record or the reverse.
    live.follow(std::nullopt, kCall);
    live.follow(recordWith({}), std::nullopt);
    EXPECT_FALSE(live.record());
    EXPECT_FALSE(live.folder());
    EXPECT_EQ(records.count(), 0);
    EXPECT_EQ(folders.count(), 0);
}

TEST_F(CallNotesLiveTest, UpdatesOfTheShownCallAreGatheredForOnePauseThatLaterUpdatesNeverStretch) {
    live.follow(recordWith({}), kCall);
    ASSERT_EQ(records.count(), 1);
    const auto first = recordWith({line(MeetingSpeaker::them, 1, "one")});
    const auto second = recordWith({line(MeetingSpeaker::them, 1, "one two")});
    const auto third = recordWith({line(MeetingSpeaker::them, 1, "one two three")});
    live.follow(first, kCall);
    EXPECT_TRUE(live.isGathering());
    // The pause of 0.4 s runs from the first update. The steps add up to 0.39 s when nothing may
    // have come yet and to 0.41 s when the hand-over must have happened. Were the pause restarted
    // by the third update at 0.2 s, it would last until 0.6 s, and steady speech could hold the
    // view back without end.
    clock.advance(0.1);
    live.follow(second, kCall);
    clock.advance(0.1);
    live.follow(third, kCall);
    clock.advance(0.19);
    EXPECT_EQ(records.count(), 1) << "nothing handed on before the pause ends";
    EXPECT_EQ(shown(live), recordWith({}));
    clock.advance(0.02);
    EXPECT_EQ(records.count(), 2) << "one hand-over, 0.4 s after the first update";
    // The waiting record is replaced by each newer one, so only the third reaches the views; the
    // first two are not shown at all.
    EXPECT_EQ(shown(live), third);
    EXPECT_FALSE(live.isGathering());
    clock.advance(1);
    EXPECT_EQ(records.count(), 2);
}

// Which follows of the shown call wait for the pause and which are handed on at once, and what
// each clears.
struct FollowCase {
    const char* name;
    std::filesystem::path folder;
    std::optional<double> endedAfter;
    std::optional<double> droppedAfter;
    bool gathers;
    bool keepsOutcome;
    bool keepsHearing;
};

class CallNotesLiveFollowTest : public CallNotesLiveTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(CallNotesLiveFollowTest, GathersOnlyWhenFolderEndAndDropAllMatch) {
    const FollowCase& c = GetParam();
    // A running call with an outcome set (as after a failure) and words being heard.
    live.follow(recordWith({line(MeetingSpeaker::me, 1, "hello")}), kCall);
    live.failed("stopped");
    live.hear("still talking", MeetingSpeaker::them);
    live.hold({line(MeetingSpeaker::them, 4, "a held line")}, MeetingSpeaker::them);
    live.follow(recordWith({line(MeetingSpeaker::me, 1, "hello there")}), kCall);  // waits in a pause
    ASSERT_TRUE(live.isGathering());
    // Counted after the set-up, which raises the signal several times itself, so the check below
    // sees just the follow under test.
    const int before = int(records.count());

    const auto next = recordWith({line(MeetingSpeaker::me, 1, "hello there you")}, c.endedAfter, c.droppedAfter);
    live.follow(next, c.folder);
    EXPECT_EQ(live.isGathering(), c.gathers);
    EXPECT_EQ(records.count() > before, !c.gathers);
    EXPECT_EQ(live.outcome().has_value(), c.keepsOutcome);
    EXPECT_EQ(live.hearing().contains(MeetingSpeaker::them), c.keepsHearing);
    EXPECT_EQ(live.folder(), c.folder);
    if (!c.gathers) {
        // The earlier pending record is dropped; what is shown is the new one with what is still held.
        const std::vector<MeetingSegment> held =
            c.keepsHearing ? std::vector{line(MeetingSpeaker::them, 4, "a held line")} : std::vector<MeetingSegment>{};
        // Held lines share the fate of heard words: they are merged into the new record when the
        // hearing is kept and are gone when it is cleared.
        EXPECT_EQ(shown(live), CallLive::withHeld(held, next));
        // Moves well past the pause, so a timer left running would now put the older "hello there"
        // record back over the new one.
        clock.advance(1);
        EXPECT_EQ(shown(live), CallLive::withHeld(held, next));
    }
}

// End and drop clear opposite things. An ended call keeps its outcome but loses its heard words, a
// dropped one loses its outcome but keeps the words, and another folder clears both whether or not
// that call has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallNotesLiveFollowTest,
    ::testing::Values(FollowCase{"same call, still running", kCall, std::nullopt, std::nullopt, true, true, true},
                      FollowCase{"same call, now ended", kCall, 600.0, std::nullopt, false, true, false},
                      FollowCase{"same call, now dropped", kCall, std::nullopt, 5.0, false, false, true},
                      FollowCase{"another call, running", kOther, std::nullopt, std::nullopt, false, false, false},
                      FollowCase{"another call, ended", kOther, 600.0, std::nullopt, false, false, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so every other
        // character is replaced: "same call, now ended" becomes "same_call__now_ended". Names have
        // to stay unique after that.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(CallNotesLiveTest, AnEndedCallRunningAgainClearsTheOutcome) {
    live.follow(recordWith({}, 600.0), kCall);
    live.settle(kCall, savedNotes(2), std::string("Weekly"));
    ASSERT_TRUE(live.outcome());
    // The reverse of ending: going from ended to running means notes are being taken again, so the
    // outcome saved for the earlier stretch no longer applies.
    live.follow(recordWith({}), kCall);
    EXPECT_FALSE(live.outcome());
}

TEST_F(CallNotesLiveTest, NotesStoppedByHandAreToldUntilTheyRunAgainOrAnotherCallIsFollowed) {
    live.notesStoppedByHand();
    EXPECT_FALSE(live.notesStopped()) << "nothing followed, nothing stopped";
    live.follow(recordWith({}), kCall);
    const int before = records.count();
    live.notesStoppedByHand();
    EXPECT_TRUE(live.notesStopped());
    // The record itself is unchanged, yet its signal is raised, because views learn of the stopped
    // flag through it.
    EXPECT_EQ(records.count(), before + 1) << "the views draw the footer again";
    live.follow(recordWith({}, 120.0), kCall);
    EXPECT_TRUE(live.notesStopped()) << "the stop ends the record";
    live.follow(recordWith({}), kCall);
    EXPECT_FALSE(live.notesStopped()) << "notes of the same call taken again";
    live.notesStoppedByHand();
    live.follow(recordWith({}), kOther);
    EXPECT_FALSE(live.notesStopped()) << "another call";
}

TEST_F(CallNotesLiveTest, TheEndOfHeardWordsHandsOnTheWaitingRecordInTheSameTurn) {
    live.follow(recordWith({}), kCall);
    live.hear("we should", MeetingSpeaker::them);
    const auto finalLine = recordWith({line(MeetingSpeaker::them, 2, "we should ship it")});
    live.follow(finalLine, kCall);
    ASSERT_TRUE(live.isGathering());
    // Three states: -1 if the signal never came, 0 if it came before the record was handed on, 1
    // if the record was already there. The slot runs inside hear(), so it sees the model at the
    // moment of the signal. In the wrong order the words would vanish for an instant before their
    // final line appeared.
    int recordAtHearing = -1;
    QObject::connect(&live, &CallNotesLive::hearingChanged, &live,
                     [&] { recordAtHearing = shown(live) == finalLine ? 1 : 0; });
    live.hear("", MeetingSpeaker::them);
    EXPECT_EQ(recordAtHearing, 1) << "the record is shown before the words go";
    EXPECT_FALSE(live.hearing().contains(MeetingSpeaker::them));
    EXPECT_FALSE(live.isGathering());
}

TEST_F(CallNotesLiveTest, EmptyWordsFromASideNotHeardChangeNothingAndTheRecordKeepsWaiting) {
    live.follow(recordWith({}), kCall);
    live.follow(recordWith({line(MeetingSpeaker::them, 2, "soon")}), kCall);
    const int heard = int(hearings.count());
    // Nothing was heard from this side, so there are no words to end. Unlike the end of real
    // words, this neither raises the signal nor cuts the pause short.
    live.hear("", MeetingSpeaker::them);
    EXPECT_EQ(hearings.count(), heard);
    EXPECT_TRUE(live.isGathering());
    EXPECT_EQ(shown(live), recordWith({}));
}

TEST_F(CallNotesLiveTest, HeardWordsKeepTheirStartAndEveryWriteIsAnnounced) {
    live.follow(recordWith({}), kCall);
    live.hear("so", MeetingSpeaker::me);
    const Date since = live.hearing().at(MeetingSpeaker::me).since;
    EXPECT_EQ(since, clock.now());
    clock.advance(1.5);
    live.hear("so what", MeetingSpeaker::me);
    live.hear("so what", MeetingSpeaker::me);
    EXPECT_EQ(live.hearing().at(MeetingSpeaker::me).since, since);
    EXPECT_EQ(live.hearing().at(MeetingSpeaker::me).text, "so what");
    // Three calls give three signals, the repeated text included, while the start stays that of
    // the first word.
    EXPECT_EQ(hearings.count(), 3);
}

TEST_F(CallNotesLiveTest, HeldLinesMergeIntoEveryHandOverInSideOrder) {
    const auto base = recordWith({line(MeetingSpeaker::me, 1, "first"), line(MeetingSpeaker::them, 30, "last")});
    live.follow(base, kCall);
    const std::vector mine{line(MeetingSpeaker::me, 10, "mine")};
    const std::vector theirs{line(MeetingSpeaker::them, 5, "theirs"), line(MeetingSpeaker::them, 12, "  ")};
    // The other side is held first on purpose: the expected list still has my lines in front, so
    // merging goes by side and not by the order of the calls.
    live.hold(theirs, MeetingSpeaker::them);
    live.hold(mine, MeetingSpeaker::me);
    std::vector<MeetingSegment> both = mine;
    both.insert(both.end(), theirs.begin(), theirs.end());
    EXPECT_EQ(shown(live), CallLive::withHeld(both, base));

    const int before = int(records.count());
    live.hold(mine, MeetingSpeaker::me);
    EXPECT_EQ(records.count(), before) << "the same lines again change nothing";

    // A retitle and a rename start from the record without the held lines, then merge them again.
    live.retitle(kCall, std::string("Planning"));
    // Built from the base without held lines. If the retitle worked on the merged record, those
    // lines would be merged in a second time.
    auto titled = base;
    titled.topic = "Planning";
    EXPECT_EQ(shown(live), CallLive::withHeld(both, titled));

    // An empty list lets go of that side's lines alone; the other side's stay merged.
    live.hold({}, MeetingSpeaker::me);
    EXPECT_EQ(shown(live), CallLive::withHeld(theirs, titled));
}

TEST_F(CallNotesLiveTest, HoldingDuringAPauseHandsOnTheWaitingRecord) {
    live.follow(recordWith({}), kCall);
    const auto waiting = recordWith({line(MeetingSpeaker::them, 1, "waiting")});
    live.follow(waiting, kCall);
    live.hold({line(MeetingSpeaker::me, 3, "held")}, MeetingSpeaker::me);
    EXPECT_FALSE(live.isGathering());
    // The held line has to land on the waiting record. Merged into the one shown before, it would
    // leave the "waiting" line out until the pause ended.
    EXPECT_EQ(shown(live), CallLive::withHeld({line(MeetingSpeaker::me, 3, "held")}, waiting));
}

TEST_F(CallNotesLiveTest, SettleRetitleAndRenameActOnlyOnTheShownCall) {
    live.follow(recordWith({line(MeetingSpeaker::them, 1, "hi")}, 600.0), kCall);
    // The folder decides: an outcome and title for another call are both dropped, so work that
    // finishes late cannot mark the call now on screen.
    live.settle(kOther, savedNotes(1), std::string("Elsewhere"));
    EXPECT_FALSE(live.outcome());
    EXPECT_FALSE(live.record()->topic);
    live.retitle(kOther, std::string("Elsewhere"));
    live.rename({MeetingVoiceName{1, "Ana", false}}, kOther);
    EXPECT_FALSE(live.record()->topic);
    EXPECT_TRUE(live.record()->names.empty());

    live.settle(kCall, savedNotes(2), std::nullopt);
    EXPECT_EQ(live.outcome(), savedNotes(2));
    EXPECT_FALSE(live.record()->topic) << "no title leaves the title";
    const int before = int(records.count());
    live.retitle(kCall, std::nullopt);
    EXPECT_EQ(records.count(), before);
    live.settle(kCall, savedNotes(2), std::string("Roadmap"));
    EXPECT_EQ(live.record()->topic, "Roadmap");
    live.retitle(kCall, std::string("Roadmap"));
    // Of the last three calls, just the settle with "Roadmap" changes the record: no title and a
    // repeated title both leave the count alone.
    EXPECT_EQ(records.count(), before + 1) << "the same title again is no change";
    // The second settle brought the same outcome as the first, so it was not announced again
    // although its title was taken.
    EXPECT_EQ(outcomes.count(), 1);

    live.rename({MeetingVoiceName{1, "Ana", false}}, kCall);
    ASSERT_EQ(live.record()->names.size(), 1u);
    EXPECT_EQ(live.record()->names[0].name, "Ana");
}

TEST_F(CallNotesLiveTest, AFailureNeverReplacesAnOutcomeAndNeedsARecord) {
    live.failed("too early");
    EXPECT_FALSE(live.outcome());
    live.follow(recordWith({}, 600.0), kCall);
    live.settle(kCall, savedNotes(0), std::nullopt);
    // The saved result stands: a failure that arrives after it must not hide notes that were
    // already written.
    live.failed("late failure");
    EXPECT_EQ(live.outcome(), savedNotes(0));
}

TEST_F(CallNotesLiveTest, APreviewShowsItsValuesAndGivesARecordAFolder) {
    const auto record = recordWith({line(MeetingSpeaker::them, 1, "hi")});
    // No folder is given, so the preview fills one in for its record; with neither record nor
    // folder it stays empty. Hearings are kept one per side, so of the two given for the same side
    // the later one wins.
    CallNotesLive preview(record, std::nullopt, savedNotes(3),
                          {CallLive::Hearing{MeetingSpeaker::me, "first", Date{kStart}},
                           CallLive::Hearing{MeetingSpeaker::me, "second", Date{kStart + 1}}});
    EXPECT_EQ(shown(preview), record);
    EXPECT_EQ(preview.folder(), std::filesystem::path("/var/empty/live"));
    EXPECT_EQ(preview.outcome(), savedNotes(3));
    ASSERT_EQ(preview.hearing().size(), 1u);
    EXPECT_EQ(preview.hearing().at(MeetingSpeaker::me).text, "second");
    CallNotesLive empty(std::nullopt, std::nullopt, std::nullopt, {});
    EXPECT_FALSE(empty.folder());
    // A preview's record is the base of later changes.
    preview.retitle("/var/empty/live", std::string("Shown"));
    EXPECT_EQ(preview.record()->topic, "Shown");
}

}  // namespace
}  // namespace corvane
