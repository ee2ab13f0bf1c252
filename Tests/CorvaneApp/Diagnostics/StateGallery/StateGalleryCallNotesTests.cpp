// The gallery's call-notes banner states and the Calls tab's: the lists against their tables, the
// canned calls, records and notes, and what each drawing hands the real views.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCallNotesPanel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryDictation.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetingsCompact.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GallerySettings.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/Settings/Pages/Voice/DictationPane.hpp"
#include "CorvaneApp/Settings/Pages/Voice/KnownWordsRow.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "IslandKit/Mascot/ListeningMascot.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Isolates each case through the shared base class and draws offscreen widgets from canned states.
// The cases look states up by id, build each drawing and read back what the real views were given,
// so they check the gallery's data and its wiring rather than the look of a picture.
class GalleryCallNotesPanelTest : public IsolatedTest {
protected:
    void SetUp() override {
        // The fonts come first, so that an application created by the next call already finds them
        // pinned.
        usePinnedFonts();
        ensureApplication();
    }
};

using Phase = MeetingNotesFlow::Phase;
using Ready = CallNotesPanel::Ready;

// Keys the area's states by id for the cases that pick single ones. emplace keeps the first of two
// states with one id, so a duplicate would not show here; at() on the result throws for an id that
// is absent.
std::map<std::string, GalleryState> callNotesById() {
    std::map<std::string, GalleryState> states;
    for (GalleryState& state : GalleryCallNotes::states()) states.emplace(state.id, state);
    return states;
}

// Positive for a moment in the past. It reads the clock at each call, so a date made from an
// earlier reading comes out slightly larger than the offset it was made with.
double secondsAgo(Date at) { return Date::now().secondsSince1970 - at.secondsSince1970; }

}  // namespace

TEST_F(GalleryCallNotesPanelTest, ThePanelStatesStandInTheirOrderWithTheirNamesGroundsAndWidths) {
    struct Row {
        const char* id;
        const char* name;
        bool drawn;
    };
    // The order is part of the check, and it does not follow the ids: K96 stands between K19 and
    // K22. A new state goes in at the place where the gallery lists it.
    const std::vector<Row> table = {
        {"K13", "Panel: notes offered for the call, written on this computer", true},
        {"K13b", "Panel: notes offered, the local model switched off", true},
        {"K14", "Panel: \"Always\" counting down to the notes", true},
        {"K15", "Panel: taking notes, the first minute (heads-up)", true},
        {"K15a", "Panel: notes start, both sides heard", true},
        {"K15b", "Panel: notes start, the other side refused", true},
        {"K16", "Panel: taking notes, two jots", true},
        {"K17", "Panel: notes paused", true},
        {"K18", "Panel: call over, writing the notes", true},
        {"K18a", "Panel: the notes stopped, and what to do", true},
        {"K19", "Panel: notes ready, five to-dos", true},
        {"K96", "Panel: call saved, notes later", true},
        {"K22", "Panel: notes ready, too little said", true},
        {"K29", "Panel: notes ready, minutes with no notes", true},
        {"K34", "Panel: notes of a meeting in the room, the first minute (heads-up)", true},
        {"K35", "Panel: notes of a meeting in the room, past the first minute", true},
        {"K36", "Panel: room notes stopped when the computer went to sleep, writing", true},
        {"K37", "Panel: room notes ready after the computer went to sleep", true},
    };
    const std::vector<GalleryState> states = GalleryCallNotes::states();
    // K13 marks where the panel's run begins. Whatever precedes it in the area is left unchecked,
    // while everything from it to the end has to match the table row by row.
    const auto first = std::find_if(states.begin(), states.end(), [](const auto& s) { return s.id == "K13"; });
    ASSERT_NE(first, states.end());
    // The panel's states close the area, after the live transcript's.
    ASSERT_EQ(states.end() - first, static_cast<long>(table.size()));
    // Indexing is in bounds because the distance from K13 to the end was asserted equal to the
    // table's size.
    for (size_t i = 0; i < table.size(); ++i) {
        const GalleryState& state = *(first + static_cast<long>(i));
        SCOPED_TRACE(table[i].id);
        EXPECT_EQ(state.id, table[i].id);
        EXPECT_EQ(state.name, table[i].name);
        EXPECT_EQ(state.area, "Call notes");
        EXPECT_EQ(state.ground, GalleryState::Ground::panel);
        EXPECT_EQ(state.width, 640);
        EXPECT_FALSE(state.leading);
        EXPECT_FALSE(state.settles);
        // An empty reason means the state has a drawing. Every row expects one, so giving a state
        // a placeholder reason fails here until its row says false.
        EXPECT_EQ(state.placeholderReason.empty(), table[i].drawn);
    }
}

TEST_F(GalleryCallNotesPanelTest, EachSituationHandsTheBannerItsPhaseCallAndReadyOutcome) {
    struct Row {
        const char* id;
        size_t phase;  // index of the phase's case
        double ago;    // how long the call has run; negative: no call
        // Empty means the outcome is not looked at, not that there is none; only the rows in the
        // ready phase set it.
        std::optional<Ready> outcome;
        // Zero lines or jots also stands for a situation without a record, so these columns do not
        // tell a missing record from an empty one.
        size_t lines;
        size_t jots;
        bool sleep;
    };
    // These are positions in the phase's variant. Reordering or inserting a case there shifts
    // them, and the table then needs new numbers even if no situation changed.
    constexpr size_t offering = 0, soon = 1, recording = 2, writing = 3, ready = 4, failed = 5;
    const std::vector<Row> table = {
        {"K13", offering, 0, std::nullopt, 0, 0, false},       {"K13b", offering, 0, std::nullopt, 0, 0, false},
        {"K14", soon, 0, std::nullopt, 0, 0, false},           {"K15", recording, 25, std::nullopt, 2, 0, false},
        {"K15a", recording, 6, std::nullopt, 2, 0, false},     {"K15b", recording, 50, std::nullopt, 2, 0, false},
        {"K16", recording, 754, std::nullopt, 5, 2, false},    {"K17", recording, 412, std::nullopt, 5, 1, false},
        {"K18", writing, 840, std::nullopt, 0, 0, false},      {"K18a", failed, -1, std::nullopt, 0, 0, false},
        {"K19", ready, 1860, Ready::notes, 2, 0, false},       {"K96", ready, 1860, Ready::later, 2, 0, false},
        {"K22", ready, 70, Ready::tooLittleSaid, 0, 0, false}, {"K29", ready, 2700, Ready::notes, 2, 0, false},
        {"K34", recording, 40, std::nullopt, 2, 0, false},     {"K35", recording, 1240, std::nullopt, 4, 0, false},
        {"K36", writing, 1500, std::nullopt, 0, 0, true},      {"K37", ready, 1500, Ready::notes, 4, 0, true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.id);
        const auto values = GalleryCallNotesPanel::situation(row.id);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->phase.value.index(), row.phase);
        const OngoingCall* call = values->phase.call();
        // Zero seconds still means there is a call, one that has just begun; only the negative
        // value of K18a, the stopped notes, expects a null pointer.
        EXPECT_EQ(call != nullptr, row.ago >= 0);
        if (call) {
            // The start is measured against the clock as it stands now, a little after the
            // situation was built. The five seconds absorb that: K15 passes with anything from 20
            // to 30.
            EXPECT_NEAR(secondsAgo(call->startedAt), row.ago, 5);
        }
        // In the recording rows the notes run from the call's own start, so the banner's elapsed
        // time and the call's agree.
        if (const auto* taking = values->phase.as<Phase::Recording>()) {
            EXPECT_EQ(taking->since, taking->call.startedAt);
        }
        EXPECT_EQ(values->record ? values->record->segments.size() : 0, row.lines);
        EXPECT_EQ(values->record ? values->record->jots.size() : 0, row.jots);
        EXPECT_EQ(values->endedBySleep, row.sleep);
        // K17 alone is paused. Making a std::string of the id compares the text; two char pointers
        // would compare addresses.
        EXPECT_EQ(values->pausedSince.has_value(), std::string(row.id) == "K17");
        if (row.outcome) {
            // The outcome is asked of the banner's preview instead of being read from the values,
            // so this covers how the preview derives it from phase, record and notes.
            EXPECT_EQ(NotesBannerPreview(*values).readyOutcome(), *row.outcome);
        }
        // Canned folders lie under a root that never exists.
        if (const auto* done = values->phase.as<Phase::Ready>()) {
            // Finding the text at position 0 makes this a prefix test, and on failure the folder
            // itself is printed.
            EXPECT_EQ(done->folder.rfind("/var/empty/", 0), 0u) << done->folder;
        }
    }
    // K1 is not one of the panel's situations, and an id without one gives an empty optional,
    // which callers have to check before using it.
    EXPECT_FALSE(GalleryCallNotesPanel::situation("K1"));
}

TEST_F(GalleryCallNotesPanelTest, TheOffersDifferOnlyInWhereTheNotesAreWritten) {
    // The dereference copies the values out of the temporary optional, so they stay valid for the
    // rest of the case.
    const auto mac = *GalleryCallNotesPanel::situation("K13");
    const auto off = *GalleryCallNotesPanel::situation("K13b");
    // The expected wording comes from NotesPlace itself, so a change of phrasing needs no edit
    // here; what is fixed is which place each offer stands for.
    EXPECT_EQ(NotesBannerPreview(mac).offerLine(), NotesPlace{NotesPlace::ThisComputer{}}.offerLine());
    EXPECT_EQ(NotesBannerPreview(off).offerLine(), NotesPlace{NotesPlace::NeedsOnDeviceModel{}}.offerLine());
    // Guards against both places giving the same sentence, in which case the two comparisons above
    // would pass without telling the offers apart.
    EXPECT_NE(NotesBannerPreview(mac).offerLine(), NotesBannerPreview(off).offerLine());
    // Both offers come from the same event, which leaves the place of writing as the visible
    // difference between the two pictures.
    EXPECT_EQ(mac.event->title, off.event->title);
    EXPECT_EQ(mac.event->attendees, (std::vector<std::string>{"Ana", "Marc", "Lucía"}));
    // The weekly event names the call; the one-to-one event, untitled, names its one attendee.
    EXPECT_EQ(NotesBannerPreview(mac).callTitle(*mac.phase.call()), "Weekly product sync");
    const auto writing = *GalleryCallNotesPanel::situation("K18");
    EXPECT_EQ(NotesBannerPreview(writing).callTitle(*writing.phase.call()), "Ana");
    const auto soon = GalleryCallNotesPanel::situation("K14")->phase.as<Phase::StartingSoon>();
    ASSERT_TRUE(soon);
    EXPECT_NEAR(soon->startsAt.secondsSince1970 - soon->call.startedAt.secondsSince1970, 3, 0.5);
    const auto stopped = GalleryCallNotesPanel::situation("K18a");
    EXPECT_EQ(stopped->phase.as<Phase::Failed>()->message, CallLive::Stopped::noSpeechModel());
}

TEST_F(GalleryCallNotesPanelTest, TheCannedRecordsAndNotesHoldTheirValues) {
    const auto start = *GalleryCallNotesPanel::situation("K15a");
    // Asserted because the next lines read through the optional, and an empty one there would be
    // undefined behaviour instead of a plain failure.
    ASSERT_TRUE(start.startCheck);
    EXPECT_EQ(start.startCheck->you, CallStartCheck::Mark::heard);
    EXPECT_EQ(start.startCheck->them, CallStartCheck::Mark::heard);
    const auto refused = *GalleryCallNotesPanel::situation("K15b");
    EXPECT_EQ(refused.startCheck->them, CallStartCheck::Mark::refused);

    const MeetingRecord weekly = *GalleryCallNotesPanel::situation("K19")->record;
    EXPECT_EQ(weekly.languages, (std::vector<std::string>{"en-GB"}));
    // The canned record carries no end date even though K19 is in the ready phase, so a view that
    // needs the call's length cannot take it from here.
    EXPECT_FALSE(weekly.endedAt);
    EXPECT_EQ(weekly.segments.front().text, "Hi all, can everyone hear me?");
    EXPECT_EQ(weekly.site, MeetingLink::Provider::googleMeet);

    const MeetingRecord later = *GalleryCallNotesPanel::situation("K96")->record;
    ASSERT_TRUE(later.notesWriter);
    EXPECT_EQ(later.notesWriter->noNotesYet, MeetingNotesWriter::NoNotesYet::failed);
    ASSERT_TRUE(later.notesWriter->notBefore);
    // Both dates are stored in the record, so the clock plays no part and the tolerance covers
    // only floating-point rounding: the next attempt is one hour, 3600 seconds, after the writing.
    EXPECT_NEAR(later.notesWriter->notBefore->secondsSince1970 - later.notesWriter->writtenAt.secondsSince1970, 3600,
                0.001);
    // This waiting state rests on the record checked above: no notes yet because the writing
    // failed, with an earliest time for the next try.
    EXPECT_TRUE(NotesBannerPreview(*GalleryCallNotesPanel::situation("K96")).readyWaiting());

    const auto jots = GalleryCallNotesPanel::situation("K16")->record->jots;
    ASSERT_EQ(jots.size(), 2u);
    EXPECT_EQ(jots[0], (MeetingJot{120, "Pricing copy by Thursday"}));
    EXPECT_EQ(jots[1], (MeetingJot{210, "Ask about the pictures"}));

    const auto room = GalleryCallNotesPanel::roomTalk();
    // A set, since the same person speaks more than once and only the distinct voices matter.
    std::set<int64_t> voices;
    for (const MeetingSegment& line : room) {
        EXPECT_EQ(line.speaker, MeetingSpeaker::them);
        // A line without a person would put -1 into the set and so fail the comparison below,
        // instead of being passed over.
        voices.insert(line.person.value_or(-1));
    }
    EXPECT_EQ(voices, (std::set<int64_t>{1, 2, 3}));

    const MeetingNotes notes = GalleryCallNotesPanel::weeklyNotes();
    ASSERT_EQ(notes.todos.size(), 5u);
    EXPECT_EQ(notes.todos[3].owner, "Lucía");
    EXPECT_EQ(notes.todos[4].at, 520);
    ASSERT_EQ(notes.decisions.size(), 1u);
    EXPECT_EQ(notes.decisions[0].sources, (std::vector<int64_t>{1}));
    // Comparing whole vectors checks the number of gaps as well: a second unwritten stretch would
    // fail even if this one were still there.
    const auto gaps = GalleryCallNotesPanel::situation("K29")->notes->unwritten;
    EXPECT_EQ(gaps, (std::vector<MeetingNotes::Stretch>{{1930, 2645}}));
    EXPECT_EQ(GalleryCallNotesPanel::roomNotes().todos[0].owner, "Person 3");
    // The summary is the shared constant, not a lookalike text, so code that recognises this
    // outcome by comparing against the constant also recognises the canned notes.
    EXPECT_EQ(GalleryCallNotesPanel::tooLittleNotes().summary, MeetingNotes::tooLittle);
}

TEST_F(GalleryCallNotesPanelTest, TheDrawnBannersShowTheirPhase) {
    const auto states = callNotesById();
    // A selection that reaches every phase: offering (K13), soon (K14), recording (K15b, K17,
    // K35), writing (K18, K36), failed (K18a) and ready (K19, K96, K22, K37).
    for (const char* id : {"K13", "K14", "K15b", "K17", "K18", "K18a", "K19", "K96", "K22", "K35", "K36", "K37"}) {
        SCOPED_TRACE(id);
        // draw() hands over a bare pointer. Taking ownership here frees the widget and its
        // children at the end of each round, so the banner pointer below must not outlive it.
        std::unique_ptr<QWidget> drawn(states.at(id).draw());
        const auto* banner = drawn->findChild<CallNotesBanner*>();
        ASSERT_TRUE(banner);
        // Only the case of the phase is compared. situation() is called afresh here and its dates
        // follow the clock, so comparing whole phases could differ by the time spent drawing.
        EXPECT_EQ(banner->shownPhase().value.index(), GalleryCallNotesPanel::situation(id)->phase.value.index());
        EXPECT_TRUE(banner->content());
    }
}

TEST_F(GalleryCallNotesPanelTest, TheCallsTabStatesHandTheTabTheirRowsAndButtons) {
    using Hand = MeetingNotesFlow::HandButton;
    struct Row {
        const char* id;
        size_t rows;
        // The week's count is a figure of its own and not the number of rows: W63 lists six calls
        // but counts nine.
        int64_t week;
        bool takingNotes;
        // Unlike the outcome in the banner's table, empty is compared here too: W62 to W65 must
        // have no button at all.
        std::optional<Hand> hand;
        bool addsRecordings;
        bool reading;
        bool banner;
    };
    const std::vector<Row> table = {
        {"W62", 4, 5, false, std::nullopt, false, false, false},
        {"W63", 6, 9, false, std::nullopt, false, false, false},
        {"W64", 1, 1, false, std::nullopt, false, false, false},
        {"W65", 0, 0, false, std::nullopt, false, false, false},
        {"W70", 4, 5, false, Hand::takeNotes, false, false, false},
        {"W71", 4, 5, true, Hand::stop, false, false, true},
        {"W73", 4, 5, true, Hand::stop, false, false, true},
        {"W74", 0, 0, true, Hand::stop, false, false, true},
        {"W72", 0, 0, false, Hand::takeNotes, false, false, false},
        {"W75", 4, 5, false, Hand::takeNotes, true, false, false},
        {"W76", 4, 5, false, Hand::takeNotes, true, true, false},
        {"W77", 0, 0, false, Hand::takeNotes, true, false, false},
    };
    std::map<std::string, GalleryState> widgets;
    for (GalleryState& state : GalleryWidgets::states()) widgets.emplace(state.id, state);
    // 61200 seconds are 17 hours, so the tab's present is 17:00 on day 0 whatever time the test
    // runs. That keeps the listed calls in the past.
    const Date five = Date{GalleryWidgets::day(0).secondsSince1970 + 61200};
    for (const Row& row : table) {
        SCOPED_TRACE(row.id);
        const GalleryState& state = widgets.at(row.id);
        EXPECT_EQ(state.ground, GalleryState::Ground::panel);
        EXPECT_EQ(state.width, 648);
        std::unique_ptr<QWidget> drawn(state.draw());
        const auto* tab = drawn->findChild<CallsCardContent*>();
        ASSERT_TRUE(tab);
        // A reference into the tab, valid only while the drawing above is alive.
        const CallsCardInputs& inputs = tab->inputs();
        EXPECT_EQ(tab->width(), 620);
        EXPECT_EQ(inputs.rows.size(), row.rows);
        EXPECT_TRUE(inputs.loaded);
        EXPECT_EQ(inputs.week, row.week);
        EXPECT_EQ(inputs.takingNotes, row.takingNotes);
        EXPECT_EQ(inputs.hand, row.hand);
        // The handler's presence is the switch: an empty function means that recordings cannot be
        // added, and this checks only whether one is set, without calling it.
        EXPECT_EQ(static_cast<bool>(inputs.onAddRecording), row.addsRecordings);
        EXPECT_EQ(inputs.reading.has_value(), row.reading);
        EXPECT_EQ(inputs.now, five);
        for (const CallsCard::Row& call : inputs.rows) {
            // Worked for the budget review: it starts 52200 seconds into day 0 and lasts 2520, so
            // it ends at 54720, before 61200. A later canned call would seem to end in the future.
            EXPECT_LT(call.endedAt.secondsSince1970, five.secondsSince1970) << call.title;
            // The canned folder is simply the title, so two calls with one title in a list would
            // share a folder as well.
            EXPECT_EQ(call.folder, call.title);
            EXPECT_TRUE(call.people);
        }
        // Checked in both directions: the banner stands over the tab in the rows that are taking
        // notes, W71, W73 and W74, and must be missing from the others.
        EXPECT_EQ(drawn->findChild<CallNotesBanner*>() != nullptr, row.banner);
    }
}

TEST_F(GalleryCallNotesPanelTest, TheCannedCallsSitAtTheirSecondsAfterTheirDays) {
    struct Row {
        const char* title;
        // Counted from day 0, with negative numbers before it, so the table holds on whatever date
        // it runs.
        int day;
        // Seconds into that day: 52200 is 14:30 and 40500 is 11:15. The length is in seconds too,
        // so 2520 is 42 minutes.
        double start;
        double length;
        int64_t todos;
        const char* app;
    };
    // Newest first, and compared by position, so a new call has to be put in by its time: day 0
    // from late to early, then the days before.
    const std::vector<Row> mixed = {
        {"Budget review", 0, 52200, 2520, 3, "google-chrome"},
        {"Call with Ana", 0, 40500, 1080, 0, "signal-desktop"},
        {"Quarterly planning with design, research, marketing, sales and the partners from the Lisbon office", -1,
         57600, 3300, 1, "Zoom"},
        {"Interview: product designer", -4, 36000, 2820, 2, "firefox"},
    };
    // The first two calls are shared with the mixed list; changing one of them there changes what
    // is expected here.
    const std::vector<Row> six = {
        mixed[0],
        mixed[1],
        {"Stand-up", 0, 34200, 840, 1, "slack"},
        {"Supplier check-in", -1, 61200, 1500, 0, "Zoom"},
        {"Design review", -1, 43200, 3660, 4, "google-chrome"},
        {"Call with Mum", -1, 32400, 1980, 0, "signal-desktop"},
    };
    const auto check = [](const std::vector<CallsCard::Row>& rows, const std::vector<Row>& table) {
        // A failed assertion leaves only this lambda, which is enough to keep the loop within
        // bounds; the second list is still checked after the first has failed.
        ASSERT_EQ(rows.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].title);
            EXPECT_EQ(rows[i].title, table[i].title);
            EXPECT_DOUBLE_EQ(rows[i].startedAt.secondsSince1970,
                             GalleryWidgets::day(table[i].day).secondsSince1970 + table[i].start);
            EXPECT_DOUBLE_EQ(rows[i].endedAt.secondsSince1970 - rows[i].startedAt.secondsSince1970, table[i].length);
            EXPECT_EQ(rows[i].todos, table[i].todos);
            EXPECT_EQ(rows[i].appId, table[i].app);
            EXPECT_FALSE(rows[i].fromRecording);
        }
    };
    check(GalleryCallsTab::mixedCalls(), mixed);
    check(GalleryCallsTab::sixCalls(), six);
    // Fixes the length of the one long title, so that shortening it, and losing the case of a name
    // too long for its row, does not go unnoticed.
    EXPECT_EQ(GalleryCallsTab::mixedCalls()[2].title.size(), 98u);
    const RecordingReading reading = GalleryCallsTab::shopHandover();
    EXPECT_EQ(reading.progress.fileName, "Shop handover.m4a");
    EXPECT_EQ(reading.folder, std::filesystem::path("/var/empty/recording"));
    EXPECT_EQ(reading.startedAt, GalleryMeetings::now());
    // Two calls give the very same date, not two readings of a running clock. The exact
    // comparisons with now() in these cases depend on that.
    EXPECT_EQ(GalleryMeetings::now(), GalleryMeetings::now());
}

TEST_F(GalleryCallNotesPanelTest, TheDashboardSetsTheCalendarBesideTheFiguresWithoutACallsCard) {
    std::map<std::string, GalleryState> widgets;
    for (GalleryState& state : GalleryWidgets::states()) widgets.emplace(state.id, state);
    std::unique_ptr<QWidget> drawn(widgets.at("W66").draw());
    // The layout has to run before the width is read; a widget that was neither shown nor resized
    // has not yet given its children their final sizes.
    drawn->adjustSize();
    const auto* calendar = drawn->findChild<CalendarSectionView*>();
    const auto* figures = drawn->findChild<SystemStatsContent*>();
    ASSERT_TRUE(calendar);
    ASSERT_TRUE(figures);
    EXPECT_FALSE(drawn->findChild<CallsCardContent*>());
    EXPECT_EQ(calendar->width(), 306);
    EXPECT_EQ(calendar->state(), CalendarSectionView::State::agenda);
}

TEST_F(GalleryCallNotesPanelTest, TheDictationMomentsHandTheOverlayTheirStripCardsAndLevels) {
    struct Row {
        const char* id;
        bool strip;  // the listening strip shows (no card alone)
        bool listening;
        bool finishing;
        DictationRoute route;
        bool words;
        bool speaking;  // the meter at the speaking levels, else the quiet ones
        // A name here makes the row a silent-microphone card. Its strip columns are then not
        // compared.
        const char* device;
        bool notice;
    };
    const auto typed = DictationRoute::type;
    const std::vector<Row> table = {
        {"T1", true, true, false, typed, false, false, nullptr, false},
        {"T2", true, true, false, typed, true, true, nullptr, false},
        {"T3", true, true, false, DictationRoute::copy, true, true, nullptr, false},
        {"T5", true, true, true, typed, true, true, nullptr, false},
        {"T6", true, false, false, typed, true, false, nullptr, false},
        {"T6a", true, false, false, typed, false, false, nullptr, false},
        {"T7", false, false, false, typed, false, false, "Built-in Audio Analog Stereo", false},
        {"T8", false, false, false, typed, false, false, "Bluetooth Headset", false},
        {"T21", true, true, false, typed, false, false, nullptr, true},
    };
    const auto moments = galleryDictationMoments();
    // Both lists pass through the meter's own scale, so they hold the values the strip draws and
    // follow any change to that scale.
    const std::vector<double> speaking = {MicLevel::scale(0.05F), MicLevel::scale(0.12F), MicLevel::scale(0.08F)};
    const std::vector<double> quiet = {MicLevel::scale(0.002F), MicLevel::scale(0.003F), MicLevel::scale(0.002F)};
    for (const Row& row : table) {
        SCOPED_TRACE(row.id);
        const DictationOverlayValues& values = moments.at(row.id);
        EXPECT_EQ(values.notice.has_value(), row.notice);
        EXPECT_EQ(values.silent.has_value(), row.device != nullptr);
        if (row.device) {
            EXPECT_EQ(values.silent->device, row.device);
            // T7 and T8 show a card alone, so there is no strip worth comparing.
            continue;
        }
        EXPECT_EQ(values.strip.isListening, row.listening);
        EXPECT_EQ(values.strip.isFinishing, row.finishing);
        EXPECT_EQ(values.strip.route, row.route);
        // The destination goes with the route: T3, which copies, names Files, and the rows that
        // type name Text Editor.
        EXPECT_EQ(values.strip.destinationName, row.route == DictationRoute::copy ? "Files" : "Text Editor");
        EXPECT_EQ(!values.strip.liveText.empty(), row.words);
        // Levels and words are independent: T6 has words with a quiet meter, while T5 is finishing
        // with the meter still at the speaking levels.
        EXPECT_EQ(values.strip.inputLevels, row.speaking ? speaking : quiet);
    }
    EXPECT_EQ(moments.at("T2").strip.liveText,
              "Can we move Thursday's call to four o'clock and send everyone the new link");
    EXPECT_EQ(moments.at("T21").notice, (DictationHoldNotice{DictationHoldNotice::SecureInput{"1Password"}}));
    // T12 and T16 have no row in the table; only their notices are checked.
    EXPECT_EQ(moments.at("T12").notice, (DictationHoldNotice{DictationHoldNotice::MicrophoneAllowed{"Ctrl"}}));
    EXPECT_EQ(moments.at("T16").notice, (DictationHoldNotice{DictationHoldNotice::NoSpeechModel{"en_US"}}));
    // The two moments that need the island's live hold are not among them.
    EXPECT_FALSE(moments.count("T10"));
    EXPECT_FALSE(moments.count("T11"));
    // Placeholders are exempt from the width, as they have no drawing.
    for (const GalleryState& state : GalleryDictation::states())
        if (state.placeholderReason.empty()) {
            EXPECT_EQ(state.width, 640) << state.id;
        }
}

// A picture of a hold is one instant: the mascot is painted at the moods' first moment, not at the
// wall clock's, and already stretched to the meter rather than springing towards it.
TEST_F(GalleryCallNotesPanelTest, TheDictationDrawingsPaintTheMascotStillAtItsFirstMomentAndStretched) {
    const auto moments = galleryDictationMoments();
    const auto drawings = galleryDictationDrawings();
    // The moments from the table that show a strip; the cards of T7 and T8 are left out.
    for (const char* id : {"T1", "T2", "T3", "T5", "T6", "T6a", "T21"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<QWidget> drawn(drawings.at(id)());
        auto* mascot = drawn->findChild<ListeningMascot*>();
        ASSERT_TRUE(mascot);
        // Equality with the final level shows that the mascot has already arrived at it, and the
        // next check that nothing is still moving it.
        EXPECT_DOUBLE_EQ(mascot->level(), listeningLevel(moments.at(id).strip.inputLevels));
        EXPECT_FALSE(mascot->animationOfLevel().state() == QAbstractAnimation::Running);
        QImage painted(mascot->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds whatever was in memory. Without this fill, untouched pixels could
        // differ between the two images and fail the comparison by chance.
        painted.fill(Qt::transparent);
        // With DrawChildren alone the window background is left out, so the picture holds only
        // what the widget paints, as the direct painting below does.
        mascot->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage still(mascot->size(), QImage::Format_ARGB32_Premultiplied);
        still.fill(Qt::transparent);
        {
            // The inner block ends the painter before the images are compared, so that all its
            // drawing has reached the image.
            QPainter painter(&still);
            // The same frame as the widget's size gives, at the fixed reference moment. A widget
            // that painted by the wall clock would show another pose.
            mascot->paintAt(painter, ListeningMascot::mascotFrame(mascot->size()), ListeningMascot::referenceEpoch);
        }
        EXPECT_TRUE(painted == still) << "the mascot is drawn at another moment";
    }
}

TEST_F(GalleryCallNotesPanelTest, TheCompactCallMomentsHandTheIslandTheirCallGlanceAndMark) {
    using Kind = MeetingNotesFlow::PillMark::Kind;
    enum class Call { none, video, room };
    struct Row {
        const char* id;
        Call call;
        // Positions in the glance's variant, with the same caution as for the phases: reordering
        // its cases changes these numbers. Empty means no glance, and that is compared.
        std::optional<size_t> glance;  // index of the glance's case
        double glanceAgo;
        Kind mark;
    };
    const std::vector<Row> table = {
        {"K5", Call::video, std::nullopt, 0, Kind::ask},
        {"K6", Call::video, std::nullopt, 0, Kind::offer},
        {"K7", Call::video, std::nullopt, 0, Kind::startingSoon},
        {"K8", Call::video, std::nullopt, 0, Kind::recording},
        {"K9", Call::video, std::nullopt, 0, Kind::muted},
        {"K10", Call::video, std::nullopt, 0, Kind::paused},
        {"K11", Call::none, 1, 0, Kind::none},
        {"K12", Call::none, 0, 2, Kind::none},
        {"K98", Call::none, 3, 2, Kind::none},
        {"K33", Call::none, 2, 2, Kind::none},
        {"K38", Call::room, std::nullopt, 0, Kind::recording},
    };
    const Date now = GalleryMeetings::now();
    const std::vector<GalleryMeetings::CompactMoment> moments = GalleryMeetings::compactMoments();
    const std::vector<GalleryState> states = GalleryMeetings::compactStates();
    // The loop walks three lists by one index, so both lengths are asserted first; a new moment
    // needs a row at the same position.
    ASSERT_EQ(moments.size(), table.size());
    ASSERT_EQ(states.size(), table.size());
    const auto catalogue = callNotesById();
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        const auto& moment = moments[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(moment.id, row.id);
        // Looked up by id in the whole call-notes area, which shows that the moment is listed
        // there under its own name as well.
        EXPECT_EQ(catalogue.at(row.id).name, moment.name);
        EXPECT_EQ(states[i].ground, GalleryState::Ground::compact);
        EXPECT_EQ(states[i].width, 640);
        EXPECT_TRUE(states[i].leading);
        EXPECT_FALSE(states[i].settles);
        EXPECT_TRUE(catalogue.at(row.id).placeholderReason.empty());
        const CompactIslandInput& input = moment.input;
        EXPECT_EQ(input.now, now);
        EXPECT_EQ(input.call.has_value(), row.call != Call::none);
        if (row.call == Call::video) {
            EXPECT_EQ(input.call, GalleryMeetings::videoCall());
            EXPECT_EQ(now.secondsSince1970 - input.call->startedAt.secondsSince1970, 734);
            // 734 seconds are 12 full minutes, 720 seconds, and 14 more, hence 12:14. The label is
            // exact because both dates derive from the same now().
            EXPECT_EQ(input.call->elapsedLabel(now), "12:14");
        }
        if (row.call == Call::room) {
            EXPECT_TRUE(input.call->isInPerson());
            EXPECT_EQ(now.secondsSince1970 - input.call->startedAt.secondsSince1970, 1240);
        }
        // Turns a missing glance into an empty optional, so one comparison covers both its absence
        // and its case.
        EXPECT_EQ(input.callNotes ? std::optional<size_t>(input.callNotes->value.index()) : std::nullopt, row.glance);
        if (row.glance) {
            // Two seconds for a glance that has been up briefly, zero for K11, whose glance begins
            // at this very moment.
            EXPECT_EQ(input.callNotesAt, (Date{now.secondsSince1970 - row.glanceAgo}));
        }
        // A moment may leave its mark function unset. Calling an empty std::function throws, so
        // that case is read as no mark.
        const MeetingNotesFlow::PillMark mark = moment.mark ? moment.mark() : MeetingNotesFlow::PillMark::none();
        EXPECT_EQ(mark.kind, row.mark);
        // Nothing but the call and its notes competes for the island.
        EXPECT_FALSE(input.agentsEnabled);
        EXPECT_FALSE(input.hasMedia);
        EXPECT_EQ(input.shelfCount, 0);
        EXPECT_FALSE(input.keepingAwake);
    }
    // The countdown has three seconds left against the island's present.
    const auto soon = moments[2].mark();
    EXPECT_EQ(soon.startsAt, (Date{now.secondsSince1970 + 3}));
    // Positions 0 and 5 are K5, asking, and K10, paused. Their island input is equal, so the mark
    // alone tells the two pictures apart.
    EXPECT_EQ(moments[0].input, moments[5].input);
    // Position 7 is K12, whose glance is case 0 in the table. std::get throws on any other case,
    // so moving the rows means adjusting these positions.
    const auto ready = std::get<CallNotesGlance::Ready>(moments[7].input.callNotes->value);
    EXPECT_EQ(ready.todos, 2);
}

TEST_F(GalleryCallNotesPanelTest, TheVoiceStatesReadTheirOwnStoredSettingsAndWords) {
    struct Row {
        const char* id;
        std::vector<std::string> words;
    };
    // X15 and X41 must come out empty, so words left over from X41a's settings, or from the
    // person's own, would show up as a failure.
    const std::vector<Row> table = {
        {"X15", {}},
        {"X41", {}},
        {"X41a", {"Brightwell", "Velaroja", "Quintela", "Mariana Costa-Reis", "Zentrix CRM"}},
    };
    std::map<std::string, GalleryState> settings;
    for (GalleryState& state : GallerySettings::states()) settings.emplace(state.id, state);
    for (const Row& row : table) {
        SCOPED_TRACE(row.id);
        const GalleryState& state = settings.at(row.id);
        EXPECT_TRUE(state.placeholderReason.empty());
        std::unique_ptr<QWidget> drawn(state.draw());
        // The drawing is itself the pane, not a holder around it. findChild searches only
        // descendants and would miss it, so the root is cast instead.
        const auto* pane = qobject_cast<DictationPane*>(drawn.get());
        ASSERT_TRUE(pane);
        // Call notes are on, by default and in the call-notes states' own settings: the call rows show.
        EXPECT_TRUE(pane->callLanguageMenu());
        ASSERT_TRUE(pane->knownWordsRow());
        // The order of the words counts too, as the row has to show them as they were stored.
        EXPECT_EQ(pane->knownWordsRow()->words(), row.words);
        // A fixed list is shown, never saved.
        EXPECT_FALSE(pane->knownWordsRow()->saves());
    }
}
