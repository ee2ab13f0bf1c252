// The gallery's Calls window, naming box and live side-window states: the lists against their
// tables, the sample calls as their builders make them, the live record, and the preview library
// they are drawn over, which keeps every change in memory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryLiveTranscript.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetings.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// gtest builds a fresh instance of this fixture for each test, so the pinned fonts and the
// application are set up again before each body runs. The bodies rely on that when they build
// sample pages and real widgets.
class GalleryMeetingsTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

using Speaker = MeetingSpeaker;

// Seconds from the gallery's own present to `at`, negative for the past. It measures against
// GalleryMeetings::now(), not the clock, so a call started a day earlier gives exactly -86400.
double offsetFromNow(Date at) { return at.secondsSince1970 - GalleryMeetings::now().secondsSince1970; }

// False both when the call has no page and when its page lacks the text, so a negative check means
// something only beside a positive one on the same call.
bool hasText(const CallNotesLibrary::Call& call, const std::string& text) {
    return call.page && call.page->find(text) != std::string::npos;
}

// Every file and folder under `root`, as paths relative to it.
std::vector<std::string> entriesUnder(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        found.push_back(fs::relative(entry.path(), root).string());
    // The directory iterator promises no order, so without the sort two listings of the same tree
    // could compare unequal.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// The rows form two unbroken runs in the list of states: K1 to K62, then K53 to K73. A state added
// inside either run needs its row at the same place here, or its neighbour's position check fails.
TEST_F(GalleryMeetingsTest, TheWindowBoxAndSideWindowStatesStandInTheirOrderWithTheirGroundsAndWidths) {
    struct Row {
        const char* id;
        const char* name;
        int width;
    };
    // Position in this table gives the expected order, not the number in the id: K70 to K72 stand
    // between K47 and K48, and K97 between K57 and K58.
    const Row rows[] = {
        {"K1", "Window: a call's notes", 780},
        {"K2", "Window: the transcript", 780},
        {"K3", "Window: notes still being written", 780},
        {"K4", "Window: no calls yet", 780},
        {"K20", "Window: tapped a line, the transcript shows where it was said", 780},
        {"K21", "Window: one-to-one call, names instead of Them", 780},
        {"K28", "Window: notes with minutes the model couldn't write", 780},
        {"K31", "Window: notes written from a Spanish listening of a Catalan stretch", 780},
        {"K32", "Window: \"Catalan from 10:12\", a to-do from the Spanish listening tapped", 780},
        {"K39", "Window: searching \"budget\"", 780},
        {"K40", "Window: a search that finds nothing", 780},
        {"K41", "Window: notes being taken, \"Stop notes\" at the foot of the list", 780},
        {"K42", "Window: a meeting in the room, \"Name people\" beside the tabs", 780},
        {"K43", "Window: \"Who's who\", one voice heard saying its name", 780},
        {"K44", "Window: \"Who's who\" opened again, \"That's me\" and Marc already given", 780},
        {"K45", "Window: the notes once everyone is named", 780},
        {"K46", "Window: the transcript once everyone is named", 780},
        {"K47", "Box: \"Who is Person 3?\" from a name in the transcript", 280},
        {"K70", "Window: a note taken alone, \"Who's who\" offers its one voice", 780},
        {"K71", "Box: \"Who is Someone?\" from a note taken alone", 280},
        {"K72", "Window: a note taken alone, once \"That's me\" is saved", 780},
        {"K48", "Window: a recording held over the window, its name and length", 780},
        {"K49", "Window: a recording being read, a third of the way", 780},
        {"K50", "Window: a recording read, the notes being written", 780},
        {"K61", "Window: Copy pressed mid-call, it says \"Copied\" for a moment", 780},
        {"K62", "Window: Copy pressed beside \"Name people\", \"Copied\" below its icon", 780},
        {"K53", "Side window: following the call as it is written", 360},
        {"K54", "Side window: scrolled up, \"3 new lines\" to come back down", 360},
        {"K55", "Side window: notes paused", 360},
        {"K56", "Side window: call over, the notes being written", 360},
        {"K57", "Side window: the notes are ready, with two to-dos", 360},
        {"K97", "Side window: call saved, its notes written online later", 360},
        {"K58", "Side window: the notes stopped mid-call, the way to what was said", 360},
        {"K58a", "Side window: the notes stopped before a word, and what to do", 360},
        {"K59", "Window: the call that is on, its transcript live", 780},
        {"K60", "Window: the call that is on, its notes tab", 780},
        {"K63", "Side window: your words in grey at the end of your last line as you say them", 360},
        {"K64", "Side window: the other side starts to speak, in grey on a row of its own", 360},
        {"K65", "Side window: the first words, before any line is written", 360},
        {"K66", "Window: the call that is on, words in grey as they are said", 780},
        {"K68", "Side window: a meeting in person, the room as Someone, the cloud once for each run", 360},
        {"K69", "Window: a meeting in person, the cloud and name once for each run", 780},
        {"K73a", "Side window: opened before the transcript is there, getting it", 360},
        {"K73", "Side window: two people told apart while the meeting goes on, Person 2 being named", 360},
    };
    const std::vector<GalleryState> states = GalleryCallNotes::states();
    // Looks a state up by id and returns an iterator into `states`, so positions can be compared
    // with + 1 as well as fields read. An unknown id gives states.end().
    auto at = [&](const std::string& id) {
        return std::find_if(states.begin(), states.end(), [&](const GalleryState& s) { return s.id == id; });
    };
    // The window and box states lead the area; the side windows follow the compact states.
    EXPECT_EQ(at("K1"), states.begin());
    EXPECT_EQ(at("K53"), at("K38") + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        const auto state = at(row.id);
        // An assertion rather than an expectation, because the iterator is dereferenced below; an
        // id that isn't found ends the test here.
        ASSERT_NE(state, states.end());
        // Each row must directly follow the row before it, as K20 follows K4. The first row has no
        // predecessor, and K53 opens the second run, where its place was checked against K38
        // above.
        if (i > 0 && std::string(row.id) != "K53") {
            EXPECT_EQ(state, at(rows[i - 1].id) + 1);
        }
        EXPECT_EQ(state->name, row.name);
        EXPECT_EQ(state->area, "Call notes");
        EXPECT_EQ(state->ground, GalleryState::Ground::window);
        EXPECT_EQ(state->width, row.width);
        EXPECT_TRUE(state->placeholderReason.empty());
        EXPECT_FALSE(state->settles);
        EXPECT_FALSE(state->leading);
    }
}

// Pins the sample that other samples build on: the unsummarised call further down still has these
// seven lines and two jots, so a change here shows there too.
TEST_F(GalleryMeetingsTest, TheStandUpIsGrownThroughItsRecordAndItsPageHoldsItsNotes) {
    const MeetingRecord standUp = GalleryMeetings::standUp();
    EXPECT_EQ(standUp.appId, "google-chrome");
    EXPECT_EQ(standUp.appName, "Google Chrome");
    EXPECT_EQ(standUp.site, MeetingLink::Provider::googleMeet);
    EXPECT_EQ(standUp.startedAt, GalleryMeetings::todayAt(10, 2));
    ASSERT_TRUE(standUp.endedAt);
    // 840 seconds is 14 minutes, so the call runs from 10:02 to 10:16.
    EXPECT_EQ(standUp.endedAt->secondsSince1970 - standUp.startedAt.secondsSince1970, 840);
    EXPECT_EQ(standUp.languages, std::vector<std::string>{"en-GB"});
    ASSERT_TRUE(standUp.event);
    EXPECT_EQ(standUp.event->title, "Launch stand-up");
    // The parentheses around the vector keep the commas inside its braces from being read as
    // separators between the macro's arguments. The one-language list above has no such comma and
    // needs none.
    EXPECT_EQ(standUp.event->attendees,
              (std::vector<std::string>{GalleryMeetings::anaFullName, GalleryMeetings::tomFullName}));
    // The count is asserted first because the next check indexes the third line.
    ASSERT_EQ(standUp.segments.size(), 7u);
    EXPECT_EQ(standUp.segments[2].text, "Ana said she can have the copy by Thursday. The pictures are the slow part.");
    EXPECT_EQ(standUp.jots,
              (std::vector<MeetingJot>{{30, "Ana: copy by Thursday"}, {215, "Ask Tom about the press list"}}));
    EXPECT_EQ(standUp.marks, std::vector<double>{106});
    EXPECT_EQ(standUp.pauses, (std::vector<MeetingPause>{{130, 190}}));

    // The page is searched for phrases rather than compared whole, so its layout may change freely
    // while the summary, to-dos, decisions and an attendee's name must stay.
    const std::string page = GalleryMeetings::standUpPage();
    for (const char* text :
         {"A quick check on the launch.", "Pricing page copy by Thursday", "Check the analytics before the twentieth",
          "Launch stays on the twentieth.", "The pictures are the slowest part of the pricing page."})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    EXPECT_NE(page.find(GalleryMeetings::anaFullName), std::string::npos);
}

TEST_F(GalleryMeetingsTest, TheSampleCallsArePlacedFromTheOnePresentOfTheRun) {
    const Date present = GalleryMeetings::now();
    // Two calls must give the identical value. The exact comparisons in this test depend on it: if
    // the present moved between calls, offsets such as -86400 would be off by a fraction of a
    // second.
    EXPECT_EQ(GalleryMeetings::now(), present);
    const auto calls = GalleryMeetings::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].folder, fs::path("/var/empty/standup"));
    EXPECT_TRUE(calls[0].page);
    EXPECT_EQ(calls[1].folder, fs::path("/var/empty/zoom"));
    EXPECT_EQ(offsetFromNow(calls[1].record.startedAt), -86400);
    // 2280 seconds is 38 minutes.
    EXPECT_EQ(calls[1].record.endedAt->secondsSince1970 - calls[1].record.startedAt.secondsSince1970, 2280);
    EXPECT_EQ(calls[2].record.appId, "discord");
    // Four days are 345600 seconds, so this call ended nine minutes short of four days before the
    // present.
    EXPECT_EQ(offsetFromNow(*calls[2].record.endedAt), -345060);
    // The last two calls are bare list entries with no page, lines or event, unlike the stand-up
    // at the front, which has its page.
    for (const auto& call : {calls[1], calls[2]}) {
        EXPECT_FALSE(call.page);
        EXPECT_TRUE(call.record.segments.empty());
        EXPECT_FALSE(call.record.event);
    }

    // Starts 60 seconds before the present and ends at it. The event is a new one, with its own
    // title, no attendees and the call's own start, while the lines and jots are still the
    // stand-up's.
    const auto justNow = GalleryMeetings::unsummarised();
    EXPECT_EQ(offsetFromNow(justNow.record.startedAt), -60);
    EXPECT_EQ(*justNow.record.endedAt, present);
    EXPECT_EQ(justNow.record.event->title, "Design review");
    EXPECT_TRUE(justNow.record.event->attendees.empty());
    EXPECT_EQ(justNow.record.event->start, justNow.record.startedAt);
    // The stand-up's lines stay, up to 212 s into a call 60 s long.
    EXPECT_EQ(justNow.record.segments.size(), 7u);
    EXPECT_EQ(justNow.record.jots.size(), 2u);
    EXPECT_FALSE(justNow.page);

    const auto overrun = GalleryMeetings::overrun();
    EXPECT_EQ(overrun.record.segments.size(), 9u);
    EXPECT_EQ(overrun.record.event->title, "Quarterly planning");
    // The expected sentence is built by Stretch itself, so rewording it there doesn't break this
    // check; what is pinned is that the page names this exact stretch.
    EXPECT_TRUE(hasText(overrun, MeetingNotes::Stretch{1930, 2645}.sentence()));

    const auto checkIn = GalleryMeetings::checkIn();
    EXPECT_EQ(checkIn.record.event->oneToOne(), GalleryMeetings::marianaFullName);
    EXPECT_EQ(checkIn.record.segments.size(), 4u);

    // A sample recording has no end time and no lines; it carries a file name and a length
    // instead, and counts as a meeting in person.
    const auto recording = GalleryMeetings::recording();
    EXPECT_FALSE(recording.record.endedAt);
    EXPECT_TRUE(recording.record.segments.empty());
    EXPECT_EQ(recording.record.recording, (MeetingRecording{"Shop handover.m4a", 2400}));
    EXPECT_TRUE(recording.record.isInPerson());
}

TEST_F(GalleryMeetingsTest, TheCatalanCallSwitchesOnceEveryLineIsInAndItsNotesSayWhatTheyWereWrittenFrom) {
    const auto venue = GalleryMeetings::intoCatalan();
    const MeetingRecord& record = venue.record;
    ASSERT_EQ(record.segments.size(), 9u);
    // From the seams on, each side's lines are the Catalan ones; the Spanish they replaced is kept.
    for (const MeetingSegment& line : record.segments) {
        // Each side has its own seam: theirs at 612 seconds, which is 10:12, and mine at 640,
        // which is 10:40. A line of theirs starting at 620 has switched, while one of mine at 620
        // has not.
        const bool switched =
            (line.speaker == Speaker::them && line.start >= 612) || (line.speaker == Speaker::me && line.start >= 640);
        // Comparing the two booleans checks both directions: a line past its seam must open with
        // one of these Catalan phrases, and a line before it must not.
        EXPECT_EQ(line.text.starts_with("Per cert") || line.text.starts_with("Jo li") ||
                      line.text.starts_with("Perfecte") || line.text.starts_with("Sí, divendres"),
                  switched)
            << line.text;
    }
    // The replaced Spanish lines live in `shadow`, apart from `segments`, so the nine lines above
    // don't include them. Their language is written with an underscore, unlike the hyphen in the
    // stand-up's "en-GB".
    ASSERT_EQ(record.shadow.size(), 4u);
    for (const MeetingShadowLine& kept : record.shadow) EXPECT_EQ(kept.language, "es_ES");
    EXPECT_TRUE(hasText(venue, "Written from a Spanish version of the call"));
    // The to-do stays in Spanish although the lines from the seam on are Catalan, since the notes
    // were written from the Spanish version.
    EXPECT_TRUE(hasText(venue, "Llamar al local para bajar a tres mil"));
    EXPECT_TRUE(hasText(venue, GalleryMeetings::jordiFullName));
}

TEST_F(GalleryMeetingsTest, RoomAndAloneRenderTheirPageFirstAndThenTakeTheNamesGiven) {
    // One call with the phrases its page must and must not hold. `what` goes into the failure
    // trace.
    struct Case {
        const char* what;
        CallNotesLibrary::Call call;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // Each entry is a voice number, a name and whether the voice is the user's own. Voice 1 has an
    // empty name and the flag set, so the page shows it as "You".
    const std::vector<MeetingVoiceName> everyone{{1, "", true}, {2, "Marc", false}, {3, "Núria", false}};
    // The cases come in pairs whose lists mirror each other: naming must bring in the given name
    // and also remove the placeholder. The voice of a note taken alone is number 0, and the dash
    // before "Someone" or "You" ties the match to an attribution rather than to the word anywhere
    // in the text.
    const Case cases[] = {
        {"a room with no names", GalleryMeetings::room({}), {"Person 3", "Person 1"}, {"Núria"}},
        {"a room with everyone named", GalleryMeetings::room(everyone), {"Núria", "You"}, {"Person 3", "Person 1"}},
        {"alone with no names", GalleryMeetings::alone({}), {"\u2014 Someone"}, {"\u2014 You"}},
        {"alone, that's me", GalleryMeetings::alone({{0, "", true}}), {"\u2014 You"}, {"\u2014 Someone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* text : c.present) EXPECT_TRUE(hasText(c.call, text)) << text;
        // A call without a page would pass this loop, but the loop above has already failed it, as
        // each case expects at least one phrase.
        for (const char* text : c.absent) EXPECT_FALSE(hasText(c.call, text)) << text;
        EXPECT_TRUE(c.call.record.isInPerson());
    }
    // The record keeps the names as given, including the nameless "that's me" entry, hence three.
    EXPECT_EQ(GalleryMeetings::room(everyone).record.names.size(), 3u);
    EXPECT_TRUE(GalleryMeetings::room({}).record.names.empty());
}

TEST_F(GalleryMeetingsTest, TodayAtIsTheLocalHourOfThePresentsDay) {
    // A fixed present passed in by hand makes the result independent of the clock. The local day
    // is worked out with localtime_r, so the test carries no time zone of its own.
    const Date present{1'790'000'000};
    const auto seconds = static_cast<std::time_t>(present.secondsSince1970);
    std::tm day{};
    ASSERT_TRUE(localtime_r(&seconds, &day));
    // Midnight is among the pairs because it lies on the edge of the day: it must be the start of
    // the present's day, not of the next one.
    for (auto [hour, minute] : {std::pair{9, 30}, std::pair{10, 2}, std::pair{12, 38}, std::pair{0, 0}}) {
        // Packs the time into one number for the trace, so 12:38 shows as 1238.
        SCOPED_TRACE(hour * 100 + minute);
        const Date at = GalleryMeetings::todayAt(hour, minute, present);
        const auto placed = static_cast<std::time_t>(at.secondsSince1970);
        std::tm shown{};
        ASSERT_TRUE(localtime_r(&placed, &shown));
        EXPECT_EQ(shown.tm_hour, hour);
        EXPECT_EQ(shown.tm_min, minute);
        EXPECT_EQ(shown.tm_sec, 0);
        // The day of the year shows that the hour was placed on the present's own local day.
        EXPECT_EQ(shown.tm_yday, day.tm_yday);
    }
}

TEST_F(GalleryMeetingsTest, TheLiveRecordFollowsTheClockAndNumbersTheRoomsVoicesInPairsOfRows) {
    // The four arguments of the live record, then the line count and how many seconds before now
    // the call must have started.
    struct Case {
        bool ended, said, inPerson, twoPeople;
        size_t lines;
        double startsAgo;
    };
    // A call still on started 765 seconds ago and has 10 lines; one that is over started 900
    // seconds ago and has 13. With nothing said there are no lines in either case, but the start
    // stays the same.
    const Case cases[] = {
        {false, true, false, false, 10, 765}, {true, true, false, false, 13, 900}, {false, false, false, false, 0, 765},
        {true, false, false, false, 0, 900},  {false, true, true, false, 10, 765}, {true, true, true, true, 13, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + std::to_string(c.said) + std::to_string(c.inPerson) +
                     std::to_string(c.twoPeople));
        // Unlike the samples above, this record is placed from the running clock, so its exact
        // start can't be known. Reading the clock on both sides of the build gives bounds that the
        // start must fall between.
        const double before = Date::now().secondsSince1970;
        const MeetingRecord record = GalleryLiveTranscript::record(c.ended, c.said, c.inPerson, c.twoPeople);
        const double after = Date::now().secondsSince1970;
        EXPECT_GE(record.startedAt.secondsSince1970, before - c.startsAgo);
        EXPECT_LE(record.startedAt.secondsSince1970, after - c.startsAgo);
        EXPECT_EQ(record.endedAt.has_value(), c.ended);
        if (record.endedAt) {
            // Started 900 seconds ago and 785 long, an ended call finished 115 seconds before it
            // was built.
            EXPECT_EQ(record.endedAt->secondsSince1970 - record.startedAt.secondsSince1970, 785);
        }
        ASSERT_EQ(record.segments.size(), c.lines);
        EXPECT_EQ(record.isInPerson(), c.inPerson);
        // An event goes with a call, not with a meeting in person, so exactly one of the two holds
        // in each case.
        EXPECT_EQ(record.event.has_value(), !c.inPerson);
        EXPECT_FALSE(record.site);
        for (size_t n = 0; n < record.segments.size(); ++n) {
            const MeetingSegment& line = record.segments[n];
            EXPECT_EQ(line.speaker, n % 2 == 0 ? Speaker::them : Speaker::me) << n;
            std::optional<int64_t> person;
            // Rows alternate between them and me, and with two people the even rows alternate
            // again: rows 0, 4, 8 and 12 are voice 1, rows 2, 6 and 10 are voice 2. My rows, and
            // all rows without two people, carry no number.
            if (c.twoPeople && n % 2 == 0) person = n % 4 == 0 ? 1 : 2;
            EXPECT_EQ(line.person, person) << n;
        }
    }
    // The last line of a call still on ends three seconds before the moment it is built.
    const MeetingRecord live = GalleryLiveTranscript::record(false, true, false, false);
    EXPECT_EQ(live.segments.back().end, 762);
}

TEST_F(GalleryMeetingsTest, APreviewLibraryNamesAndAnswersInMemoryAndTouchesNoDisk) {
    // Taken before any library exists, so whatever a library or window writes under this root
    // shows up in the comparison at the end.
    const auto before = entriesUnder(home.root());
    {
        auto library = GalleryMeetings::sampleLibrary();
        EXPECT_TRUE(library->isPreview());
        EXPECT_TRUE(library->loaded());
        ASSERT_EQ(library->calls().size(), 3u);
        library->reload();
        // A preview answers reload() without starting a load, so the count stays at zero.
        EXPECT_EQ(library->loadsStarted(), 0u);

        // Naming a voice of the room rewrites its page in memory.
        CallNotesLibrary::Preview preview;
        preview.calls = {GalleryMeetings::room({})};
        auto room = GalleryMeetings::previewLibrary(std::move(preview));
        // The call is fetched with front() again after each change, so the checks read what the
        // library holds now and not a copy or reference from before the change.
        room->name(room->calls().front(), {{3, "Núria", false}});
        ASSERT_TRUE(room->calls().front().page);
        EXPECT_NE(room->calls().front().page->find("Núria will ask Laura"), std::string::npos);
        // Just the voice that was named is recorded, not the others in the room.
        EXPECT_EQ(room->calls().front().record.names.size(), 1u);

        // A word answer changes the lines and the page of that call alone.
        room->check(room->calls().front(), CallNotesLibrary::WordAnswer{"Lara", {"Laura"}, true, std::nullopt});
        // "Laura" doesn't contain "Lara", so this can't be met by the line as it was before the
        // answer.
        EXPECT_NE(room->calls().front().record.segments[4].text.find("Lara"), std::string::npos);

        // The page drawn over a library, twice, keeps each drawing's library apart.
        std::unique_ptr<QWidget> first(GalleryMeetings::window(GalleryMeetings::sampleLibrary()));
        std::unique_ptr<QWidget> second(GalleryMeetings::window(GalleryMeetings::sampleLibrary()));
        auto* one = first->findChild<CallNotesView*>();
        auto* other = second->findChild<CallNotesView*>();
        // findChild gives null when there is no such child, and two nulls would compare equal
        // below, so both are asserted first.
        ASSERT_TRUE(one && other);
        EXPECT_NE(one, other);
    }
    // The block above has closed, so the libraries and windows are gone. Running the pending
    // events lets work they queued happen before the folder is listed again.
    QCoreApplication::processEvents();
    EXPECT_EQ(entriesUnder(home.root()), before);
    // The samples' folders lie outside the listed root, so the comparison above can't see them and
    // they need checks of their own.
    EXPECT_FALSE(fs::exists("/var/empty/standup"));
    EXPECT_FALSE(fs::exists("/var/empty/room"));
}
