/*
 * Seeds one calendar with four events around the start of a call, serves it to the widget model
 * and asks which event belongs to that call. The fixture turns the model's callback into a return
 * value, so each lookup reads as a plain call. The order matters: callStart is set first, the
 * calendar is seeded before the service starts, and the store must have settled before the first
 * lookup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CallNotes/CallEventMatch.hpp"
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
using test::timedEvent;

// The calendar widget's event of a call, read from the real evolution-data-server on a private bus.
class CallEventOnCalendarTest : public test::CalendarServiceTest {
protected:
    // A skip or fatal failure in the base SetUp ends only that function, so ready() is asked
    // before going on.
    void SetUp() override {
        CalendarServiceTest::SetUp();
        if (ready()) l10n::setUp("en");
    }

    // The outer optional says whether the callback has run, the inner one whether it brought an
    // event. If no answer comes within ten seconds the expectation fails and nullopt is returned,
    // the same value as for no match.
    std::optional<MeetingEvent> eventOfCall(CalendarWidgetModel& model, std::optional<MeetingLink::Provider> site) {
        std::optional<std::optional<MeetingEvent>> answer;
        model.callEvent(callStart, site, [&](auto found) { answer = std::move(found); });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
        return answer.value_or(std::nullopt);
    }

    Date callStart;
};

TEST_F(CallEventOnCalendarTest, TheCallApplicationsServiceWinsOverTheNearerMeeting) {
    // Calendar times hold whole seconds; with a fraction left in, the equality check on the start
    // would fail.
    callStart = Date{std::floor(Date::now().secondsSince1970)};
    std::string events;
    // Seven minutes off, farther than both other timed events, so only its Zoom link can make it
    // win.
    events += timedEvent("zoom-later", callStart.addingSeconds(7 * 60),
                         "LOCATION:https://us02web.zoom.us/j/123456789\r\n"
                         "ATTENDEE;CN=Ana:mailto:ana@example.org\r\n");
    events += timedEvent("two-earlier", callStart.addingSeconds(-3 * 60),
                         "ATTENDEE;CN=Bea:mailto:bea@example.org\r\n"
                         "ATTENDEE;CN=carl@example.org:mailto:carl@example.org\r\n"
                         "ATTENDEE;CN=ROOM 4B-201:mailto:room4b@example.org\r\n");
    // Starts at the very second of the call, yet the second lookup expects the event three minutes
    // earlier: the distance in time does not decide alone.
    events += timedEvent("one-now", callStart, "ATTENDEE;CN=Dan:mailto:dan@example.org\r\n");
    // Carries a Zoom link too, so it would compete in the first lookup if all-day events counted.
    events += "BEGIN:VEVENT\r\nUID:all-day\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:all-day\r\nDTSTART;VALUE=DATE:" +
              icalDay(callStart) + "\r\nDTEND;VALUE=DATE:" + icalDay(*days::adding(1, days::startOfDay(callStart))) +
              "\r\nLOCATION:https://us02web.zoom.us/j/987654321\r\nEND:VEVENT\r\n";
    test::PrivateCalendarStore::seed(home.root(), {{"work-cal", "Work", "#3465a4", events}});
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();

    EvolutionCalendarStore store;
    ASSERT_TRUE(
        test::waitUntil([&] { return store.isSettled() && !store.calendars().empty(); }, std::chrono::seconds(10)));
    test::TemporaryFolder folder;
    DefaultsStore defaults(folder.path() / "defaults.json");
    CalendarWidgetModel model(store, defaults, {});

    const auto zoom = eventOfCall(model, CallEventMatch::provider("us.zoom.Zoom"));
    ASSERT_TRUE(zoom.has_value());
    EXPECT_EQ(zoom->title, "zoom-later");
    EXPECT_EQ(zoom->start, callStart.addingSeconds(7 * 60));
    EXPECT_EQ(zoom->attendees, (std::vector<std::string>{"Ana"}));

    // A browser has no service of its own: the nearer meeting, its address and room code left out.
    const auto nearer = eventOfCall(model, CallEventMatch::provider("chromium"));
    ASSERT_TRUE(nearer.has_value());
    EXPECT_EQ(nearer->title, "two-earlier");
    EXPECT_EQ(nearer->attendees, (std::vector<std::string>{"Bea"}));
}

}  // namespace
}  // namespace corvane
