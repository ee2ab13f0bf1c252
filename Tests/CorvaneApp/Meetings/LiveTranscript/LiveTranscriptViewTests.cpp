/*
 * Drives the live transcript panel through its states, first as a whole view and then as the list
 * inside it. The view tests feed a shared CallNotesLive with hand-built records and heard words,
 * then check what the view shows; time moves by a hand clock, so delays are stepped rather than
 * slept through. The list tests skip the model: they hand an input to the static plan, or to a
 * list widget, and compare entries, headings and rows. The last two tests save pictures of the
 * states and check how the action callbacks behave once their owner is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <functional>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/FollowsNewest.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHeader.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHearingRow.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLines.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptOutcome.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptRow.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Base moment for the times below. Segment starts, hearing times and call ends are written as
// seconds after it, so 30 on the clock means 30 seconds into the call.
constexpr double kViewStart = 1'800'000'000;
const std::filesystem::path kViewCall = "/tmp/Meetings/2027-01-15 10.00 Call in Zoom";

// Without endedAfter the record has no endedAt and stands for a call still running. With 600.0 it
// ended ten minutes after its start.
MeetingRecord callOf(std::vector<MeetingSegment> segments, std::optional<double> endedAfter = std::nullopt) {
    MeetingRecord record;
    record.appId = "us.zoom.Zoom";
    record.appName = "Zoom";
    record.startedAt = Date{kViewStart};
    record.segments = std::move(segments);
    if (endedAfter) record.endedAt = Date{kViewStart + *endedAfter};
    return record;
}

// Each line lasts three seconds, which decides the gaps the tests rely on: one starting at 1 ends
// at 4. Leaving out person gives a line without a voice number.
MeetingSegment said(MeetingSpeaker side, double start, std::string text, std::optional<int64_t> person = {}) {
    return MeetingSegment(side, start, start + 3, std::move(text), person);
}

class LiveTranscriptViewTest : public ::testing::Test {
protected:
    // Widgets can't be created before a QApplication exists, so this has to run ahead of make.
    void SetUp() override { test::ensureApplication(); }

    // The callbacks read and write the fixture's members when they are called, not when the view
    // is made. A test can therefore change paused or refused afterwards, and the view must not
    // outlive the fixture. The view shares its clock with live, so one advance moves both.
    std::unique_ptr<LiveTranscriptView> make(bool waiting = false) {
        LiveTranscriptActions actions;
        actions.isPaused = [this] { return paused; };
        actions.canName = [this](int64_t voice) { return voice != refused; };
        actions.name = [this](const std::vector<MeetingVoiceName>& names) { saved.push_back(names); };
        actions.pause = [this] { ++pauses; };
        actions.stop = [this] { ++stops; };
        auto view = std::make_unique<LiveTranscriptView>(live, actions, std::nullopt, std::nullopt, waiting, clock);
        view->resize(360, 640);
        return view;
    }

    // Must stay declared before live, which is constructed from it. Words passed to live.hear are
    // stamped from this clock, 30 seconds into the call unless a test advances it.
    test::HandClock clock{Date{kViewStart + 30}};
    CallNotesLive live{clock};
    bool paused = false;
    // The one voice canName turns down. No test uses a voice numbered -1, so at the start nothing
    // is refused.
    int64_t refused = -1;
    int pauses = 0, stops = 0;
    // One element per call of the name action, each holding the whole list passed in that call.
    std::vector<std::vector<MeetingVoiceName>> saved;
};

TEST_F(LiveTranscriptViewTest, WithoutARecordOnlyThePlaceholderShows) {
    auto view = make();
    view->show();
    EXPECT_FALSE(view->getting()->isHidden());
    // A widget counts as hidden only when it was hidden itself, while visibility also depends on
    // its parents. Either way of keeping the header off the screen passes.
    EXPECT_TRUE(view->header()->isHidden() || !view->header()->isVisible());
    EXPECT_EQ(view->getting()->text(), QStringLiteral("Getting the transcript…"));
    EXPECT_FALSE(view->stage());
}

// The stage the root view works out, and which of foot and card it shows.
struct StageCase {
    // Becomes the suffix of the generated test's name, so it may hold only letters, digits and
    // underscores and must differ between cases.
    const char* name;
    bool paused;
    std::optional<double> endedAfter;
    // When set, the call is settled with it after the words are heard. Left empty with an end
    // time, the call stays in the writing stage.
    std::optional<CallLive::Outcome> outcome;
    bool footShows;
    // Read only when footShows is true; the cases that show the card leave it false.
    bool footPaused;
};

// Joins the parameter interface to the existing fixture. TestWithParam would bring in a second
// testing::Test base beside the one the fixture already has.
class LiveTranscriptStageTest : public LiveTranscriptViewTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(LiveTranscriptStageTest, ShowsTheFootWhileLiveAndTheCardAfterwards) {
    const StageCase& c = GetParam();
    paused = c.paused;
    // Made before live follows a record, so the view has to leave its placeholder in response to
    // the change and not merely start out right.
    auto view = make();
    view->show();
    live.follow(callOf({said(MeetingSpeaker::me, 1, "Hi")}, c.endedAfter), kViewCall);
    live.hear("hello there", MeetingSpeaker::them);
    if (c.outcome) live.settle(kViewCall, *c.outcome, std::nullopt);
    ASSERT_TRUE(view->stage());
    EXPECT_EQ(view->stage()->isLive(), c.footShows);
    EXPECT_EQ(!view->foot()->isHidden(), c.footShows);
    // The card is shown and hidden through the widget around it, so the parent is what gets
    // checked.
    EXPECT_EQ(!view->outcome()->parentWidget()->isHidden(), !c.footShows);
    if (c.footShows) {
        EXPECT_EQ(view->foot()->paused(), c.footPaused);
        // Paused, the words heard are not drawn.
        EXPECT_EQ(view->lines()->shown().others.size() + (view->lines()->shown().carriedOn ? 1 : 0),
                  c.footPaused ? 0u : 1u);
    } else {
        EXPECT_TRUE(view->lines()->hearingRows().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveTranscriptStageTest,
                         ::testing::Values(StageCase{"listening", false, std::nullopt, std::nullopt, true, false},
                                           StageCase{"paused", true, std::nullopt, std::nullopt, true, true},
                                           StageCase{"writing", false, 600.0, std::nullopt, false, false},
                                           StageCase{"ready", false, 600.0,
                                                     CallLive::Outcome{
                                                         CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, 2}},
                                                     false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveTranscriptViewTest, TheStripShowsOnlyForAVoiceOfTheRecordThatMayBeNamed) {
    auto view = make();
    view->show();
    live.follow(callOf({said(MeetingSpeaker::them, 1, "I am Ana", 1), said(MeetingSpeaker::them, 40, "Bo here", 2)}),
                kViewCall);
    // Voice 7 speaks in no line of the record, so the request opens nothing and the header's close
    // button keeps the Escape key.
    view->setNaming(7);
    EXPECT_FALSE(view->shownVoice());
    EXPECT_FALSE(view->namingStrip());
    EXPECT_TRUE(view->header()->closeButton()->escapes());
    // Voice 2 does speak in the record, which leaves canName as the only reason for the strip to
    // stay away.
    refused = 2;
    view->setNaming(2);
    EXPECT_FALSE(view->namingStrip()) << "canName refuses voice 2";
    view->setNaming(1);
    ASSERT_TRUE(view->namingStrip());
    EXPECT_EQ(view->shownVoice(), 1);
    EXPECT_FALSE(view->header()->closeButton()->escapes()) << "Escape belongs to the strip";

    // The blanks around the name are trimmed on saving: the action receives "Ana" for voice 1
    // alone, and a successful save also ends the naming.
    QTest::keyClicks(view->namingStrip()->field(), QStringLiteral("  Ana  "));
    view->namingStrip()->form()->saveDraft();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].size(), 1u);
    EXPECT_EQ(saved[0][0], (MeetingVoiceName{1, "Ana", false}));
    EXPECT_FALSE(view->naming());
    EXPECT_FALSE(view->namingStrip());
}

TEST_F(LiveTranscriptViewTest, ANewCallClosesTheStrip) {
    auto view = make();
    view->show();
    live.follow(callOf({said(MeetingSpeaker::them, 1, "Hi", 1)}), kViewCall);
    view->setNaming(1);
    ASSERT_TRUE(view->namingStrip());
    // Only the folder differs. The new record has a voice 1 as well, so the strip closes because
    // the call changed and not because the voice went missing.
    live.follow(callOf({said(MeetingSpeaker::them, 1, "Hi", 1)}), "/tmp/Meetings/another");
    EXPECT_FALSE(view->naming());
    EXPECT_FALSE(view->namingStrip());
}

TEST_F(LiveTranscriptViewTest, TheFirstFillListsTheNewestTwelveEntriesFor026Seconds) {
    std::vector<MeetingSegment> lines;
    // Speakers alternate and starts lie 20 seconds apart, so no two lines join and 20 lines give
    // 20 entries.
    for (int i = 0; i < 20; ++i)
        lines.push_back(said(i % 2 ? MeetingSpeaker::them : MeetingSpeaker::me, i * 20.0, "line " + std::to_string(i)));
    // Followed before the view exists, so the view opens on a record that is already filled, the
    // situation the short first list is for.
    live.follow(callOf(lines), kViewCall);
    auto view = make(true);
    view->show();
    EXPECT_EQ(view->tail(), 12);
    EXPECT_TRUE(view->lines()->isLimited());
    EXPECT_EQ(view->lines()->rows().size(), 12u);
    QScrollArea* limited = view->lines()->scrollArea();
    // The two steps straddle the limit: at 0.25 seconds the twelve entries still stand, at 0.27
    // all twenty are listed.
    clock.advance(0.25);
    EXPECT_TRUE(view->waiting());
    clock.advance(0.02);
    EXPECT_FALSE(view->waiting());
    EXPECT_FALSE(view->tail());
    EXPECT_FALSE(view->lines()->isLimited());
    EXPECT_EQ(view->lines()->rows().size(), 20u);
    EXPECT_NE(view->lines()->scrollArea(), limited) << "the full list has a scroll area of its own";
}

TEST_F(LiveTranscriptViewTest, TheFootCallsItsActionsAndTheCardKnowsWhetherWordsWereSaid) {
    auto view = make();
    view->show();
    live.follow(callOf({}), kViewCall);
    // The pause action only counts and leaves paused false, so the button calls pause here rather
    // than resume.
    view->foot()->pauseOrResume()->click();
    view->foot()->stopButton()->click();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(stops, 1);
    // Same folder, now with an end: the same call finishes without a single line. That empty
    // record is why the failure card is left with one button.
    live.follow(callOf({}, 600.0), kViewCall);
    live.failed("Couldn't save the notes.");
    EXPECT_EQ(view->outcome()->shown().buttons.size(), 1u) << "without words only Close";
}

TEST_F(LiveTranscriptViewTest, TheListFollowsNewLinesAndCountsThemOnceScrolledAway) {
    std::vector<MeetingSegment> lines;
    // Thirty lines are enough to overflow the 640 pixel high view; without a scroll range the rest
    // of the test would prove nothing.
    for (int i = 0; i < 30; ++i)
        lines.push_back(said(i % 2 ? MeetingSpeaker::them : MeetingSpeaker::me, i * 20.0, "line " + std::to_string(i)));
    live.follow(callOf(lines), kViewCall);
    auto view = make();
    view->show();
    // Lets the pending layout work run, since the scroll bar has no dependable maximum before it.
    QApplication::processEvents();
    FollowsNewest* follower = view->lines()->follower();
    ASSERT_TRUE(follower);
    QScrollBar* bar = view->lines()->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    lines.push_back(said(MeetingSpeaker::them, 620, "a newer line"));
    live.follow(callOf(lines), kViewCall);
    // New lines reach the view only after this pause on the hand clock. The scrolling that follows
    // is awaited in real time, until the follower is idle and the bar stands at the end.
    clock.advance(0.5);  // the model's calm pause
    EXPECT_TRUE(test::waitUntil(
        [&] { return follower->phase() == FollowsNewest::Phase::idle && bar->value() == bar->maximum(); }));
    EXPECT_EQ(follower->said(), 31);

    // Away from the end: lines said since are counted, words being heard are not.
    bar->setValue(0);
    // Plays a person's scroll: interacting, then idle with the bar at the top. After that the
    // follower no longer counts as following the end.
    follower->setPhase(FollowsNewest::Phase::interacting);
    follower->setPhase(FollowsNewest::Phase::idle);
    ASSERT_FALSE(follower->following());
    live.hear("still talking", MeetingSpeaker::me);
    EXPECT_EQ(follower->said() - follower->seen(), 0);
    // The counts were level at 31, so this line makes 32 said against 31 seen, a difference of
    // one. The bar must stay at 0, as a reader who scrolled away is not pulled back.
    lines.push_back(said(MeetingSpeaker::me, 660, "and one more"));
    live.follow(callOf(lines), kViewCall);
    clock.advance(0.5);
    EXPECT_EQ(follower->said() - follower->seen(), 1);
    EXPECT_EQ(bar->value(), 0);
}

// Outside text shows as its characters.
TEST_F(LiveTranscriptViewTest, MarkupInLinesAndTitlesShowsAsText) {
    auto view = make();
    view->show();
    // The line ends at 28 seconds and the heard words come at 30 from the same side, with no voice
    // number. They are therefore carried on in its row, which is why one row holds both texts.
    auto record = callOf({said(MeetingSpeaker::them, 25, "<b>bold</b> & <img src=file:///etc/passwd>")});
    record.topic = "<i>Roadmap</i>";
    live.follow(record, kViewCall);
    live.hear("<u>more</u>", MeetingSpeaker::them);
    ASSERT_EQ(view->lines()->rows().size(), 1u);
    const QString text = view->lines()->rows()[0]->spokenText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<b>bold</b> & <img src=file:///etc/passwd>"))) << toStd(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral("<u>more</u>"))) << "the carried-on words follow, escaped too";
    EXPECT_EQ(view->header()->titleText(), QStringLiteral("<i>Roadmap</i>"));
}

// The list's plan: entries, the carried-on words, headings, empty texts and the ended divider.
class LiveTranscriptLinesTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    // Takes the record by value and moves it into a shared constant copy, so a test can go on
    // changing its own record without touching an input it already built.
    static LiveTranscriptLines::Input input(MeetingRecord record, CallLive::Stage stage,
                                            std::vector<CallLive::Hearing> hearing = {}) {
        LiveTranscriptLines::Input in;
        in.record = std::make_shared<const MeetingRecord>(std::move(record));
        in.stage = std::move(stage);
        in.hearing = std::move(hearing);
        return in;
    }
    static CallLive::Stage listening() { return {CallLive::Stage::Listening{}}; }
};

TEST_F(LiveTranscriptLinesTest, EmptyTextsShowOnlyWhileLiveAndNothingIsThere) {
    struct Case {
        CallLive::Stage stage;
        std::optional<std::string> text;
    };
    // None of these has a line or a heard word. The live stages explain the empty list, while
    // writing and failed leave it without a text.
    const std::vector<Case> cases = {
        {listening(), "Words appear here as they are said."},
        {{CallLive::Stage::Paused{}}, "Nothing is written down while paused."},
        {{CallLive::Stage::Writing{}}, std::nullopt},
        {{CallLive::Stage::Failed{"x"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiveTranscriptLines::plan(input(callOf({}), c.stage)).emptyText, c.text);
    }
    // Either one is enough to remove the text: a heard word without any line, or a line without
    // any heard word.
    const auto heard = CallLive::Hearing{MeetingSpeaker::them, "hi", Date{kViewStart + 5}};
    EXPECT_FALSE(LiveTranscriptLines::plan(input(callOf({}), listening(), {heard})).emptyText);
    EXPECT_FALSE(LiveTranscriptLines::plan(input(callOf({said(MeetingSpeaker::me, 1, "x")}), listening())).emptyText);
}

TEST_F(LiveTranscriptLinesTest, WordsContinuingTheLastLineAreCarriedOnOthersGetRows) {
    // Measured from the line's end at 4 seconds, words at 11 come after 7 and are carried on,
    // while words at 13 come after 9 and get a row.
    const auto record = callOf({said(MeetingSpeaker::them, 1, "so the plan")});  // ends at 4 s
    struct Case {
        const char* name;
        MeetingRecord record;
        CallLive::Hearing heard;
        bool carried;
    };
    // Same side and only one second after the line, so the voice number alone prevents carrying
    // on: heard words have a side but no voice.
    auto numbered = callOf({said(MeetingSpeaker::them, 1, "so the plan", 2)});
    const std::vector<Case> cases = {
        {"same side within 8 s", record, {MeetingSpeaker::them, "is", Date{kViewStart + 11}}, true},
        {"same side too late", record, {MeetingSpeaker::them, "is", Date{kViewStart + 13}}, false},
        {"other side", record, {MeetingSpeaker::me, "ok", Date{kViewStart + 5}}, false},
        {"line with a voice", numbered, {MeetingSpeaker::them, "is", Date{kViewStart + 5}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = LiveTranscriptLines::plan(input(c.record, listening(), {c.heard}));
        EXPECT_EQ(plan.carriedOn.has_value(), c.carried);
        EXPECT_EQ(plan.others.size(), c.carried ? 0u : 1u);
    }
}

TEST_F(LiveTranscriptLinesTest, TwoSidesHeardGiveTwoRowsInOrderAndTheEndedDividerComesLast) {
    const auto record = callOf({said(MeetingSpeaker::me, 1, "first")}, 200.0);
    // Both come long after the line ended at 4 seconds, so neither is carried on and each side
    // gets a row of its own.
    const std::vector<CallLive::Hearing> heard = {{MeetingSpeaker::me, "mine", Date{kViewStart + 100}},
                                                  {MeetingSpeaker::them, "theirs", Date{kViewStart + 101}}};
    LiveTranscriptLines lines;
    lines.setLines(input(record, listening(), heard));
    ASSERT_EQ(lines.hearingRows().size(), 2u);
    EXPECT_EQ(lines.hearingRows()[0]->hearing().speaker, MeetingSpeaker::me);
    EXPECT_EQ(lines.hearingRows()[1]->hearing().speaker, MeetingSpeaker::them);
    ASSERT_TRUE(lines.endedDivider());
    EXPECT_FALSE(lines.endedDivider()->symbol());
    // The call lasted 200 seconds, three full minutes and 20 seconds, and the divider gives whole
    // minutes.
    EXPECT_EQ(lines.endedDivider()->text(), "Call ended · 3 min");
    auto* layout = lines.scrollArea()->widget()->layout();
    int last = -1;
    // Layout items without a widget, such as spacers, are passed over, so the divider needs to be
    // the last widget and not the last item.
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget()) last = i;
    EXPECT_EQ(layout->itemAt(last)->widget(), lines.endedDivider());
}

TEST_F(LiveTranscriptLinesTest, AShortenedListHeadsItsFirstSpeech) {
    std::vector<MeetingSegment> segments;
    for (int i = 0; i < 6; ++i) segments.push_back(said(MeetingSpeaker::them, i * 12.0, "part " + std::to_string(i)));
    // Nine seconds of silence keep the lines turns of their own, all under one heading.
    auto in = input(callOf(segments), listening());
    const auto fullPlan = LiveTranscriptLines::plan(in);
    ASSERT_EQ(fullPlan.entries.size(), 6u);
    EXPECT_FALSE(fullPlan.headings.entries[3]);
    // Keeps the newest three of six entries, so entry 3 of the full list becomes entry 0. It has
    // no heading in the full plan because the speaker goes on, but needs one here, where nothing
    // above it names the speaker. The count of lines said covers the shortened list too: 3, not 6.
    in.tail = 3;
    const auto tailPlan = LiveTranscriptLines::plan(in);
    ASSERT_EQ(tailPlan.entries.size(), 3u);
    EXPECT_EQ(tailPlan.entries[0], fullPlan.entries[3]);
    EXPECT_TRUE(tailPlan.headings.entries[0]);
    EXPECT_EQ(tailPlan.said, 3);
}

TEST_F(LiveTranscriptLinesTest, RowsAreKeptByPositionAndChangedInPlace) {
    LiveTranscriptLines lines;
    auto record = callOf({said(MeetingSpeaker::me, 1, "one"), said(MeetingSpeaker::them, 20, "two")});
    lines.setLines(input(record, listening()));
    // A copy of the row pointers. Comparing them later shows that the same widgets are still in
    // use, even for the line whose text changed.
    const auto before = lines.rows();
    ASSERT_EQ(before.size(), 2u);
    record.segments.push_back(said(MeetingSpeaker::me, 40, "three"));
    record.segments[1].text = "two, changed";
    lines.setLines(input(record, listening()));
    const auto after = lines.rows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[1]->spokenText(), QStringLiteral("two, changed"));
}

TEST_F(LiveTranscriptLinesTest, ANumberedVoiceIsANameButtonOnlyWhileItMayBeNamed) {
    int64_t asked = -1;
    bool allowed = true;
    auto in =
        input(callOf({said(MeetingSpeaker::them, 1, "hello", 2), said(MeetingSpeaker::me, 30, "hi")}), listening());
    // Captured by reference, so changing allowed below alters the answer without building a new
    // input.
    in.canName = [&](int64_t) { return allowed; };
    in.name = [&](int64_t voice) { asked = voice; };
    LiveTranscriptLines lines;
    lines.setLines(in);
    ASSERT_EQ(lines.rows().size(), 2u);
    ASSERT_TRUE(lines.rows()[0]->nameButton());
    EXPECT_EQ(lines.rows()[0]->labelText(), QStringLiteral("Person 2"));
    EXPECT_FALSE(lines.rows()[1]->nameButton()) << "the person's own lines carry no voice";
    lines.rows()[0]->nameButton()->click();
    EXPECT_EQ(asked, 2);
    allowed = false;
    // The same input again: permission is asked anew on each pass, so the button goes although no
    // line changed. The label "Person 2" remains as plain text.
    lines.setLines(in);
    EXPECT_FALSE(lines.rows()[0]->nameButton());
    EXPECT_EQ(lines.rows()[0]->labelText(), QStringLiteral("Person 2"));
}

// The panel's states drawn at scale 2, as pictures to look at.
TEST_F(LiveTranscriptViewTest, DrawsItsStatesAtTwiceTheScale) {
    const std::string folder = CORVANE_LIVE_PICTURES;
    std::filesystem::create_directories(folder);
    auto record = callOf({said(MeetingSpeaker::them, 2, "Thanks for joining. Shall we go over the launch plan?", 1),
                          said(MeetingSpeaker::me, 9, "Yes. I have the numbers from last week."),
                          said(MeetingSpeaker::them, 16, "Great, send them over after the call.", 1)});
    record.jots = {MeetingJot{12, "Ask about the budget"}};
    record.event = MeetingEvent{"Launch sync", Date{kViewStart}, {"Ana"}};
    // setUp prepares the model before the view is made; onView, where given, acts on the view once
    // it is shown.
    struct Shot {
        const char* name;
        std::function<void()> setUp;
        std::function<void(LiveTranscriptView&)> onView = {};
    };
    // The order matters, because the shots share one live model and one paused flag. "getting"
    // needs a model that follows nothing yet, "writing" clears the flag set by "paused", and
    // "ready" settles the folder that "writing" began to follow.
    const std::vector<Shot> shots = {
        {"getting", [] {}},
        {"listening",
         [&] {
             live.follow(record, kViewCall);
             live.hear("and the dates", MeetingSpeaker::them);
             live.hear("sure", MeetingSpeaker::me);
         }},
        {"naming", [&] { live.follow(record, kViewCall); },
         [](LiveTranscriptView& view) {
             // The field can take keyboard focus only in an active window, so activation is
             // awaited first and the focus after it. A failed ASSERT leaves just this lambda; the
             // picture is still drawn.
             view.activateWindow();
             ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &view; }));
             // A one-to-one call's other side is one voice.
             view.setNaming(MeetingRecord::otherSide);
             ASSERT_TRUE(view.namingStrip());
             ASSERT_TRUE(test::waitUntil([&] { return view.namingStrip()->field()->hasFocus(); }));
         }},
        {"paused",
         [&] {
             auto pausedRecord = record;
             pausedRecord.pauses = {MeetingPause{22, std::nullopt}};
             live.follow(pausedRecord, "/tmp/Meetings/paused");
             paused = true;
         }},
        {"writing",
         [&] {
             paused = false;
             live.follow(callOf(record.segments, 1500.0), "/tmp/Meetings/writing");
         }},
        {"ready",
         [&] {
             live.settle("/tmp/Meetings/writing",
                         CallLive::Outcome{CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, 2}}, std::nullopt);
         }},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        shot.setUp();
        auto view = make();
        view->show();
        if (shot.onView) shot.onView(*view);
        // Twice the view's 360 by 640 gives 720 by 1280 pixels. With the device pixel ratio at 2,
        // the painter still works in the view's own coordinates and fills the whole image. The
        // saved pictures are not compared with anything; only their size and the saving are
        // checked.
        QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view->render(&image);
        EXPECT_EQ(image.size(), QSize(720, 1280));
        EXPECT_TRUE(image.save(QString::fromStdString(folder + "/live-" + shot.name + ".png")));
    }
}

TEST(LiveTranscriptActionsTest, DefaultsAnswerTrueAndIgnoreNamesAndAGoneOwnerSilencesEveryCallback) {
    test::ensureApplication();
    // With no callbacks set, the ask and call helpers still work: naming is allowed, the call
    // counts as not paused, and the other calls do nothing.
    LiveTranscriptActions bare;
    EXPECT_TRUE(bare.askCanName(3));
    EXPECT_FALSE(bare.askPaused());
    bare.callName({MeetingVoiceName{1, "Ana", false}});
    bare.callStop();

    int calls = 0;
    LiveTranscriptActions counting;
    // This answer and the one from canName are the opposite of the defaults, so a fall back to the
    // defaults after the owner is gone can be told from a call that still gets through.
    counting.isPaused = [] { return true; };
    counting.pause = [&] { ++calls; };
    counting.resume = [&] { ++calls; };
    counting.stop = [&] { ++calls; };
    counting.stopWriting = [&] { ++calls; };
    counting.open = [&](CallsPageTab) { ++calls; };
    counting.close = [&] { ++calls; };
    counting.canName = [](int64_t) { return false; };
    counting.name = [&](const std::vector<MeetingVoiceName>&) { ++calls; };
    auto owner = std::make_unique<QObject>();
    const auto held = LiveTranscriptActions::heldWeakly(owner.get(), counting);
    EXPECT_TRUE(held.isPaused());
    EXPECT_FALSE(held.canName(1));
    held.pause();
    held.open(CallsPageTab::notes);
    held.stopWriting();
    // One each for pause, open and stopWriting; the two questions don't count.
    EXPECT_EQ(calls, 3);
    // From here the held callbacks can still be called, but they answer with the defaults and no
    // longer reach the counting ones, so the count stays at 3.
    owner.reset();
    EXPECT_FALSE(held.isPaused());
    EXPECT_TRUE(held.canName(1));
    held.pause();
    held.resume();
    held.stop();
    held.stopWriting();
    held.open(CallsPageTab::transcript);
    held.close();
    held.name({});
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace corvane
