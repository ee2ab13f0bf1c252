/*
 * Runs the calendar model against a fake store and a clock the tests can move, and checks what it
 * loads, stores, logs and starts. Store answers come back later through the event loop, so a test
 * changes the store, waits until the model's lists show it, and then counts the reads that took. A
 * held query lets a test choose when an answer arrives. Programs, links, navigation and usage
 * counts are recorded by the fixture instead of being carried out.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeCalendarStore.hpp"
#include "Support/RunQueueWait.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
namespace {

// The call is made while the program's globals are set up, before any test runs, and the variable
// exists just to make that call. GoogleTest owns the environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

const DayCalendar kMadrid{"Europe/Madrid", "en_US"};
// The model's clock starts here, so offsets in seconds read easily: 240 is 12:04, and 86400 is
// noon on Thursday.
const Date kNoon{1772622000};  // Wednesday 2026-03-04 12:00 in Madrid

StoreEvent storeEvent(std::string id, Date start, double minutes, std::string calendar = "work") {
    StoreEvent event;
    event.id = std::move(id);
    event.title = event.id;
    event.start = start;
    event.end = start.addingSeconds(minutes * 60);
    event.calendarID = std::move(calendar);
    return event;
}

struct Runs {
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
};

class CalendarModelTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }

    // Builds the model on the fixture's store, defaults and recorders; a test sets those up first
    // and then calls start() if it needs loaded lists. A second call replaces the model, so a
    // reference from the first call must not be used after it.
    CalendarWidgetModel& make() {
        CalendarWidgetModel::Actions actions;
        // Reads the fixture's clock at each call, so a test moves time for a living model by
        // assigning to now.
        actions.now = [this] { return now; };
        actions.calendar = kMadrid;
        actions.run = [this](const std::string& program, const std::vector<std::string>& arguments) {
            runs.calls.push_back({program, arguments});
            return true;
        };
        // Programs, schemes and the calendar program are looked up when the model asks, so a test
        // may change them after the model is built.
        actions.hasProgram = [this](const std::string& program) { return programs.count(program) > 0; };
        actions.handlesScheme = [this](const std::string& scheme) { return schemes.count(scheme) > 0; };
        actions.calendarProgram = [this] { return calendarProgram; };
        actions.openPermissions = [this] { ++permissionsOpened; };
        actions.usage = &usage;
        model = std::make_unique<CalendarWidgetModel>(store, defaults, std::move(actions));
        model->onChange = [this] { ++changes; };
        model->onNavigateAway = [this] { ++navigated; };
        return *model;
    }

    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    test::FakeCalendarStore store;
    Date now = kNoon;
    Runs runs;
    // GNOME Calendar is there by default, and no scheme has a handler; tests add to these sets or
    // empty them.
    std::set<std::string> programs{"gnome-calendar"};
    std::set<std::string> schemes;
    std::optional<std::string> calendarProgram;
    int permissionsOpened = 0, changes = 0, navigated = 0;
    // Records what the widget counts.
    struct RecordingUsage final : UsageCounts {
        std::vector<UsageEvent> events;
        // Answers as available and switched on, so that a model which asks first still records its
        // events here.
        bool isAvailable() const override { return true; }
        bool isEnabled() const override { return true; }
        void choose(bool, UsageOrigin) override {}
        void record(const UsageEvent& event) override { events.push_back(event); }
    } usage;
    // Stays the last member: it is destroyed first, while the store, the defaults and the usage
    // recorder it points to still exist.
    std::unique_ptr<CalendarWidgetModel> model;
};

// Of the four events, those at 12:04 and 14:00 are within the next 24 hours, one ended at 10:30
// and one is six days away. The last is missing from the list but marks its day, so two events are
// listed and two days are marked.
TEST_F(CalendarModelTest, StartLoadsTheNextMeetingsAndTheMarkedDays) {
    store.calendarList = {{"work", "Work", CalendarColor{0.2, 0.4, 0.8}}};
    store.stored = {
        storeEvent("soon", kNoon.addingSeconds(240), 30), storeEvent("later", kNoon.addingSeconds(7200), 60),
        storeEvent("over", kNoon.addingSeconds(-7200), 30), storeEvent("nextweek", kNoon.addingSeconds(6 * 86400), 30)};
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(
        test::waitUntil([&] { return calendar.upcoming().size() == 2 && calendar.daysWithEvents().size() == 2; }));
    EXPECT_EQ(calendar.upcoming()[0].id, "soon");
    EXPECT_TRUE(calendar.hasGlanceEvent());
    EXPECT_EQ(calendar.glanceEvent()->id, "soon");
    // Ten minutes on, the meeting is four minutes under way: still the glance; later it is not.
    now = kNoon.addingSeconds(240 + 299);
    EXPECT_TRUE(calendar.hasGlanceEvent());
    now = kNoon.addingSeconds(240 + 300);
    EXPECT_FALSE(calendar.hasGlanceEvent());
}

// Ten thousand events with meeting notes and one all-day event from the year 1000: the list and
// the marked days are made off the main thread, whose timer keeps ticking meanwhile.
TEST_F(CalendarModelTest, ManyEventsAndACenturiesLongOneLeaveTheMainThreadFree) {
    for (int i = 0; i < 10000; ++i) {
        // Starts run minute by minute from 12:10, with five events on each minute. The last one
        // starts 2009 minutes after noon, at 21:29 on Thursday, so these ten thousand events touch
        // two days.
        StoreEvent event = storeEvent("e" + std::to_string(i), kNoon.addingSeconds(600 + 60.0 * (i % 2000)), 30);
        event.notes = std::string(400, 'x') + " https://meet.google.com/abc-defg-hij " + std::string(400, 'y');
        store.stored.push_back(std::move(event));
    }
    StoreEvent ancient = storeEvent("ancient", Date{-30610224000.0}, 0);
    // Replaces the zero length given above: the event now lasts until noon tomorrow and covers
    // each day the strip can show up to then. Walking through it day by day from its start would
    // take hundreds of thousands of steps.
    ancient.end = kNoon.addingSeconds(86400);
    ancient.isAllDay = true;
    store.stored.push_back(ancient);
    auto& calendar = make();
    // Between two ticks the main thread stands still for the time that passed, less the time a
    // busy machine kept it waiting for a processor: what is left is its own work and its own waits.
    QElapsedTimer beat;
    // A running total, so each tick subtracts the total of the tick before. It is read before the
    // clock starts and renewed in each tick.
    std::chrono::nanoseconds waited = test::runQueueWait();
    qint64 longest = 0, longestAsMeasured = 0;
    // Takes the gap since the last tick and subtracts the time spent waiting for a processor in
    // that gap. A gap of 180 ms with 100 ms of waiting counts as 80. The uncorrected gap is kept
    // as well, for the failure message.
    const auto tick = [&] {
        const qint64 gap = beat.restart();
        const std::chrono::nanoseconds now = test::runQueueWait();
        const qint64 kept = std::chrono::duration_cast<std::chrono::milliseconds>(now - waited).count();
        waited = now;
        longest = std::max(longest, gap - kept);
        longestAsMeasured = std::max(longestAsMeasured, gap);
    };
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, tick);
    beat.start();
    ticks.start();
    calendar.start();
    // Two days come from the many events, so eight marked days can be reached only once the
    // centuries-long one has been counted too.
    ASSERT_TRUE(test::waitUntil([&] { return !calendar.upcoming().empty() && calendar.daysWithEvents().size() >= 8; },
                                std::chrono::seconds(60)));
    ticks.stop();
    // The time since the last tick counts too: a stall just before the answer shows no tick after it.
    tick();
    // The timer is due every 5 ms, so 150 leaves room for ordinary work on the main thread but not
    // for going through ten thousand notes there.
    EXPECT_LT(longest, 150) << "the main thread stood still for " << longest << " ms of its own (" << longestAsMeasured
                            << " ms as the clock measured)";
    // The link sits between two runs of 400 letters in the notes, so finding it shows that the
    // notes were searched during the load.
    EXPECT_TRUE(calendar.upcoming().front().meeting.has_value());
}

TEST_F(CalendarModelTest, AStoreChangeReachesTheListAndTheIsland) {
    auto& calendar = make();
    calendar.start();
    // Waits for the first read to be asked for and answered. Otherwise the event added below could
    // arrive with that read, and the change signal would not be what is tested.
    ASSERT_TRUE(test::waitUntil([&] { return store.queryCount >= 1 && store.held.empty(); }));
    EXPECT_TRUE(calendar.upcoming().empty());
    const int before = changes;
    store.stored.push_back(storeEvent("added", kNoon.addingSeconds(240), 30));
    store.change();
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 1; }));
    EXPECT_GT(changes, before);
}

// A change the store names is applied to what the model holds, without reading everything again:
// each row changes the stored events, names the objects, and says what the lists show after.
TEST_F(CalendarModelTest, AReportedChangeIsAppliedWithoutAWholeRead) {
    // 23 hours from now: on the next day, yet still within the next 24 hours, so this event
    // appears both in the upcoming list and in the picked day.
    const Date tomorrow = kNoon.addingSeconds(86400 - 3600);
    const Date inTwoMonths = kNoon.addingSeconds(60 * 86400);
    struct Row {
        const char* name;
        std::function<void(std::vector<StoreEvent>&)> edit;
        std::vector<std::string> changed;
        std::vector<std::string> removed;
        std::vector<std::string> upcoming;
        // The days that should carry a mark, as starts of days in Madrid.
        std::set<Date> marked;
        std::vector<std::string> pickedDay;  // tomorrow, picked before the change
    };
    const Date today = days::startOfDay(kNoon, kMadrid);
    const Date dayAfter = days::startOfDay(tomorrow, kMadrid);
    const Date nextWeek = days::startOfDay(kNoon.addingSeconds(7 * 86400), kMadrid);
    const std::vector<Row> rows = {
        {"added soon",
         [&](auto& events) { events.push_back(storeEvent("new", kNoon.addingSeconds(600), 30)); },
         {"new"},
         {},
         {"soon", "new", "tomorrow"},
         {today, dayAfter},
         {"tomorrow"}},
        {"moved to next week",
         [&](auto& events) {
             // This was today's one event, so today loses its mark and next Wednesday gains one.
             // The end is moved too, keeping the half hour.
             events[0].start = kNoon.addingSeconds(7 * 86400);
             events[0].end = events[0].start.addingSeconds(1800);
         },
         {"soon"},
         {},
         {"tomorrow"},
         {dayAfter, nextWeek},
         {"tomorrow"}},
        {"removed", [&](auto& events) { events.erase(events.begin() + 1); }, {}, {"tomorrow"}, {"soon"}, {today}, {}},
        {"added beyond the strip",
         [&](auto& events) { events.push_back(storeEvent("far", inTwoMonths, 30)); },
         {"far"},
         {},
         {"soon", "tomorrow"},
         {today, dayAfter},
         {"tomorrow"}},
        {"added in an unticked calendar",
         [&](auto& events) { events.push_back(storeEvent("private", kNoon.addingSeconds(300), 30, "home")); },
         {"private"},
         {},
         {"soon", "tomorrow"},
         {today, dayAfter},
         {"tomorrow"}},
        {"an occurrence of a repeating event moved, and its series",
         [&](auto& events) {
             // Both occurrences carry one object id, and the change names that id rather than the
             // occurrences. The second is at 11:10 on Thursday; it is expected in the picked day
             // but not in the upcoming list.
             StoreEvent first = storeEvent("weekly:1", kNoon.addingSeconds(1200), 30);
             StoreEvent second = storeEvent("weekly:2", tomorrow.addingSeconds(600), 30);
             first.objectID = second.objectID = "weekly";
             events.push_back(first);
             events.push_back(second);
         },
         {"weekly"},
         {},
         {"soon", "weekly:1", "tomorrow"},
         {today, dayAfter},
         {"tomorrow", "weekly:2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the events and the query counts of the row before. No model is alive at this
        // point, because the end of the loop body destroys it.
        store = {};
        store.calendarList = {{"work", "Work", std::nullopt}, {"home", "Home", std::nullopt}};
        store.stored = {storeEvent("soon", kNoon.addingSeconds(240), 30), storeEvent("tomorrow", tomorrow, 30)};
        // Stored before the model is made, so the selection is in place for its first read. The
        // home calendar stays unticked, which the row with the private event needs.
        defaults.set(CalendarWidgetModel::selectedKey, nlohmann::json({"work"}));
        auto& calendar = make();
        calendar.start();
        ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 2; }));
        calendar.select(tomorrow);
        ASSERT_TRUE(test::waitUntil([&] { return !calendar.isLoadingDay(); }));
        // Counted after the day has loaded, since picking a day also queries the store. From here
        // on, any whole read is one the change caused.
        const int reads = store.queryCount;
        row.edit(store.stored);
        store.changeObjects(row.changed, row.removed);
        const auto ids = [](const std::vector<CalendarEvent>& events) {
            std::vector<std::string> list;
            for (const auto& event : events) list.push_back(event.id);
            return list;
        };
        ASSERT_TRUE(test::waitUntil([&] {
            return ids(calendar.upcoming()) == row.upcoming && calendar.daysWithEvents() == row.marked &&
                   ids(calendar.selectedDayEvents()) == row.pickedDay;
        })) << ::testing::PrintToString(ids(calendar.upcoming()))
            << ::testing::PrintToString(ids(calendar.selectedDayEvents()));
        EXPECT_EQ(store.queryCount, reads) << "a whole read";
        // Changed objects are looked up together in one query for their occurrences. A removal
        // needs none, because the model can drop the event by its id.
        EXPECT_EQ(store.occurrenceQueries, row.changed.empty() ? 0 : 1);
        model.reset();
    }
}

// Changes reported one after another are applied in their order, each on top of the last, while
// the occurrences of the first are still being read; one the store cannot tell apart reads again.
TEST_F(CalendarModelTest, ChangesApplyInOrderAndAnUntoldOneReadsEverything) {
    // The three reports are made back to back without returning to the event loop, so later ones
    // arrive while the first is unanswered. The end result has to be b and c: a was removed in
    // between and must not come back with an older answer.
    store.stored = {storeEvent("a", kNoon.addingSeconds(600), 30)};
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 1; }));
    const int reads = store.queryCount;
    store.stored.push_back(storeEvent("b", kNoon.addingSeconds(900), 30));
    store.changeObjects({"b"}, {});
    store.stored.erase(store.stored.begin());
    store.changeObjects({}, {"a"});
    store.stored.push_back(storeEvent("c", kNoon.addingSeconds(1200), 30));
    store.changeObjects({"c"}, {});
    ASSERT_TRUE(test::waitUntil([&] {
        return calendar.upcoming().size() == 2 && calendar.upcoming()[0].id == "b" && calendar.upcoming()[1].id == "c";
    }));
    EXPECT_EQ(store.queryCount, reads);

    // d starts at 12:05, ahead of b at 12:15, so it must come first. This report names no objects,
    // and that costs exactly one more read.
    store.stored.push_back(storeEvent("d", kNoon.addingSeconds(300), 30));
    store.change();
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 3 && calendar.upcoming()[0].id == "d"; }));
    EXPECT_EQ(store.queryCount, reads + 1);
}

TEST_F(CalendarModelTest, ASlowDayLoadAfterAnotherPickChangesNothing) {
    store.stored = {storeEvent("tue", kNoon.addingSeconds(-86400), 30),
                    storeEvent("thu", kNoon.addingSeconds(86400), 30)};
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(test::waitUntil([&] { return store.held.empty() && store.queryCount >= 1; }));
    // From here on, answers wait in the store until they are released. The first load has to be
    // finished by now, or it would be held back as well.
    store.holdQueries = true;
    calendar.select(kNoon.addingSeconds(-86400 + 3.5 * 3600));  // Tuesday 15:30
    // The pick was made with 15:30 on Tuesday, but the model keeps the start of that day.
    EXPECT_EQ(calendar.selectedDay(), days::startOfDay(kNoon.addingSeconds(-86400), kMadrid));
    EXPECT_TRUE(calendar.isLoadingDay());
    ASSERT_TRUE(test::waitUntil([&] { return store.held.size() == 1; }));
    calendar.select(kNoon.addingSeconds(86400));
    ASSERT_TRUE(test::waitUntil([&] { return store.held.size() == 2; }));
    // The older query is released first. Its answer belongs to a day that is no longer picked, so
    // it must neither fill the list nor end the loading state that Thursday's query still needs.
    store.releaseOne();  // Tuesday's answer arrives after Thursday was picked
    EXPECT_TRUE(calendar.isLoadingDay());
    EXPECT_TRUE(calendar.selectedDayEvents().empty());
    store.releaseOne();
    ASSERT_TRUE(test::waitUntil([&] { return !calendar.isLoadingDay(); }));
    ASSERT_EQ(calendar.selectedDayEvents().size(), 1u);
    EXPECT_EQ(calendar.selectedDayEvents()[0].id, "thu");
    // The same day again does nothing; none goes back to the next 24 hours at once.
    const int before = changes;
    // Ten minutes later on the same Thursday comes down to the same start of day, so onChange is
    // not called.
    calendar.select(kNoon.addingSeconds(86400 + 600));
    EXPECT_EQ(changes, before);
    // Queries are still held here, so clearing the pick cannot depend on an answer from the store.
    calendar.select(std::nullopt);
    EXPECT_TRUE(calendar.selectedDayEvents().empty());
    EXPECT_FALSE(calendar.isLoadingDay());
}

TEST_F(CalendarModelTest, TheSelectionIsStoredAndAnEmptyOneReadsNothing) {
    store.calendarList = {{"work", "Work", std::nullopt}, {"home", "home", std::nullopt}};
    store.stored = {storeEvent("w", kNoon.addingSeconds(600), 30, "work"),
                    storeEvent("h", kNoon.addingSeconds(900), 30, "home")};
    // The braces make a JSON array with one entry, which is the form the selection is stored in.
    defaults.set(CalendarWidgetModel::selectedKey, nlohmann::json{"work"});
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 1; }));
    EXPECT_EQ(calendar.upcoming()[0].id, "w");
    EXPECT_EQ(calendar.allCalendars().front().title, "Work");  // capitals sort first
    // An id that no calendar has is stored as given and not replaced by a choice of everything, so
    // the list becomes empty.
    calendar.setSelection(CalendarSelection{std::set<std::string>{"gone-cal"}});
    EXPECT_EQ(defaults.value(CalendarWidgetModel::selectedKey), (nlohmann::json{"gone-cal"}));
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().empty(); }));
    // Going back to unchosen removes the key instead of storing a full list of calendars, and both
    // events appear again.
    calendar.setSelection(CalendarSelection::unchosen());
    EXPECT_FALSE(defaults.contains(CalendarWidgetModel::selectedKey));
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 2; }));
}

// The switch counts as on while its key is missing. Turning it on again is therefore no change:
// nothing is written and onChange is not called.
TEST_F(CalendarModelTest, TheSwitchWritesOnlyOnAChangeAndPreviewWritesNothing) {
    store.stored = {storeEvent("a", kNoon.addingSeconds(600), 30)};
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(test::waitUntil([&] { return calendar.upcoming().size() == 1; }));
    const int before = changes;
    calendar.setEnabled(true);
    EXPECT_EQ(changes, before);
    EXPECT_FALSE(defaults.contains(CalendarWidgetModel::enabledKey));
    calendar.setEnabled(false);
    EXPECT_EQ(changes, before + 1);
    // Checked without a wait: switching off empties the list at once and tells of it in a single
    // change.
    EXPECT_TRUE(calendar.upcoming().empty());
    EXPECT_EQ(defaults.value(CalendarWidgetModel::enabledKey), nlohmann::json(false));

    // Preview is turned on for the same model, with false already stored. The two calls that
    // follow would otherwise overwrite that value and add a selection.
    calendar.isPreview = true;
    calendar.setEnabled(true);
    calendar.setSelection(CalendarSelection{std::set<std::string>{}});
    EXPECT_EQ(defaults.value(CalendarWidgetModel::enabledKey), nlohmann::json(false));
    EXPECT_FALSE(defaults.contains(CalendarWidgetModel::selectedKey));
}

TEST_F(CalendarModelTest, AccessRequestIsDiagnosedLoggedAndRefreshes) {
    // Starts listening before the model exists, so the lines written during the request are
    // caught.
    test::LogCapture log;
    store.status = CalendarStore::notDetermined;
    store.statusAfterRequest = CalendarStore::fullAccess;
    store.stored = {storeEvent("a", kNoon.addingSeconds(600), 30)};
    auto& calendar = make();
    calendar.start();
    ASSERT_TRUE(calendar.accessCard().has_value());
    EXPECT_FALSE(calendar.accessCard()->isProblem);
    bool done = false;
    calendar.performRemedy(CalendarAccessCard::Remedy::ask);
    // The card's remedy has already begun a request when this second one is made. Its callback
    // must still be called, or a caller would wait for good.
    calendar.requestAccess([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(calendar.lastOutcome(), CalendarAccessOutcome::granted);
    EXPECT_EQ(calendar.accessCard(), std::nullopt);
    EXPECT_EQ(calendar.accessNote(), std::nullopt);
    // Read without another wait: by the time the callback runs, the list has been loaded with the
    // new access.
    EXPECT_EQ(calendar.upcoming().size(), 1u);
    // The two numbers are the status before and after, 0 for not determined and 3 for full access.
    // The duration between the two checked pieces varies and is left out.
    EXPECT_TRUE(log.contains("widgets", "calendar access 0 → 3 in "));
    EXPECT_TRUE(log.contains("widgets", "ms (granted)"));
}

TEST_F(CalendarModelTest, AFailedRequestIsInconclusiveWithItsNote) {
    test::LogCapture log;
    store.status = CalendarStore::notDetermined;
    // The request itself fails, so there is no answer from the person. The outcome is therefore
    // inconclusive and not a refusal, and the card offers to try again.
    store.requestError = "The name is not activatable";
    auto& calendar = make();
    calendar.start();
    bool done = false;
    calendar.requestAccess([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(calendar.lastOutcome(), CalendarAccessOutcome::inconclusive);
    EXPECT_EQ(calendar.accessNote(), "Calendar access couldn't be asked for. Try again in a moment.");
    EXPECT_EQ(calendar.accessCard()->remedy, CalendarAccessCard::Remedy::tryAgain);
    EXPECT_TRUE(log.contains("widgets", "calendar access request threw"));
    EXPECT_TRUE(log.contains("widgets", "(inconclusive)"));
    // This remedy goes through the openPermissions action and reports leaving the island, once
    // each.
    calendar.performRemedy(CalendarAccessCard::Remedy::openSystemSettings);
    EXPECT_EQ(permissionsOpened, 1);
    EXPECT_EQ(navigated, 1);
}

// Covers when join uses the web link, when it hands over to an application and when it does
// nothing. Seven calls are made and three of them run something; the usage count and the
// navigation count must match those three.
TEST_F(CalendarModelTest, JoinOpensOnlySecureLinksAndHandledApplications) {
    auto& calendar = make();
    auto withLink = [](MeetingLink::Provider provider, std::string url) {
        CalendarEvent event;
        event.id = "e";
        event.meeting = MeetingLink{provider, std::move(url)};
        return event;
    };
    calendar.join(withLink(MeetingLink::Provider::googleMeet, "https://meet.google.com/abc-defg-hij"));
    calendar.join(withLink(MeetingLink::Provider::zoom, "https://zoom.us/j/123?pwd=x"));
    // With a handler for the scheme present, the same Zoom link is rewritten for the application:
    // the number after /j/ becomes confno and the pwd part is carried over.
    schemes.insert("zoommtg");
    calendar.join(withLink(MeetingLink::Provider::zoom, "https://zoom.us/j/123?pwd=x"));
    for (const char* unsafe : {"http://zoom.us/j/1", "file:///etc/passwd", "javascript:alert(1)"})
        calendar.join(withLink(MeetingLink::Provider::unknown, unsafe));
    // An event without a meeting link runs nothing and is not counted either.
    calendar.join(CalendarEvent{});
    using Call = std::pair<std::string, std::vector<std::string>>;
    EXPECT_EQ(runs.calls, (std::vector<Call>{{"xdg-open", {"https://meet.google.com/abc-defg-hij"}},
                                             {"xdg-open", {"https://zoom.us/j/123?pwd=x"}},
                                             {"xdg-open", {"zoommtg://zoom.us/join?confno=123&pwd=x"}}}));
    ASSERT_EQ(usage.events.size(), 3u);
    EXPECT_EQ(usage.events[0], UsageEvent::used(UsageEvent::Feature::meetingJoined));
    EXPECT_EQ(usage.events[0].name, "feature_used");
    EXPECT_EQ(navigated, 3);
}

TEST_F(CalendarModelTest, OpenInCalendarPassesTheIdentifierAsItsOwnArgument) {
    auto& calendar = make();
    CalendarEvent event;
    // Spaces, quotes and a shell substitution in the identifier must arrive unchanged as one
    // argument after --uuid. They would be split or carried out if the call were put together as a
    // shell command line.
    event.id = "work cal:uid \"x\" $(touch /tmp/owned):20260304T120000";
    calendar.openInCalendar(event);
    using Call = std::pair<std::string, std::vector<std::string>>;
    EXPECT_EQ(runs.calls, (std::vector<Call>{{"gnome-calendar", {"--uuid", event.id}}}));
    EXPECT_EQ(navigated, 1);
    // With no program, no meeting link and no calendar entry there is nowhere to go, so neither
    // the runs nor the navigation count move.
    programs.clear();
    calendar.openInCalendar(event);
    EXPECT_EQ(runs.calls.size(), 1u);
    EXPECT_EQ(navigated, 1);
}

// Without GNOME Calendar a click opens the event's meeting link, else the desktop's calendar
// program from its entry; with neither, the event says nothing here opens it and nothing runs.
TEST_F(CalendarModelTest, WithoutGnomeCalendarAClickOpensTheLinkOrTheCalendarProgram) {
    using Call = std::pair<std::string, std::vector<std::string>>;
    CalendarEvent plain;
    plain.id = "plain";
    CalendarEvent meeting = plain;
    meeting.meeting = MeetingLink{MeetingLink::Provider::googleMeet, "https://meet.google.com/abc-defg-hij"};
    CalendarEvent unsafe = plain;
    unsafe.meeting = MeetingLink{MeetingLink::Provider::unknown, "file:///etc/passwd"};
    const std::string entry = "/usr/share/applications/org.gnome.Evolution.desktop";
    // The rows follow the order of preference: GNOME Calendar wins even with a link and an entry
    // present, then comes an https link, then the entry started through gio. A link with another
    // scheme is treated as if there were none.
    const struct {
        const char* name;
        bool gnomeCalendar;
        std::optional<std::string> program;
        CalendarEvent event;
        std::vector<Call> runs;
    } cases[] = {
        {"GNOME Calendar shows the event", true, entry, meeting, {{"gnome-calendar", {"--uuid", "plain"}}}},
        {"the meeting link", false, entry, meeting, {{"xdg-open", {"https://meet.google.com/abc-defg-hij"}}}},
        {"the calendar program", false, entry, plain, {{"gio", {"launch", entry}}}},
        {"an unsafe link is passed over", false, entry, unsafe, {{"gio", {"launch", entry}}}},
        {"nothing to open it in", false, std::nullopt, plain, {}},
        {"nothing, and an unsafe link", false, std::nullopt, unsafe, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programs = c.gnomeCalendar ? std::set<std::string>{"gnome-calendar"} : std::set<std::string>{};
        calendarProgram = c.program;
        runs.calls.clear();
        navigated = 0;
        auto& calendar = make();
        // canOpenInCalendar is compared with what openInCalendar then does, so that a row cannot
        // offer a click which leads nowhere.
        EXPECT_EQ(calendar.canOpenInCalendar(c.event), !c.runs.empty());
        calendar.openInCalendar(c.event);
        EXPECT_EQ(runs.calls, c.runs);
        EXPECT_EQ(navigated, c.runs.empty() ? 0 : 1);
    }
    EXPECT_EQ(CalendarWidgetModel::nowhereToOpen(), "No calendar app on this computer can open it");
}

TEST_F(CalendarModelTest, CallLookupNamesTheOtherPeopleOnce) {
    StoreEvent meeting = storeEvent("m", kNoon.addingSeconds(120), 30);
    meeting.notes = "https://meet.google.com/abc-defg-hij";
    // The last field marks the person's own entry, which must not be named among the others.
    StoreParticipant me{"Me Myself", "mailto:me@example.org", StoreParticipant::Kind::person, true};
    StoreParticipant ana{"Ana", "mailto:ana@example.org", StoreParticipant::Kind::person, false};
    // The same name in capitals with another address: names are compared without regard to case,
    // and the spelling that came first is kept.
    StoreParticipant anaAgain{"ANA", "mailto:ana2@example.org", StoreParticipant::Kind::unknown, false};
    StoreParticipant room{"Room 1", "mailto:room@example.org", StoreParticipant::Kind::room, false};
    StoreParticipant boss{"Bea", "mailto:bea@example.org", StoreParticipant::Kind::person, false};
    meeting.attendees = std::vector<StoreParticipant>{me, ana, anaAgain, room, boss};
    // Bea is both an attendee and the organizer and still appears once. The room is left out
    // because of its kind.
    meeting.organizer = boss;
    // It ended 1300 seconds, nearly 22 minutes, before the call and carries the same link, so it
    // is the time that tells the two meetings apart.
    StoreEvent far = storeEvent("far", kNoon.addingSeconds(-1300 - 1800), 30);
    far.notes = meeting.notes;
    store.stored = {meeting, far};
    auto& calendar = make();
    // The outer optional says whether the callback has run, the inner one whether an event was
    // found. That keeps "answered with none" apart from "not answered yet".
    std::optional<std::optional<MeetingEvent>> answer;
    // start() was not called, so the lookup reads the store itself and does not depend on lists
    // that were loaded before.
    calendar.callEvent(kNoon, MeetingLink::Provider::googleMeet, [&](auto found) { answer = found; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->title, "m");
    EXPECT_EQ((*answer)->attendees, (std::vector<std::string>{"Ana", "Bea"}));
    // No access, or every calendar unticked: no event.
    store.status = CalendarStore::notDetermined;
    answer.reset();
    calendar.callEvent(kNoon, std::nullopt, [&](auto found) { answer = found; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

}  // namespace
}  // namespace corvane
