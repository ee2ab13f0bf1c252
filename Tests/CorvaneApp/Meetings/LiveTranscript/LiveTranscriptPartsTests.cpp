/*
 * Checks the parts of the live transcript panel one by one: symbols, rows, the outcome card, the
 * foot and the header, then the view and its window controller together. Most tests build a call
 * with partsCall(), hand it to a part and read back texts, colours, children or counted actions.
 * Parts are also changed in place through their setters, since leftovers of the former state are a
 * main concern. Where the view or controller is tested, CallNotesLive carries the call to them
 * through follow(). Two tests also save pictures to the folder CORVANE_LIVE_PICTURES.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/CallTranscriptMarked.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/FollowsNewest.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHeader.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHearingRow.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptOutcome.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptRow.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// The shared start of the calls, in seconds, so that a moment in a test is this plus an offset:
// kPartsStart + 90 is a minute and a half into the call.
constexpr double kPartsStart = 1'800'000'000;

// endedAfter counts seconds from the start, not an absolute time. Without it endedAt is left
// unset, and the header tests below treat such a call as still running.
MeetingRecord partsCall(std::vector<MeetingSegment> segments, std::optional<double> endedAfter = std::nullopt) {
    MeetingRecord record;
    record.appId = "us.zoom.Zoom";
    record.appName = "Zoom";
    record.startedAt = Date{kPartsStart};
    record.segments = std::move(segments);
    if (endedAfter) record.endedAt = Date{kPartsStart + *endedAfter};
    return record;
}

class LiveTranscriptPartsTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(LiveTranscriptPartsTest, EverySymbolOfThePanelIsInTheTable) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Symbols are asked for by string, so the compiler cannot catch a name that the table lacks;
    // only the result of drawSymbol() tells.
    for (const char* name :
         {"pause.fill", "globe", "pencil", "xmark", "arrow.up.right.square", "checkmark", "clock",
          "exclamationmark.triangle.fill", "play.fill", "stop.fill", "arrow.down", "bookmark.fill"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(drawSymbol(painter, name, QRectF(0, 0, 20, 20), Qt::white));
    }
}

// The seat of a heading's label gives its colour.
TEST_F(LiveTranscriptPartsTest, HeadingNamesTakeTheirSeatsColour) {
    struct Case {
        const char* name;
        MeetingSegment segment;
        std::vector<MeetingVoiceName> names;
        QString label;
        QColor colour;
        bool mascot;
    };
    // Voices are numbered from 1 and the colours from 0, so voice 3 takes other(2) and the named
    // voice 2 takes other(1). A name changes the label but not the colour.
    const std::vector<Case> cases = {
        {"the person",
         MeetingSegment(MeetingSpeaker::me, 1, 3, "hi"),
         {},
         QStringLiteral("You"),
         CallsLook::you(),
         false},
        {"a numbered voice",
         MeetingSegment(MeetingSpeaker::them, 1, 3, "hi", 3),
         {},
         QStringLiteral("Person 3"),
         CallsLook::other(2),
         false},
        {"the other side, matching nobody",
         MeetingSegment(MeetingSpeaker::them, 1, 3, "hi"),
         {},
         QStringLiteral("Them"),
         Theme::textSecondary(ColorScheme::dark),
         true},
        {"a named voice",
         MeetingSegment(MeetingSpeaker::them, 1, 3, "hi", 2),
         {MeetingVoiceName{2, "Ana", false}},
         QStringLiteral("Ana"),
         CallsLook::other(1),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = partsCall({c.segment});
        record.replaceNames(c.names);
        LiveTranscriptRow row;
        LiveTranscriptRow::Input input;
        input.entry = MeetingTimeline::Entry{MeetingTimeline::Entry::Speech{c.segment, false}};
        input.record = std::make_shared<const MeetingRecord>(record);
        // Matching nobody: the seat of a label that no person of the call has.
        if (c.label != QStringLiteral("Them")) input.people = CallPeople::people(record);
        input.canName = [](int64_t) { return false; };
        row.setRow(input);
        EXPECT_EQ(row.form(), LiveTranscriptRow::Form::heading);
        EXPECT_EQ(row.labelText(), c.label);
        // The heading's avatar is the person's: the mascot while the other side has no name.
        ASSERT_TRUE(row.avatar());
        // Counted besides asking avatar(), because a second avatar left among the children would
        // be drawn as well.
        EXPECT_EQ(row.findChildren<CallPersonAvatar*>().size(), 1u);
        EXPECT_EQ(row.avatar()->avatarSize(), 22);
        EXPECT_EQ(row.avatar()->size(), QSize(22, 22)) << "no ring";
        EXPECT_EQ(row.avatar()->showsMascot(), c.mascot);
        EXPECT_EQ(row.avatar()->seat(), CallPeople::seat(record.label(c.segment), input.people));
        const auto* label = row.findChild<QLabel*>();
        ASSERT_TRUE(label);
        // The row may hold several labels, so the name is looked up by its text. Without found, a
        // row that lacks the name would skip the colour check and pass.
        bool found = false;
        for (auto* each : row.findChildren<QLabel*>())
            if (each->text() == c.label) {
                found = true;
                EXPECT_EQ(each->palette().color(QPalette::WindowText), c.colour);
            }
        EXPECT_TRUE(found);
    }
}

// A row changed in place to another speaker draws that speaker's avatar, and only one.
TEST_F(LiveTranscriptPartsTest, ARowChangedToAnotherSpeakerShowsThatSpeakersAvatar) {
    const MeetingSegment ana(MeetingSpeaker::them, 1, 3, "hello", 2);
    const MeetingSegment you(MeetingSpeaker::me, 4, 6, "hi");
    auto record = partsCall({ana, you});
    record.replaceNames({MeetingVoiceName{2, "Ana", false}});
    auto shared = std::make_shared<const MeetingRecord>(record);
    LiveTranscriptRow row;
    LiveTranscriptRow::Input input;
    input.record = shared;
    input.people = CallPeople::people(record);
    input.entry = MeetingTimeline::Entry{MeetingTimeline::Entry::Speech{ana, false}};
    row.setRow(input);
    ASSERT_TRUE(row.avatar());
    EXPECT_EQ(row.avatar()->name(), "Ana");
    // Kept to compare addresses: setting the same row again must not build a new avatar. The
    // pointer is not used after the speaker changes, when the widget may be gone.
    CallPersonAvatar* first = row.avatar();
    row.setRow(input);
    EXPECT_EQ(row.avatar(), first) << "the same person keeps the avatar";
    input.entry = MeetingTimeline::Entry{MeetingTimeline::Entry::Speech{you, false}};
    row.setRow(input);
    ASSERT_TRUE(row.avatar());
    EXPECT_EQ(row.avatar()->name(), "You");
    EXPECT_TRUE(std::holds_alternative<CallPeople::Seat::You>(row.avatar()->seat().value));
    // No events run between the change and this line, so an old avatar that was merely waiting in
    // deleteLater() would still be a child and make the count 2.
    EXPECT_EQ(row.findChildren<CallPersonAvatar*>().size(), 1u);

    // The last argument tells whether the row is headed. The row goes through three states: headed
    // by the other side, headed by the person, and a continuation of the person's words.
    LiveTranscriptHearingRow hearing({MeetingSpeaker::them, "so", Date{}}, record, CallPeople::people(record), true);
    ASSERT_TRUE(hearing.avatar());
    EXPECT_EQ(hearing.avatar()->avatarSize(), 22);
    hearing.setRow({MeetingSpeaker::me, "right", Date{}}, record, CallPeople::people(record), true);
    ASSERT_TRUE(hearing.avatar());
    EXPECT_EQ(hearing.avatar()->name(), "You");
    EXPECT_EQ(hearing.findChildren<CallPersonAvatar*>().size(), 1u);
    hearing.setRow({MeetingSpeaker::me, "right on", Date{}}, record, CallPeople::people(record), false);
    EXPECT_FALSE(hearing.avatar()) << "a continuation has no avatar";
}

TEST_F(LiveTranscriptPartsTest, AMarkedLineCarriesTheBadgeBothWays) {
    const MeetingSegment segment(MeetingSpeaker::them, 1, 3, "remember this");
    // With a heading and without one the row has a different form, and the badge and its
    // accessible description must be there in both.
    for (bool headed : {true, false}) {
        SCOPED_TRACE(headed);
        LiveTranscriptRow row;
        LiveTranscriptRow::Input input;
        // The second field of Speech is the mark; it is set here and false in the rows of the
        // tests above.
        input.entry = MeetingTimeline::Entry{MeetingTimeline::Entry::Speech{segment, true}};
        input.record = std::make_shared<const MeetingRecord>(partsCall({segment}));
        input.headed = headed;
        row.setRow(input);
        EXPECT_TRUE(row.showsMark());
        EXPECT_EQ(row.accessibleDescription(), QStringLiteral("Marked"));
        ASSERT_TRUE(row.findChild<CallTranscriptMarked*>());
        EXPECT_EQ(row.findChild<CallTranscriptMarked*>()->height(), 18);
    }
}

TEST_F(LiveTranscriptPartsTest, AHearingRowShowsHeardMarkupAsTextAndSwitchesFormInPlace) {
    const auto record = partsCall({});
    // Qt labels guess the format of a text by default and would take this for rich text, making
    // the tags vanish from view. The words must come back character by character.
    const CallLive::Hearing heard{MeetingSpeaker::them, "<b>so</b> & <img src=x>", Date{kPartsStart}};
    LiveTranscriptHearingRow row(heard, record, CallPeople::people(record), true);
    EXPECT_EQ(row.wordsText(), QStringLiteral("<b>so</b> & <img src=x>"));
    EXPECT_EQ(row.labelText(), QStringLiteral("Them"));
    row.setRow(heard, record, CallPeople::people(record), false);
    EXPECT_FALSE(row.headed());
    EXPECT_TRUE(row.labelText().isEmpty());
    // The visible label is empty in a continuation, so the accessible name still has to say who
    // speaks.
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Them: <b>so</b> & <img src=x>"));
}

TEST_F(LiveTranscriptPartsTest, TheOutcomeCardFollowsItsTable) {
    using Parts = LiveTranscriptOutcome::Parts;
    using Button = LiveTranscriptOutcome::Button;
    using Icon = LiveTranscriptOutcome::Icon;
    const Button close{"Close", false, Button::Does::close};
    const Button notes{"Open notes", true, Button::Does::openNotes};
    const Button calls{"Open in Calls", true, Button::Does::openTranscript};
    const Button stop{"Stop", false, Button::Does::stopWriting};
    struct Case {
        const char* name;
        CallLive::Stage stage;
        bool hasWords;
        Parts parts;
    };
    // hasWords changes the card only after a failure: with words there is a transcript to open,
    // without them Close is the one button. To-dos are counted in words for one and three but in
    // digits for twelve, and none leaves them out of the sentence. The order of the buttons is
    // part of the comparison.
    const std::vector<Case> cases = {
        {"writing",
         {CallLive::Stage::Writing{}},
         true,
         {Icon::breathing, "Writing your notes…", "They'll be ready in a moment.", {stop}}},
        {"ready, none",
         {CallLive::Stage::Ready{0}},
         true,
         {Icon::checkmark, "Your notes are ready", "A summary of what was said.", {notes, close}}},
        {"ready, one",
         {CallLive::Stage::Ready{1}},
         true,
         {Icon::checkmark, "Your notes are ready", "A summary and one to-do from this call.", {notes, close}}},
        {"ready, three",
         {CallLive::Stage::Ready{3}},
         true,
         {Icon::checkmark, "Your notes are ready", "A summary and three to-dos from this call.", {notes, close}}},
        {"ready, twelve",
         {CallLive::Stage::Ready{12}},
         true,
         {Icon::checkmark, "Your notes are ready", "A summary and 12 to-dos from this call.", {notes, close}}},
        {"later",
         {CallLive::Stage::Later{}},
         true,
         {Icon::clock, "Call saved", "Its notes will be written online later.", {notes, close}}},
        {"too little said",
         {CallLive::Stage::TooLittleSaid{}},
         true,
         {Icon::none, "Not enough was said for notes", "The transcript is kept in Calls.", {calls, close}}},
        {"too short",
         {CallLive::Stage::TooShort{}},
         true,
         {Icon::none, "Too short to keep", "A call this short isn't saved, unless it comes back.", {close}}},
        {"failed with words",
         {CallLive::Stage::Failed{"It broke."}},
         true,
         {Icon::warning, "The notes stopped", "It broke.", {calls, close}}},
        {"failed without words",
         {CallLive::Stage::Failed{"It broke."}},
         false,
         {Icon::warning, "The notes stopped", "It broke.", {close}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveTranscriptOutcome::parts(c.stage, c.hasWords), c.parts);
    }

    // The table above checks only what the card should hold. From here a real card is clicked, to
    // see that each button calls the action its Does stands for.
    int opened = 0, closed = 0;
    std::optional<CallsPageTab> tab;
    LiveTranscriptActions actions;
    actions.open = [&](CallsPageTab t) {
        ++opened;
        tab = t;
    };
    actions.close = [&] { ++closed; };
    LiveTranscriptOutcome card({CallLive::Stage::Ready{2}}, true, actions);
    card.resize(336, 140);
    const auto buttons = card.buttons();
    // An assertion and not an expectation, since the next lines index both buttons.
    ASSERT_EQ(buttons.size(), 2u);
    buttons[0]->click();
    buttons[1]->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tab, CallsPageTab::notes);
    EXPECT_EQ(closed, 1);
}

TEST_F(LiveTranscriptPartsTest, WhileTheNotesAreWrittenTabReachesStopWithItsRingAndItStopsTheWritingOnly) {
    // Everything that is not stopWriting goes to others, stop included: ending the writing of the
    // notes and ending the listening are separate actions, and Stop on this card may call only the
    // first.
    int stopped = 0, others = 0;
    LiveTranscriptActions actions;
    actions.stopWriting = [&] { ++stopped; };
    actions.stop = [&] { ++others; };
    actions.close = [&] { ++others; };
    actions.open = [&](CallsPageTab) { ++others; };
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    column->addWidget(before);
    auto* card = new LiveTranscriptOutcome({CallLive::Stage::Writing{}}, true, actions, &window);
    column->addWidget(card);
    // Watching starts before the focus moves, so that the change to Stop is seen.
    FocusRings::watch(&window);
    window.resize(336, 200);
    window.show();
    window.activateWindow();
    // Qt gives no widget the keyboard focus while its window is inactive, so the focus checks
    // below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto buttons = card->buttons();
    ASSERT_EQ(buttons.size(), 1u);
    QAbstractButton* stop = buttons.front();
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(stop->accessibleDescription().isEmpty());
    // Starts the focus from a known widget, which makes Stop the next stop for Tab.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stop);
    EXPECT_TRUE(FocusRing::shows(stop));
    // Twice the pixels with a pixel ratio of 2 keeps the logical size and draws the ring finely
    // enough to count its pixels.
    QImage image(stop->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    stop->render(&image);
    QColor ring = stop->palette().color(QPalette::Active, QPalette::Highlight);
    // The expected colour is the highlight of the palette, made half as bright again when its
    // lightness is under 0.45. It has to match what is drawn, or ringPixels() looks for the wrong
    // colour.
    if (ring.lightnessF() < 0.45) ring = ring.lighter(150);
    EXPECT_GT(test::ringPixels(image, ring), 20) << "Stop shows no ring";
    QImage whole(card->size() * 2, QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(2);
    whole.fill(Qt::black);
    card->render(&whole);
    // QImage::save() does not create missing folders.
    QDir().mkpath(QStringLiteral(CORVANE_LIVE_PICTURES));
    EXPECT_TRUE(whole.save(QStringLiteral(CORVANE_LIVE_PICTURES "/live-writing-stop-focused.png")));
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_EQ(stopped, 1);
    // Space has to work as Return does, so the count goes from 1 to 2 while others stays at 0.
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(others, 0);
    // Once the notes are ready the card offers what comes next instead, and no Stop.
    card->setOutcome({CallLive::Stage::Ready{0}}, true, actions);
    for (auto* button : card->buttons()) EXPECT_NE(button->text(), QStringLiteral("Stop"));
}

TEST_F(LiveTranscriptPartsTest, AProminentCardButtonSpansTheCardAndAQuietOneKeepsItsWidth) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* wide = new LiveCardButton("Open notes", true, {}, &row);
    auto* quiet = new LiveCardButton("Close", false, {}, &row);
    layout->addWidget(wide);
    layout->addWidget(quiet);
    // Wider than both buttons need, so there is room left to share out. The quiet button must stay
    // at its size hint and the prominent one takes the rest.
    row.resize(400, 40);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(quiet->width(), quiet->sizeHint().width());
    EXPECT_GT(wide->width(), wide->sizeHint().width());
    EXPECT_EQ(wide->height(), 34);
}

TEST_F(LiveTranscriptPartsTest, TheFootSwapsPauseForResumeAndCallsOnlyItsAction) {
    int paused = 0, resumed = 0, stopped = 0;
    LiveTranscriptActions actions;
    actions.pause = [&] { ++paused; };
    actions.resume = [&] { ++resumed; };
    actions.stop = [&] { ++stopped; };
    LiveTranscriptFoot foot(false, actions);
    foot.resize(360, LiveTranscriptFoot::height);
    foot.show();
    EXPECT_EQ(foot.pauseOrResume()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(foot.pauseOrResume()->toolTip(), QStringLiteral("Nothing said until you resume is written down"));
    foot.pauseOrResume()->click();
    EXPECT_EQ(paused, 1);
    // true means paused. The same button now has to call resume: after the second click paused is
    // still 1 and resumed is 1, which shows that the old action was replaced and not added to.
    foot.setFoot(true, actions);
    EXPECT_EQ(foot.pauseOrResume()->text(), QStringLiteral("Resume"));
    EXPECT_TRUE(foot.pauseOrResume()->toolTip().isEmpty());
    EXPECT_EQ(foot.listening()->stateText(), QStringLiteral("Paused"));
    EXPECT_EQ(foot.listening()->accessibleName(), QStringLiteral("Notes paused"));
    foot.pauseOrResume()->click();
    foot.stopButton()->click();
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(stopped, 1);
    // Applies the layout at once, since no events run in this test and the height could otherwise
    // be out of date.
    foot.layout()->activate();
    EXPECT_EQ(foot.pauseOrResume()->height(), 28);
}

TEST_F(LiveTranscriptPartsTest, HoverFillsMoveOverAShortEase) {
    LiveFootButton button("Stop", "stop.fill", {});
    button.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    // No events have run since the pointer entered, so a full amount here would mean that the fill
    // jumped instead of easing.
    EXPECT_LT(button.hoverAmount(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return button.hoverAmount() >= 1; }));
    // Sent only once the fill is complete, so the way back is checked from 1 down to 0.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_TRUE(test::waitUntil([&] { return button.hoverAmount() <= 0; }));
}

TEST_F(LiveTranscriptPartsTest, TheHeaderCountsTheCallsLengthWhileLiveAndThenSaysEnded) {
    struct Case {
        double after;
        const char* text;
    };
    // Seconds are rounded to the nearest minute, but never below one: 20 s would round to 0 and
    // shows 1, 89 s is 1.48 and shows 1, 90 s is 1.5 and shows 2.
    const std::vector<Case> cases = {{20, "1 min so far"}, {89, "1 min so far"}, {90, "2 min so far"}};
    LiveTranscriptHeader header(partsCall({}), {CallLive::Stage::Listening{}}, true, {});
    for (const auto& c : cases) {
        // The header starts as listening and is set to paused here: a pause does not end the call,
        // so the length still counts and the dot stays live.
        header.setHeader(partsCall({}), {CallLive::Stage::Paused{}}, true, {}, Date{kPartsStart + c.after});
        EXPECT_EQ(header.timeText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(header.dotIsLive());
    }
    // The end lies at 600 s and the present at 700 s, so a header that went on counting would show
    // 12 min instead.
    header.setHeader(partsCall({}, 600), {CallLive::Stage::Writing{}}, true, {}, Date{kPartsStart + 700});
    EXPECT_EQ(header.timeText(), QStringLiteral("Ended"));
    EXPECT_FALSE(header.dotIsLive());
}

TEST_F(LiveTranscriptPartsTest, TheViewTicksTheLengthOnceASecondOnlyWhileLive) {
    // 80 s into the call rounds to one minute; ten seconds more make 90 s, which rounds up to two.
    // Nothing but the clock moves in between, so the new text can only come from the view's own
    // tick.
    test::HandClock clock{Date{kPartsStart + 80}};
    CallNotesLive live(clock);
    LiveTranscriptView view(live, {}, std::nullopt, std::nullopt, false, clock);
    live.follow(partsCall({}), "/tmp/Meetings/ticks");
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("1 min so far"));
    clock.advance(10);
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("2 min so far"));
    // The same folder with a record that has an end: the call being followed is over. The view
    // must take the new text at once and keep it when the clock moves on.
    live.follow(partsCall({}, 95), "/tmp/Meetings/ticks");
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("Ended"));
    clock.advance(5);
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("Ended"));
}

// Stopping the notes by hand ends the record but not the call: the header says what stopped.
TEST_F(LiveTranscriptPartsTest, AfterAStopByHandTheHeaderSaysNotesStoppedNotEnded) {
    test::HandClock clock{Date{kPartsStart + 80}};
    CallNotesLive live(clock);
    LiveTranscriptView view(live, {}, std::nullopt, std::nullopt, false, clock);
    live.follow(partsCall({}), "/tmp/Meetings/stopped");
    // Told before the ended record arrives. That record looks the same as the one in the test
    // above, so this call is all that sets a stop by hand apart from the end of the call.
    live.notesStoppedByHand();
    live.follow(partsCall({}, 95), "/tmp/Meetings/stopped");
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("Notes stopped"));
    EXPECT_FALSE(view.header()->dotIsLive());
    clock.advance(5);
    EXPECT_EQ(view.header()->timeText(), QStringLiteral("Notes stopped"));

    LiveTranscriptHeader header(partsCall({}), {CallLive::Stage::Listening{}}, true, {});
    // The last argument says that the notes were stopped by hand. It wins over the end at 600 s,
    // which without it reads as Ended.
    header.setHeader(partsCall({}, 600), {CallLive::Stage::Writing{}}, true, {}, Date{kPartsStart + 700}, true);
    EXPECT_EQ(header.timeText(), QStringLiteral("Notes stopped"));
}

// Escape closes the panel, unless the naming strip is open: then it closes only the strip.
TEST_F(LiveTranscriptPartsTest, EscapeGoesToTheStripWhileItIsOpenElseToTheClose) {
    test::HandClock clock;
    CallNotesLive live(clock);
    int closes = 0;
    LiveTranscriptActions actions;
    actions.close = [&] { ++closes; };
    LiveTranscriptWindowController::Services services;
    // A fixed rectangle in place of a real screen, so the controller has somewhere to put the
    // panel on any machine.
    services.islandScreen = [] { return std::optional<QRect>(QRect(0, 0, 800, 600)); };
    services.clock = &clock;
    LiveTranscriptWindowController controller(live, actions, std::move(services));
    live.follow(partsCall({MeetingSegment(MeetingSpeaker::them, 1, 3, "hello", 1)}), "/tmp/Meetings/escape");
    controller.show();
    QWidget* panel = controller.panel();
    panel->activateWindow();
    // The naming field can take the keyboard only in the active window, and activation may arrive
    // later than the request for it.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == panel; }));

    // Voice 1 is the one that speaks in the call followed above.
    controller.view()->setNaming(1);
    ASSERT_TRUE(controller.view()->namingStrip());
    QLineEdit* field = controller.view()->namingStrip()->field();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); })) << "the field takes the keyboard";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(controller.view()->naming());
    // The first Escape was used up by the strip and must not reach the close action as well.
    EXPECT_EQ(closes, 0);
    // processEvents() leaves deferred deletions alone, so they are delivered by hand. A strip that
    // waits for its deletion would otherwise still be there for the second Escape.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(controller.view()->header()->closeButton()->escapes());
    // The key goes where typing goes, as on the desktop.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : panel;
    // Now that the strip is closed, the same key closes the panel, exactly once.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

// Pictures of the parts at text scale 1 and 1.4: the texts grow; bars, glyphs and heights stay.
TEST_F(LiveTranscriptPartsTest, DrawsThePartsAtBothTextScales) {
    const std::string folder = CORVANE_LIVE_PICTURES;
    std::filesystem::create_directories(folder);
    int footHeights[2] = {0, 0};
    int index = 0;
    for (double scale : {1.0, 1.4}) {
        // The scale belongs to the whole process and not to the sheet. It is set before any part
        // is built, so that each part is made at that size.
        Theme::setTextScale(scale);
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, CallsLook::sidebar());
        sheet.setPalette(palette);
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(12);
        const MeetingSegment marked(MeetingSpeaker::them, 2, 6, "We agreed on Friday for the launch.", 1);
        auto record = partsCall({marked});
        // Adds one row for an entry to the sheet. Each row gets its own shared copy of the record;
        // carrying is given for the first row only.
        auto addRow = [&](MeetingTimeline::Entry entry, bool headed, std::optional<std::string> carrying = {}) {
            auto* row = new LiveTranscriptRow(&sheet);
            LiveTranscriptRow::Input input;
            input.entry = std::move(entry);
            input.record = std::make_shared<const MeetingRecord>(record);
            input.people = CallPeople::people(record);
            input.headed = headed;
            input.carryingOn = std::move(carrying);
            row->setRow(input);
            column->addWidget(row);
        };
        addRow({MeetingTimeline::Entry::Speech{marked, true}}, true, std::string("and the dates"));
        // The same marked line as a continuation, so that the picture shows the badge in both
        // forms.
        addRow({MeetingTimeline::Entry::Speech{marked, true}}, false);
        addRow({MeetingJot{8, "Ask about the budget"}}, true);
        addRow({MeetingPause{10, 40.0}}, true);
        addRow({MeetingListening{MeetingSpeaker::them, 50, "es"}}, true);
        column->addWidget(new LiveTranscriptHearingRow({MeetingSpeaker::them, "so what we", Date{}}, record,
                                                       CallPeople::people(record), true, &sheet));
        column->addWidget(new LiveTranscriptHearingRow({MeetingSpeaker::me, "right", Date{}}, record,
                                                       CallPeople::people(record), false, &sheet));
        auto* foot = new LiveTranscriptFoot(false, {}, &sheet);
        column->addWidget(foot);
        column->addWidget(new LiveTranscriptFoot(true, {}, &sheet));
        auto* chips = new QHBoxLayout;
        chips->addWidget(new CallLiveChip(false, &sheet));
        chips->addWidget(new CallLiveChip(true, &sheet));
        auto* pill = new NewLinesPill(3, {}, &sheet);
        chips->addWidget(pill);
        // One pill stays at rest and this one gets the pointer further down, so both fills are in
        // the picture.
        auto* hovered = new NewLinesPill(1, {}, &sheet);
        chips->addWidget(hovered);
        chips->addStretch(1);
        column->addLayout(chips);
        // The failure appears twice, with words and without, since the transcript button depends
        // on them. The first message is long, to show how the card takes a text that needs more
        // room.
        for (const auto& [stage, words] : std::vector<std::pair<CallLive::Stage, bool>>{
                 {{CallLive::Stage::Writing{}}, true},
                 {{CallLive::Stage::Ready{2}}, true},
                 {{CallLive::Stage::Later{}}, true},
                 {{CallLive::Stage::TooLittleSaid{}}, true},
                 {{CallLive::Stage::TooShort{}}, true},
                 {{CallLive::Stage::Failed{"Couldn't save the notes. The transcript so far is kept in Calls."}}, true},
                 {{CallLive::Stage::Failed{"Couldn't save the notes."}}, false}})
            column->addWidget(new LiveTranscriptOutcome(stage, words, {}, &sheet));
        // Only after everything is added does the size hint cover all the parts.
        sheet.resize(360, sheet.sizeHint().height());
        sheet.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(hovered, &enter);
        // Waits for the full fill, so the saved picture does not catch the fade half way.
        EXPECT_TRUE(test::waitUntil([&] { return hovered->hoverAmount() >= 1; }));
        QApplication::processEvents();
        // Measured after the sheet is shown and its events have run, when the layout has given the
        // button its final height.
        footHeights[index] = foot->pauseOrResume()->height();
        EXPECT_EQ(pill->height(), 32);
        QImage image(sheet.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        sheet.render(&image);
        const std::string name = index == 0 ? "/live-parts-1.png" : "/live-parts-1.4.png";
        EXPECT_TRUE(image.save(QString::fromStdString(folder + name)));
        ++index;
    }
    // Puts the process-wide scale back; tests that run after this one would otherwise be laid out
    // at 1.4.
    Theme::setTextScale(1);
    // Compared after the loop: the larger text must not make the button taller, so both scales
    // give 28.
    EXPECT_EQ(footHeights[0], 28);
    EXPECT_EQ(footHeights[1], 28);
}

}  // namespace
}  // namespace corvane
