#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "CallNotes/CallEventMatch.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "Platform/Calendar/EvolutionCalendarStore.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/CalendarDays.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

std::string utcStamp(Date date) {
    std::time_t seconds = std::time_t(date.secondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::string localDay(Date date) {
    std::time_t seconds = std::time_t(date.secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

std::string timedEvent(const std::string& uid, Date start, const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:" + uid +
           "\r\nDTSTART:" + utcStamp(start) + "\r\nDTEND:" + utcStamp(start.addingSeconds(1800)) + "\r\n" + lines +
           "END:VEVENT\r\n";
}

// The calendar widget's event of a call, read from the real evolution-data-server on a private bus.
class CallEventOnCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::PrivateCalendarStore::isInstalled()) << "scripts/bootstrap installs evolution-data-server";
        test::ensureApplication();
        l10n::setUp("en");
        ASSERT_TRUE(bus.start()) << bus.why();
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    void TearDown() override { test::PrivateCalendarStore::closeOwnConnection(); }

    std::optional<MeetingEvent> eventOfCall(CalendarWidgetModel& model, std::optional<MeetingLink::Provider> site) {
        std::optional<std::optional<MeetingEvent>> answer;
        model.callEvent(callStart, site, [&](auto found) { answer = std::move(found); });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
        return answer.value_or(std::nullopt);
    }

    Date callStart;
    test::TemporaryHome home;
    test::PrivateBus bus;
    test::PrivateCalendarStore eds;
};

TEST_F(CallEventOnCalendarTest, TheCallApplicationsServiceWinsOverTheNearerMeeting) {
    callStart = Date{std::floor(Date::now().secondsSince1970)};
    std::string events;
    events += timedEvent("zoom-later", callStart.addingSeconds(7 * 60),
                         "LOCATION:https://us02web.zoom.us/j/123456789\r\n"
                         "ATTENDEE;CN=Ana:mailto:ana@example.org\r\n");
    events += timedEvent("two-earlier", callStart.addingSeconds(-3 * 60),
                         "ATTENDEE;CN=Bea:mailto:bea@example.org\r\n"
                         "ATTENDEE;CN=carl@example.org:mailto:carl@example.org\r\n"
                         "ATTENDEE;CN=ROOM 4B-201:mailto:room4b@example.org\r\n");
    events += timedEvent("one-now", callStart, "ATTENDEE;CN=Dan:mailto:dan@example.org\r\n");
    events += "BEGIN:VEVENT\r\nUID:all-day\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:all-day\r\nDTSTART;VALUE=DATE:" +
              localDay(callStart) + "\r\nDTEND;VALUE=DATE:" + localDay(*days::adding(1, days::startOfDay(callStart))) +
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
