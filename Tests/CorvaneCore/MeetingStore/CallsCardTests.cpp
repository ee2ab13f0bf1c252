/*
 * Checks the texts, rows and counts of a card listing finished calls, together with its search
 * rules and the list of people on a call. Records are built in memory and handed over with the
 * current time and a calendar, so zone, locale and first weekday come from the test and not from
 * the machine. Display texts also depend on the process-wide language, which the fixture sets to
 * English around its tests. Search is checked both on raw strings and on needles prepared once and
 * reused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using CallsCard::Calendar;

namespace {

const Calendar kBritish{"Europe/Madrid", "en_GB"};   // weeks start on Monday
const Calendar kAmerican{"Europe/Madrid", "en_US"};  // weeks start on Sunday

// Madrid wall times.
const Date kSunNoon{1772967600};     // 2026-03-08 12:00
// Many tests build on this moment; adding hours to it stays on the same Wednesday as long as the
// sum is under 14.5 hours.
const Date kWedMorning{1772613000};  // 2026-03-04 09:30
const Date kNewYear{1767223800};     // 2026-01-01 00:30

// Without minutes the record gets no end, which is how the tests describe a call still running.
MeetingRecord call(Date start, std::optional<double> minutes, std::string appId = "us.zoom.xos") {
    MeetingRecord record;
    record.appId = std::move(appId);
    record.appName = "Zoom";
    record.startedAt = start;
    if (minutes) record.endedAt = start.addingSeconds(*minutes * 60);
    return record;
}

// Without a person the segment belongs to the other side as a whole, which the people list reports
// as voice 0.
MeetingSegment them(double at, std::optional<int64_t> person = std::nullopt) {
    return MeetingSegment(MeetingSpeaker::them, at, at + 2, "hola " + std::to_string(at), person);
}

// The language is global state and one test switches it to Spanish. Resetting it on both sides
// keeps the exact English texts valid in any order of the fixture's tests, and leaves English
// behind for the plain tests that also compare names such as "You".
class CallsCardTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
    void TearDown() override { l10n::setUp("en"); }
};

}  // namespace

// Nine finished calls and a running one compete for six rows. The order is by start, newest first,
// then by folder name, so the three calls that start at 15:30 lead and "call 5", "call 4" and
// "call 3" fill the rest.
TEST_F(CallsCardTest, RowsKeepTheNewestSixFinishedCallsAndReadOnlyTheirPages) {
    std::vector<CallsCard::StoredCall> calls;
    for (int i = 0; i < 7; ++i)
        calls.push_back({"/m/call " + std::to_string(i), call(kWedMorning.addingSeconds(i * 3600.0), 30)});
    // This is the newest start of all, so it would take the first row if running calls were not
    // left out before sorting and cutting.
    calls.push_back({"/m/running", call(kWedMorning.addingSeconds(10 * 3600.0), std::nullopt)});
    // Same start as "call 6": the greater folder name comes first; "é" composed and decomposed are one.
    calls.push_back({"/m/call 6b", call(kWedMorning.addingSeconds(6 * 3600.0), 30)});
    calls.push_back({"/m/call 6\u00e9", call(kWedMorning.addingSeconds(6 * 3600.0), 30)});

    std::vector<std::string> read;
    auto page = [&](const std::filesystem::path& folder) -> std::optional<std::string> {
        // Noting each folder proves that pages are fetched only for the six rows shown, once each
        // and in row order; "call 0" to "call 2" must never be opened.
        read.push_back(folder.filename().string());
        if (folder.filename() == "call 5") return "## To-dos\n- [ ] one\n- [ ] two\n- [x] done\n";
        return std::nullopt;
    };
    auto rows = CallsCard::rows(calls, page);
    std::vector<std::string> folders;
    for (const auto& row : rows) folders.push_back(row.folder);
    const std::vector<std::string> expected = {"call 6\u00e9", "call 6b", "call 6", "call 5", "call 4", "call 3"};
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(read, expected);
    // Two boxes are open and the ticked one is not counted. A row whose page is missing shows 0
    // instead of failing.
    EXPECT_EQ(rows[3].todos, 2);
    EXPECT_EQ(rows[0].todos, 0);
    EXPECT_EQ(rows[0].endedAt, rows[0].startedAt.addingSeconds(1800));
    // Nobody spoke and nobody was invited, so only the user counts, and a crowd is reported from
    // three people up.
    EXPECT_EQ(rows[0].people, 1);
    EXPECT_FALSE(rows[0].crowd());

    EXPECT_TRUE(CallsCard::rows({}, page).empty());
    EXPECT_EQ(CallsCard::thisWeek({}, kSunNoon, kBritish), 0);
    // The running call counts neither as a row nor in the week; calls past the six rows still count.
    EXPECT_EQ(CallsCard::thisWeek(calls, kSunNoon, kBritish), 9);
    // All these calls were on Wednesday, and the American week only began on Sunday the 8th.
    EXPECT_EQ(CallsCard::thisWeek(calls, kSunNoon, kAmerican), 0);
}

// Walks down the sources of a row title: event, then recording or topic, then the site or app. A
// source that holds nothing usable must give way to the next, so a title of spaces counts as no
// title.
TEST_F(CallsCardTest, RowTitlesPeopleAndRecordings) {
    struct Case {
        const char* name;
        MeetingRecord record;
        std::string title;
        int64_t people;
        bool fromRecording;
    };
    auto blankEventWithRecording = call(kWedMorning, 10);
    blankEventWithRecording.event = MeetingEvent{"   ", kWedMorning, {}};
    // The file name becomes the title without its extension.
    blankEventWithRecording.recording = MeetingRecording{"standup-notes.m4a", 600};
    auto unknownSite = call(kWedMorning, 10, "org.mozilla.firefox");
    unknownSite.appName = "Firefox";
    // An unknown provider has no name to show, so the title uses the app's name, Firefox; the
    // known one below replaces it with Google Meet.
    unknownSite.site = MeetingLink::Provider::unknown;
    auto meetSite = unknownSite;
    meetSite.site = MeetingLink::Provider::googleMeet;
    auto crowd = call(kWedMorning, 10);
    // The blank attendee is dropped, which leaves three guests plus the user: 4.
    crowd.event = MeetingEvent{"Planning", kWedMorning, {"Ana", " Luis ", "  ", "Eva"}};
    // A meeting in the room has no user added by default, so with no voices heard the count is 0,
    // where an online call would give 1.
    auto room = call(kWedMorning, 10, std::string(OngoingCall::inPersonAppId));
    room.topic = "Budget";

    Case cases[] = {
        {"blank event, recording", blankEventWithRecording, "standup-notes", 1, true},
        {"unknown site", unknownSite, "Call in Firefox", 1, false},
        {"known site", meetSite, "Call in Google Meet", 1, false},
        {"attendees", crowd, "Planning", 4, false},
        {"room with topic", room, "Budget", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page reader may be null; the rows are then built without reading any page.
        auto rows = CallsCard::rows({{"/m/x", c.record}}, nullptr);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].title, c.title);
        EXPECT_EQ(rows[0].people, c.people);
        EXPECT_EQ(rows[0].fromRecording, c.fromRecording);
        EXPECT_EQ(rows[0].crowd(), c.people > 2 ? std::optional<int64_t>(c.people) : std::nullopt);
    }
}

// Both ends of the week are included: Monday 9 March 00:00, where the next British week opens,
// still counts for the British calendar, while Saturday the 14th does not. Calls later than the
// given now count as well, as long as they fall in the week.
TEST_F(CallsCardTest, WeekFollowsTheLocalesFirstWeekday) {
    // Sunday noon: the British week began on Monday 2 March, the American one this midnight.
    struct Case {
        const char* when;
        Date start;
        bool british;
        bool american;
    } cases[] = {
        {"Sun 1 Mar 23:59", Date{1772405940}, false, false}, {"Mon 2 Mar 00:00", Date{1772406000}, true, false},
        {"Sat 7 Mar 23:59", Date{1772924340}, true, false},  {"Sun 8 Mar 10:00", Date{1772960400}, true, true},
        {"Mon 9 Mar 00:00", Date{1773010800}, true, true},   {"Sat 14 Mar 23:59", Date{1773529140}, false, true},
    };
    std::vector<CallsCard::StoredCall> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::vector<CallsCard::StoredCall> one = {{"/m/x", call(c.start, 5)}};
        EXPECT_EQ(CallsCard::thisWeek(one, kSunNoon, kBritish), c.british ? 1 : 0);
        EXPECT_EQ(CallsCard::thisWeek(one, kSunNoon, kAmerican), c.american ? 1 : 0);
        all.push_back(one[0]);
    }
    // It starts inside both weeks, so the totals below would be 5 and 4 if a call without an end
    // were counted.
    all.push_back({"/m/running", call(Date{1772960400}, std::nullopt)});
    EXPECT_EQ(CallsCard::thisWeek(all, kSunNoon, kBritish), 4);
    EXPECT_EQ(CallsCard::thisWeek(all, kSunNoon, kAmerican), 3);
}

// Headings go by calendar day, not by hours elapsed: two minutes across midnight already make
// "Yesterday", while 20 minutes within one night stay "Today". Older days show the weekday within
// the current year and the year otherwise.
TEST_F(CallsCardTest, DayHeadingsAcrossMidnightAndTheYear) {
    struct Case {
        Date date;
        Date now;
        const char* british;
        const char* american;
    } cases[] = {
        {Date{1767222600}, kNewYear, "Today", "Today"},                    // 00:10 the same night
        {Date{1767221940}, kNewYear, "Yesterday", "Yesterday"},            // 23:59 the evening before
        {Date{1767085200}, kNewYear, "30 Dec 2025", "Dec 30, 2025"},       // last year: the year, no weekday
        {kWedMorning, kSunNoon, "Wed, 4 Mar", "Wed, Mar 4"},               // this year: weekday, no year
        {Date{1772924340}, kSunNoon, "Yesterday", "Yesterday"},            // Sat 23:59
        {Date{1772924340}, Date{1773010800}, "Sat, 7 Mar", "Sat, Mar 7"},  // Mon 00:00: two days back
        {Date{1773010740}, Date{1773010860}, "Yesterday", "Yesterday"},    // Sun 23:59 seen at Mon 00:01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.british);
        EXPECT_EQ(CallsCard::dayHeading(c.date, c.now, kBritish), c.british);
        // The plain day and the day heading follow the same rules; only the order of day and month
        // changes with the locale.
        EXPECT_EQ(CallsCard::day(c.date, c.now, kAmerican), c.american);
    }
    // The zone decides the day: 23:59 in Madrid is already the next day in Tokyo.
    EXPECT_EQ(CallsCard::dayHeading(Date{1767221940}, kNewYear, {"Asia/Tokyo", "en_GB"}), "Today");
}

TEST_F(CallsCardTest, DaysGroupRowsNewestDayFirst) {
    // Only folder and start matter for grouping; the other fields are fillers that must come back
    // unchanged, since whole rows are compared.
    auto row = [](const char* folder, Date start) {
        return CallsCard::Row{folder, "t", start, start, 0, "b", {}, {}, false};
    };
    std::vector<CallsCard::Row> rows = {
        row("wed early", kWedMorning),
        row("sun", Date{1772960400}),
        row("wed late", kWedMorning.addingSeconds(5 * 3600)),
        row("sat", Date{1772924340}),
    };
    auto days = CallsCard::days(rows, kSunNoon, kBritish);
    ASSERT_EQ(days.size(), 3u);
    // A day is dated by its first midnight in Madrid, here Sunday 8 March 00:00, and not by its
    // earliest call.
    EXPECT_EQ(days[0], (CallsCard::Day{Date{1772924400}, "Today", {rows[1]}}));
    EXPECT_EQ(days[1], (CallsCard::Day{Date{1772838000}, "Yesterday", {rows[3]}}));
    // The days are sorted, but the rows inside one keep the order they came in: the early
    // Wednesday call stays ahead of the late one.
    EXPECT_EQ(days[2], (CallsCard::Day{Date{1772578800}, "Wed, 4 Mar", {rows[0], rows[2]}}));
    EXPECT_TRUE(CallsCard::days({}, kSunNoon, kBritish).empty());
}

TEST_F(CallsCardTest, ClockAndLengthTexts) {
    // The call ends at 10:12:10; the ten extra seconds must not change the clock or the 42
    // minutes.
    const Date end = kWedMorning.addingSeconds(42 * 60 + 10);
    EXPECT_EQ(CallsCard::time(kWedMorning, kBritish), "09:30");
    // The American form puts a narrow no-break space before AM, so a plain space would not match.
    EXPECT_EQ(CallsCard::time(kWedMorning, kAmerican), "9:30\u202fAM");
    // This form takes an offset in seconds from the start. Negative and NaN offsets count as 0,
    // and 61 seconds reach the next minute.
    EXPECT_EQ(CallsCard::time(-5, kWedMorning, kBritish), "09:30");
    EXPECT_EQ(CallsCard::time(std::nan(""), kWedMorning, kBritish), "09:30");
    EXPECT_EQ(CallsCard::time(61, kWedMorning, kBritish), "09:31");
    EXPECT_EQ(CallsCard::clock(kWedMorning, end, kBritish), "09:30\u201310:12");
    EXPECT_EQ(CallsCard::span(kWedMorning, end, kBritish), "09:30\u201310:12 \u00b7 42 min");
    // Of the combined forms, when gives start and length, header adds the end, and dayAndClock
    // leaves the length out. For a running call the first two say "now" where the last just stops
    // at the start.
    EXPECT_EQ(CallsCard::when(kWedMorning, end, kSunNoon, kBritish), "Wed, 4 Mar 09:30 \u00b7 42 min");
    EXPECT_EQ(CallsCard::when(kWedMorning, std::nullopt, kSunNoon, kBritish), "Wed, 4 Mar 09:30 \u00b7 now");
    EXPECT_EQ(CallsCard::header(kWedMorning, end, kSunNoon, kBritish), "Wed, 4 Mar 09:30\u201310:12 \u00b7 42 min");
    EXPECT_EQ(CallsCard::header(kWedMorning, std::nullopt, kSunNoon, kBritish), "Wed, 4 Mar 09:30 \u00b7 now");
    EXPECT_EQ(CallsCard::dayAndClock(kWedMorning, end, kSunNoon, kBritish), "Wed, 4 Mar 09:30\u201310:12");
    EXPECT_EQ(CallsCard::dayAndClock(kWedMorning, std::nullopt, kSunNoon, kBritish), "Wed, 4 Mar 09:30");

    // Minutes are rounded, not cut: 90 s is 1.5 and gives 2, 149 s is 2.48 and gives 2. Nothing
    // goes below 1 min, not even an end before the start, and an hour stays 60 min.
    const std::pair<double, const char*> lengths[] = {
        {29, "1 min"}, {90, "2 min"}, {149, "2 min"}, {-300, "1 min"}, {3600, "60 min"}};
    for (const auto& [seconds, text] : lengths) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(CallsCard::length(kWedMorning, kWedMorning.addingSeconds(seconds)), text);
    }
}

TEST_F(CallsCardTest, CountAndButtonTextsInTwoLanguages) {
    using Button = MeetingNotesFlow::HandButton;
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        // The texts must follow a switch of language while the process runs, so nothing that was
        // looked up in English may be reused for the Spanish pass.
        l10n::setUp(language);
        bool es = std::string(language) == "es";
        // Zero or less gives no text at all, so the card has nothing to show instead of "0
        // to-dos".
        EXPECT_EQ(CallsCard::todos(0), std::nullopt);
        EXPECT_EQ(CallsCard::todos(-1), std::nullopt);
        EXPECT_EQ(CallsCard::todos(1), es ? "1 tarea" : "1 to-do");
        EXPECT_EQ(CallsCard::todos(3), es ? "3 tareas" : "3 to-dos");
        EXPECT_EQ(CallsCard::weekLine(0), std::nullopt);
        EXPECT_EQ(CallsCard::weekLine(1), es ? "1 llamada esta semana" : "1 call this week");
        EXPECT_EQ(CallsCard::weekLine(12), es ? "12 llamadas esta semana" : "12 calls this week");
        EXPECT_EQ(CallsCard::handLabel(Button::takeNotes), es ? "Tomar notas" : "Take notes");
        // Both ways of starting share one label; only the help text tells a call from a meeting in
        // the room.
        EXPECT_EQ(CallsCard::handLabel(Button::takeNotesOfCall), CallsCard::handLabel(Button::takeNotes));
        EXPECT_EQ(CallsCard::handLabel(Button::stop), es ? "Parar las notas" : "Stop notes");
        EXPECT_EQ(CallsCard::handHelp(Button::takeNotesOfCall),
                  es ? "Toma notas de la llamada en la que estás" : "Takes notes of the call you're on");
        // While busy there is no label, but the help is an empty string and not a missing value.
        EXPECT_EQ(CallsCard::handLabel(Button::busy), std::nullopt);
        EXPECT_EQ(CallsCard::handHelp(Button::busy), "");
        EXPECT_EQ(CallsCard::when(kWedMorning, std::nullopt, kWedMorning, kBritish),
                  es ? "Hoy 09:30 \u00b7 ahora" : "Today 09:30 \u00b7 now");
    }
    // The loop ends in Spanish, and the literals below are English.
    l10n::setUp("en");
    EXPECT_EQ(CallsCard::handHelp(Button::takeNotes),
              "Takes notes of a meeting in the room, through this computer's microphone");
    EXPECT_EQ(CallsCard::handHelp(Button::stop), "Stops the notes and writes them up");
    // Looked up once: the same text object on every call.
    EXPECT_EQ(&CallsCard::title(), &CallsCard::title());
    EXPECT_EQ(CallsCard::title(), "Calls");
    EXPECT_EQ(CallsCard::allCalls(), "All calls");
    EXPECT_EQ(CallsCard::emptyTitle(), "No calls yet");
    EXPECT_EQ(CallsCard::emptyLine(), "Notes from your calls will show here.");
    EXPECT_EQ(CallsCard::emptyRoomLine(), "For a meeting in the room, press Take notes.");
}

TEST_F(CallsCardTest, OpenTodosCountOnlyUntickedBoxes) {
    // A missing page and an empty one both count as no to-dos.
    EXPECT_EQ(CallsCard::openTodos(std::nullopt), 0);
    EXPECT_EQ(CallsCard::openTodos(std::string("# T\n\n- [ ] open\n- [x] done\n- plain\n")), 1);
    EXPECT_EQ(CallsCard::openTodos(std::string("")), 0);
}

// Every word must be found inside some text, but the words may sit in different texts and in any
// order. A word may be part of a longer one, yet it cannot be pieced together from two texts: "ab"
// is not found in "a" and "b". Unicode spaces separate words too, and a query without words
// matches even a call without texts.
TEST_F(CallsCardTest, SearchMatchesEveryWordIgnoringCaseAndDiacritics) {
    struct Case {
        const char* query;
        std::vector<std::string> texts;
        bool matches;
    } cases[] = {
        {"", {}, true},
        {" \t\u2003\n", {"x"}, true},
        {"Café budget", {"cafe", "the Budget"}, true},
        {"cafe budget", {"cafe"}, false},
        {"CAFÉ", {"un cafe\u0301 solo"}, true},
        {"naïve", {"NAIVE plan"}, true},
        {"STRASSE", {"Hauptstra\u00dfe"}, true},
        {"x", {}, false},
        {"ana\u00a0luis", {"Luis", "ana"}, true},
        {"ab", {"a", "b"}, false},
        {"bud", {"the", "Budget"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(CallsCard::matches(c.query, c.texts), c.matches);
        // Folded once and searched again, the texts answer the same.
        EXPECT_EQ(CallsCard::matches(CallsCard::queryNeedles(c.query), CallsCard::searchText(c.texts)), c.matches);
    }
}

// A query narrows another when each word of the wider one lies inside some word of the narrower.
// Any text that matches the narrower then also matches the wider: "x budget" narrows "dge" because
// "budget" contains it. The reverse fails as soon as one wider word has no home, as "z" in "budget
// z" against "budget".
TEST_F(CallsCardTest, AQueryNarrowsAnotherWhenEachOfItsWordsHoldsOneOfTheOthers) {
    struct Case {
        const char* narrower;
        const char* wider;
        bool narrows;
    } cases[] = {
        {"bu", "b", true},
        {"budget", "budge", true},
        {"Budget", "bud", true},
        {"budget z", "budget", true},
        {"budget", "budget z", false},
        {"b", "bu", false},
        {"x budget", "dge", true},
        {"", "", true},
        {"a", "", true},
        {"", "a", false},
        {"café", "CAFE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.narrower) + " / " + c.wider);
        EXPECT_EQ(CallsCard::narrows(CallsCard::queryNeedles(c.narrower), CallsCard::queryNeedles(c.wider)), c.narrows);
    }
}

TEST(MeetingRecordShownEnd, EndRecordingOrNone) {
    auto finished = call(kWedMorning, 10);
    EXPECT_EQ(finished.shownEnd(), kWedMorning.addingSeconds(600));
    finished.recording = MeetingRecording{"a.m4a", 90};
    // A real end wins over the recording's length: 600 s stays although the recording lasts 90.
    EXPECT_EQ(finished.shownEnd(), kWedMorning.addingSeconds(600));
    auto read = call(kWedMorning, std::nullopt);
    read.recording = MeetingRecording{"a.m4a", 95.5};
    // Without an end, the recording's length is added to the start.
    EXPECT_EQ(read.shownEnd(), kWedMorning.addingSeconds(95.5));
    EXPECT_EQ(call(kWedMorning, std::nullopt).shownEnd(), std::nullopt);
}

// Each case gives the people to list and a separate count, because the two can differ. Online, the
// user comes first whether or not they spoke; in a room, only voices that were heard are listed.
TEST(CallPeople, PeopleAndCount) {
    using P = CallPeople::Person;
    const P you{"You", true, std::nullopt};
    const std::string room(OngoingCall::inPersonAppId);
    struct Case {
        const char* name;
        MeetingRecord record;
        std::vector<P> people;
        int64_t count;
    };
    std::vector<Case> cases;

    auto alone = call(kWedMorning, 10);
    cases.push_back({"nobody spoke", alone, {you}, 1});

    auto theySpoke = alone;
    // Speech without a voice number is one unnamed person, "Them", with voice 0.
    theySpoke.segments = {them(1)};
    cases.push_back({"the other side spoke", theySpoke, {you, {"Them", false, 0}}, 2});

    auto voices = alone;
    voices.segments = {them(1, 1), them(5, 2), them(9, 3)};
    // Names are compared without case, so voice 3 merges into voice 1 and the list keeps the first
    // spelling. Voice 2 has no name and is called by its number.
    voices.names = {{1, "Ana", false}, {3, "ANA", false}};
    cases.push_back({"numbered voices, one name twice", voices, {you, {"Ana", false, 1}, {"Person 2", false, 2}}, 3});

    auto invited = alone;
    // With nobody heard, the guests are listed by invitation and carry no voice.
    invited.event = MeetingEvent{"Sync", kWedMorning, {"Ana", "  ", "Luis", "Eva"}};
    cases.push_back({"attendees", invited, {you, {"Ana", false, {}}, {"Luis", false, {}}, {"Eva", false, {}}}, 4});

    auto fewerVoicesThanInvited = voices;
    // Five guests and the user make 6, more than the three people heard, so the count takes the
    // larger number while the list keeps to the voices.
    fewerVoicesThanInvited.event = MeetingEvent{"Sync", kWedMorning, {"A", "B", "C", "D", "E"}};
    cases.push_back(
        {"count takes the invitation", fewerVoicesThanInvited, {you, {"Ana", false, 1}, {"Person 2", false, 2}}, 6});

    auto oneToOne = theySpoke;
    // A single guest can only be the other side, so the unnumbered voice takes that name.
    oneToOne.event = MeetingEvent{"1:1", kWedMorning, {"Marta"}};
    cases.push_back({"one other attendee", oneToOne, {you, {"Marta", false, 0}}, 2});

    auto namedSide = oneToOne;
    namedSide.names = {{0, "Equipo", false}};
    cases.push_back({"a name for the other side wins", namedSide, {you, {"Equipo", false, 0}}, 2});

    auto roomVoices = call(kWedMorning, 10, room);
    roomVoices.segments = {them(1, 1), them(5, 2), them(9, 3)};
    // The flag marks voice 2 as the user, who then moves ahead of voice 1 and is shown as "You"
    // although the stored name is empty.
    roomVoices.names = {{2, "", true}};
    cases.push_back(
        {"room: you first", roomVoices, {{"You", true, 2}, {"Person 1", false, 1}, {"Person 3", false, 3}}, 3});

    // No voice is marked as the user here, so "You" is not added and the count stays at 1.
    auto oneVoiceRoom = call(kWedMorning, 10, room);
    oneVoiceRoom.segments = {them(1)};
    oneVoiceRoom.names = {{0, "Clara", false}};
    cases.push_back({"room of one named voice", oneVoiceRoom, {{"Clara", false, 0}}, 1});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallPeople::people(c.record), c.people);
        EXPECT_EQ(CallPeople::count(c.record), c.count);
    }
}
