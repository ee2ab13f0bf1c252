/*
 * Runs the calendar store against a real evolution-data-server on a private bus, both directly and
 * beneath the widget model. The usual path is to seed the calendar file, start the service, build
 * the store and turn the event loop until it settles. Reads answer through callbacks, which the
 * tests keep in optionals and wait for. Two tests change that order on purpose: in one the service
 * starts after the store, in the other it stops and starts again under a running model.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <cstdlib>

#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "Platform/Calendar/EvolutionCalendarStore.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/CalendarEvents.hpp"
#include "Support/Services/CalendarServiceTest.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/CalendarDays.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using test::icalDay;
using test::icalTime;
using test::vevent;

class EvolutionCalendarStoreTest : public test::CalendarServiceTest {
protected:
    // Where the service is missing these tests are skipped instead of failing, which is why SetUp
    // asks ready() before it goes on.
    EvolutionCalendarStoreTest() : CalendarServiceTest(WhenMissing::skip) {}

    void SetUp() override {
        CalendarServiceTest::SetUp();
        if (ready()) l10n::setUp("en");
    }

    // Writes three events that cover repetition, a whole day and participants. Call it before
    // eds.start; it also sets now, from which the tests work out the times they expect.
    void seedWork() {
        now = Date{std::floor(Date::now().secondsSince1970)};
        // Seven days back plus one hour, so the second of the four weekly occurrences falls one
        // hour after now. Seeded on a Monday at 10:00, the series began last Monday at 11:00 and
        // repeats today at 11:00.
        const Date lastWeek = now.addingSeconds(-7 * 86400 + 3600);
        const Date today = days::startOfDay(now);
        std::string events;
        events += vevent("weekly-1", "Weekly sync",
                         "DTSTART:" + icalTime(lastWeek) + "\r\nDTEND:" + icalTime(lastWeek.addingSeconds(1800)) +
                             "\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nLOCATION:https://meet.google.com/abc-defg-hij\r\n");
        // The end date of an all-day event is exclusive, so one day ends on the date after it.
        // Adding a calendar day instead of 86400 seconds keeps that date right when the clocks
        // change.
        events += vevent("allday-1", "Offsite",
                         "DTSTART;VALUE=DATE:" + icalDay(today) +
                             "\r\nDTEND;VALUE=DATE:" + icalDay(*days::adding(1, today)) + "\r\n");
        // Spaces, quotes and shell characters in the UID must come back unchanged in the event's
        // identifier.
        events += vevent("odd uid \"x\" $(true)", "People",
                         "DTSTART:" + icalTime(now.addingSeconds(2 * 3600)) +
                             "\r\nDTEND:" + icalTime(now.addingSeconds(3 * 3600)) +
                             "\r\nORGANIZER;CN=Bea:mailto:bea@example.org\r\n"
                             "ATTENDEE;CN=Ana:mailto:ana@example.org\r\n"
                             "ATTENDEE;CUTYPE=ROOM;CN=Room 1:mailto:room@example.org\r\n");
        test::PrivateCalendarStore::seed(home.root(), {{"work-cal", "Work", "#3465a4", events}});
    }

    // When the calendar was seeded, in whole seconds as the calendar file keeps it.
    Date now;
};

TEST_F(EvolutionCalendarStoreTest, ReadsOccurrencesColoursAndLiveChanges) {
    seedWork();
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    EvolutionCalendarStore store;
    int changes = 0;
    // Set before the event loop first turns, so that changes reported while the store opens are
    // counted too.
    store.onChanged = [&](const StoreChange&) { ++changes; };
    ASSERT_TRUE(
        test::waitUntil([&] { return store.isSettled() && !store.calendars().empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::fullAccess);
    // Kept in a local so that begin, end and the iterator found all belong to one vector that
    // outlives the search.
    auto calendars = store.calendars();
    auto work = std::find_if(calendars.begin(), calendars.end(), [](const auto& c) { return c.id == "work-cal"; });
    ASSERT_NE(work, calendars.end());
    EXPECT_EQ(work->title, "Work");
    ASSERT_TRUE(work->color.has_value());
    // Colour channels run from 0 to 1: hexadecimal 34 is 52, and 52 / 255 is about 0.204.
    EXPECT_NEAR(work->color->red, 0x34 / 255.0, 1e-9);

    // The window reaches from the start of the day two days ago to four days ahead, always less
    // than a week. Last week's occurrence lies before it and next week's after it, so just one
    // weekly occurrence can be found.
    const Date weekStart = days::startOfDay(now.addingSeconds(-86400 * 2));
    std::optional<std::vector<StoreEvent>> found;
    store.events(weekStart, now.addingSeconds(4 * 86400), std::vector<std::string>{"work-cal"},
                 [&](std::vector<StoreEvent> events) { found = std::move(events); });
    ASSERT_TRUE(test::waitUntil([&] { return found.has_value(); }));
    // Looks into the current answer, so found must hold a value when it is called. The pointers it
    // gives die when found is reset or filled again.
    auto byTitle = [&](const std::string& title) -> const StoreEvent* {
        for (const auto& event : *found)
            if (event.title == title) return &event;
        return nullptr;
    };
    // The weekly event begun last week shows at this week's date, with an identifier of its own.
    const StoreEvent* weekly = byTitle("Weekly sync");
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->start, now.addingSeconds(3600));
    // A prefix test: rfind from position 0 matches only at the start. What follows the last colon
    // tells this occurrence from the others of its series and is not compared. The single event
    // below has no such suffix.
    EXPECT_EQ(weekly->id.rfind("work-cal:weekly-1:", 0), 0u) << weekly->id;
    EXPECT_EQ(weekly->location, "https://meet.google.com/abc-defg-hij");
    const StoreEvent* offsite = byTitle("Offsite");
    ASSERT_NE(offsite, nullptr);
    EXPECT_TRUE(offsite->isAllDay);
    EXPECT_EQ(offsite->start, days::startOfDay(now));
    const StoreEvent* people = byTitle("People");
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->id, "work-cal:odd uid \"x\" $(true)");
    ASSERT_TRUE(people->attendees.has_value());
    // Ana and the room; the organizer is kept apart and does not count as an attendee. The index
    // below relies on attendees keeping the order of the calendar file.
    ASSERT_EQ(people->attendees->size(), 2u);
    EXPECT_EQ((*people->attendees)[1].kind, StoreParticipant::Kind::room);
    ASSERT_TRUE(people->organizer.has_value());
    EXPECT_EQ(people->organizer->name, "Bea");

    // Another program adds an event: the live view tells the store, which tells its owner.
    const int before = changes;
    const Date soon = now.addingSeconds(240);
    ASSERT_TRUE(test::PrivateCalendarStore::add(
        bus.address(), home.root(), "work-cal",
        vevent("added-1", "Added",
               "DTSTART:" + icalTime(soon) + "\r\nDTEND:" + icalTime(soon.addingSeconds(1800)) + "\r\n")));
    ASSERT_TRUE(test::waitUntil([&] { return changes > before; }));
    // Without this the next wait would end at once on the earlier answer.
    found.reset();
    // No calendar is named here, unlike in the first read, and the added event must still be
    // found.
    store.events(now, now.addingSeconds(3600), std::nullopt, [&](auto events) { found = std::move(events); });
    ASSERT_TRUE(test::waitUntil([&] { return found.has_value(); }));
    EXPECT_NE(byTitle("Added"), nullptr);
}

// Another program adds one event to a calendar of many: the store names the object and the widget
// shows the event without reading the calendar again.
TEST_F(EvolutionCalendarStoreTest, AnEventAddedToAManyEventCalendarShowsWithoutAWholeRead) {
    now = Date{std::floor(Date::now().secondsSince1970)};
    std::string events;
    for (int i = 0; i < 500; ++i) {
        // One event an hour from two days ahead: 500 hours cover nearly 21 days, and the time
        // before them stays empty for the event added later.
        const Date start = now.addingSeconds(2 * 86400 + 3600.0 * i);
        events += vevent("many-" + std::to_string(i), "Many " + std::to_string(i),
                         "DTSTART:" + icalTime(start) + "\r\nDTEND:" + icalTime(start.addingSeconds(1800)) + "\r\n");
    }
    test::PrivateCalendarStore::seed(home.root(), {{"many-cal", "Many", "#4e9a06", events}});
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    EvolutionCalendarStore store;
    test::TemporaryFolder folder;
    DefaultsStore defaults(folder.path() / "defaults.json");
    CalendarWidgetModel model(store, defaults, {});
    model.start();
    bool granted = false;
    model.requestAccess([&] { granted = true; });
    // Twenty marked days mean that practically the whole span has arrived, since 500 hours are
    // about 20.8 days. Waiting for less could let the first load still be running when the reads
    // are counted.
    ASSERT_TRUE(test::waitUntil([&] { return granted && store.isSettled() && model.daysWithEvents().size() >= 20; },
                                std::chrono::seconds(20)));
    // Taken once the load is through, so that a rise can only come from what follows.
    const int reads = store.reads();
    const auto shows = [&](const std::string& title) {
        return std::any_of(model.upcoming().begin(), model.upcoming().end(),
                           [&](const CalendarEvent& event) { return event.title == title; });
    };
    // Ten minutes ahead, well before the first seeded event at two days, so it must be first in
    // the list.
    const Date soon = now.addingSeconds(600);
    ASSERT_TRUE(test::PrivateCalendarStore::add(
        bus.address(), home.root(), "many-cal",
        vevent("added-soon", "Added soon",
               "DTSTART:" + icalTime(soon) + "\r\nDTEND:" + icalTime(soon.addingSeconds(1800)) + "\r\n")));
    ASSERT_TRUE(test::waitUntil([&] { return shows("Added soon"); }, std::chrono::seconds(10)));
    EXPECT_EQ(model.upcoming().front().id, "many-cal:added-soon");
    EXPECT_TRUE(model.daysWithEvents().count(days::startOfDay(soon)));
    EXPECT_EQ(store.reads(), reads) << "the calendar was read again whole";
}

// Expanding thousands of events into occurrences takes far longer than a frame: it happens off
// the main thread, whose event loop keeps turning while the read is under way. How long the loop's
// widest gap is beside the read's length is a figure of scripts/bench-platform; here, that the
// answer comes through the loop and the loop turned before it.
TEST_F(EvolutionCalendarStoreTest, ReadingACalendarOfThousandsOfEventsLeavesTheMainThreadFree) {
    now = Date{std::floor(Date::now().secondsSince1970)};
    std::string events;
    constexpr int count = 8000;
    for (int i = 0; i < count; ++i) {
        // Starts lie 600 seconds apart and events last 300, so none overlap; 8000 of them reach
        // about 55 days ahead.
        const Date start = now.addingSeconds(600.0 * i);
        events += vevent("busy-" + std::to_string(i), "Busy " + std::to_string(i),
                         "DTSTART:" + icalTime(start) + "\r\nDTEND:" + icalTime(start.addingSeconds(300)) + "\r\n");
    }
    test::PrivateCalendarStore::seed(home.root(), {{"busy-cal", "Busy", "#4e9a06", events}});
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    EvolutionCalendarStore store;
    ASSERT_TRUE(
        test::waitUntil([&] { return store.isSettled() && !store.calendars().empty(); }, std::chrono::seconds(20)));

    // Empty while the read is under way; the timer looks at it to count only the turns before the
    // answer.
    std::optional<std::size_t> found;
    int turnsBeforeTheAnswer = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!found) ++turnsBeforeTheAnswer;
    });
    tick.start();
    // The window opens a minute before the first event and closes 600 seconds after the last one
    // starts, so all 8000 fall inside and the count can be compared exactly.
    store.events(now.addingSeconds(-60), now.addingSeconds(600.0 * count), std::nullopt,
                 [&](std::vector<StoreEvent> answer) { found = answer.size(); });
    // Must be checked before the loop turns again: a value present here can only have been set
    // during the call itself.
    EXPECT_FALSE(found.has_value()) << "the read was done within the call, on the main thread";
    ASSERT_TRUE(test::waitUntil([&] { return found.has_value(); }, std::chrono::seconds(30)));
    tick.stop();
    EXPECT_EQ(*found, std::size_t(count));
    // One turn is enough, so the result does not hang on the speed of the machine.
    EXPECT_GE(turnsBeforeTheAnswer, 1) << "the main loop did not turn while the read was under way";
}

// The calendar file is there from the beginning but the service is not, so the same store and
// model must live through both states.
TEST_F(EvolutionCalendarStoreTest, NoStoreAtLaunchThenAccessOnceItRuns) {
    seedWork();
    // Captures from before the store is built, so that a message logged while it first tries to
    // connect is not lost.
    test::LogCapture log;
    EvolutionCalendarStore store;
    test::TemporaryFolder folder;
    DefaultsStore defaults(folder.path() / "defaults.json");
    CalendarWidgetModel model(store, defaults, {});
    model.start();
    // Nothing answers on the bus yet: never asked, the invitation.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("widgets", "calendar store not reachable"); },
                                std::chrono::seconds(10)));
    EXPECT_EQ(model.authorization(), CalendarAuthorization::notDetermined);
    ASSERT_TRUE(model.accessCard().has_value());
    EXPECT_EQ(model.accessCard()->remedy, CalendarAccessCard::Remedy::ask);

    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    bool done = false;
    // Asking again is what brings the access here: the service now runs, and the model that found
    // nothing before must reach it without being rebuilt.
    model.requestAccess([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, std::chrono::seconds(10)));
    EXPECT_EQ(model.lastOutcome(), CalendarAccessOutcome::granted);
    EXPECT_EQ(model.accessCard(), std::nullopt);
    EXPECT_TRUE(log.contains("widgets", "calendar access 0 → 3 in "));
    EXPECT_TRUE(log.contains("widgets", "(granted)"));
    // The events are awaited apart from the access, as they may arrive after its callback has run.
    ASSERT_TRUE(test::waitUntil([&] { return !model.upcoming().empty(); }, std::chrono::seconds(10)));
}

// The store's processes end under a running widget: the problem card of a store that does not
// answer shows, not an empty day; once the store runs again, the events come back.
TEST_F(EvolutionCalendarStoreTest, AStoreThatGoesAwayReadsAsNotAnsweringAndComesBack) {
    seedWork();
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    test::LogCapture log;
    EvolutionCalendarStore store;
    test::TemporaryFolder folder;
    DefaultsStore defaults(folder.path() / "defaults.json");
    CalendarWidgetModel model(store, defaults, {});
    model.start();
    bool done = false;
    model.requestAccess([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, std::chrono::seconds(10)));
    // The list must be filled first, or finding it empty after the stop would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !model.upcoming().empty(); }, std::chrono::seconds(10)));

    eds.stop();
    ASSERT_TRUE(test::waitUntil([&] { return model.accessCard().has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(log.contains("widgets", "calendar store stopped answering"));
    // Access had been granted before, so the card offers another try and not the first invitation
    // of the test above.
    EXPECT_EQ(model.accessCard()->remedy, CalendarAccessCard::Remedy::tryAgain);
    EXPECT_EQ(model.accessCard()->sentence, CalendarAccessCard::couldNotAsk());
    EXPECT_TRUE(model.upcoming().empty());

    // Nothing asks for access this time: the store and model must notice the returning service by
    // themselves, drop the card and fill the list again.
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    ASSERT_TRUE(
        test::waitUntil([&] { return !model.accessCard() && !model.upcoming().empty(); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace corvane
