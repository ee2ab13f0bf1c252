// Notifications through a notification service on a private session bus.
#include <gtest/gtest.h>

#include <thread>

#include "CorvaneApp/Services/Notifications.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"
#include "Support/Fakes/FakeNotificationServer.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/BusDelivery.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::waitUntil;

namespace {

// Gives each test a session bus of its own, so no notification service of the desktop can answer.
// A test's fake server is a local of the test body and is gone before TearDown stops the
// notifications, so stopping has to work without a service. The bus is declared first and
// therefore outlives the notifications.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::ensureApplication();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still call TearDown, so
        // stop() may run on notifications that were never started.
        if (!bus.start()) FAIL() << bus.why();
    }
    void TearDown() override { notifications.stop(); }

    corvane::test::PrivateBus bus;
    Notifications notifications;
};

}  // namespace

// The bus is running but nobody on it offers the notification service: start() reports false, and
// no center is kept.
TEST_F(NotificationsTest, NoServiceNoCenter) {
    EXPECT_FALSE(notifications.start(NotificationCenter::forBusAddress(bus.address())));
    EXPECT_EQ(notifications.center(), nullptr);
    notifications.post("Title", "Body", "x", {});  // does nothing, reports nothing
}

TEST_F(NotificationsTest, RepeatedIdentifierReplacesTheEarlierNotification) {
    corvane::test::FakeNotificationServer server(QString::fromStdString(bus.address()));
    ASSERT_TRUE(server.isRegistered());
    ASSERT_TRUE(notifications.start(NotificationCenter::forBusAddress(bus.address())));

    notifications.post("Keyboard events (XInput 2)", "first", "dictation.inputMonitoring", {});
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 1; }));
    // A second post right away waits for the first one's id, so it still replaces it.
    notifications.post("Synthetic input (XTest)", "other kind", "dictation.accessibility", {});
    notifications.post("Keyboard events (XInput 2)", "second", "dictation.inputMonitoring", {});
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 3; }));

    const auto& first = server.posts[0];
    EXPECT_EQ(first.appName.toStdString(), "Corvane");
    EXPECT_EQ(first.summary.toStdString(), "Keyboard events (XInput 2)");
    // Zero asks the service for a new notification; any other number names the one to replace.
    EXPECT_EQ(first.replaces, 0u);
    // Actions travel as pairs of key and label. "default" is the key for a click on the
    // notification itself, so its label can be empty.
    EXPECT_EQ(first.actions, (QStringList{QStringLiteral("default"), QString()}));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString().toStdString(), "corvane");
    const auto& other = server.posts[1];
    EXPECT_EQ(other.replaces, 0u);
    EXPECT_NE(other.id, first.id);
    const auto& second = server.posts[2];
    EXPECT_EQ(second.body.toStdString(), "second");
    EXPECT_EQ(second.replaces, first.id);
    EXPECT_EQ(second.id, first.id);
    // Three posts but two notifications: the third took over the first one's id, while the one
    // with a different identifier stayed untouched.
    EXPECT_EQ(server.onScreen.size(), 2u);
}

TEST_F(NotificationsTest, PostingFromAnotherThreadArrives) {
    corvane::test::FakeNotificationServer server(QString::fromStdString(bus.address()));
    ASSERT_TRUE(notifications.start(NotificationCenter::forBusAddress(bus.address())));
    std::thread poster([this] { notifications.post("Notes ready", "Standup", "meetings.notesReady.a", {}); });
    // The main thread is blocked here and handles no events, so post() must return without waiting
    // for it; otherwise both threads would hang. Delivery is awaited afterwards.
    poster.join();
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 1; }));
    EXPECT_EQ(server.posts[0].summary.toStdString(), "Notes ready");
}

TEST_F(NotificationsTest, ClickOnTheNotificationRoutesToTheCallOrThePage) {
    corvane::test::FakeNotificationServer server(QString::fromStdString(bus.address()));
    ASSERT_TRUE(notifications.start(NotificationCenter::forBusAddress(bus.address())));
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::optional<std::string>>> pages;
    notifications.setOpenCall([&](const std::string& folder) { calls.push_back(folder); });
    notifications.setOpenSettings(
        [&](const std::string& pane, const std::optional<std::string>& anchor) { pages.emplace_back(pane, anchor); });

    const std::string folder = "2026-01-05 10.00 Standup";
    // Carries both a call and a page. The click below must open the call and leave the page alone,
    // so the call takes precedence.
    notifications.post("Notes are ready", "Standup", "meetings.notesReady." + folder,
                       {{"corvane.call", folder}, {"corvane.pane", "permissions"}});
    notifications.post("Dictation can't hear the key", "Allow input", "dictation.inputMonitoring",
                       {{"corvane.pane", "permissions"}, {"corvane.anchor", "permissionInputMonitoring"}});
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 2; }));
    // The ids are the service's own and are known once the posts have arrived; clicks refer to
    // them, not to the identifiers given to post().
    uint notesID = server.posts[0].id;
    uint dictationID = server.posts[1].id;

    server.click(notesID);
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0], folder);
    EXPECT_TRUE(pages.empty());

    server.click(dictationID);
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    EXPECT_EQ(pages[0],
              (std::pair<std::string, std::optional<std::string>>{"permissions", "permissionInputMonitoring"}));

    // Another action, another application's notification and a dismissal route nowhere.
    server.click(dictationID, QStringLiteral("other"));
    server.click(9999);
    server.dismiss(notesID);
    server.click(notesID);  // after its dismissal the id is forgotten
    // That nothing happened can be checked only after the signals above have come through;
    // comparing the counts at once could pass simply because they were still on their way.
    ASSERT_TRUE(corvane::test::deliveredOnBus(server.connection()));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(pages.size(), 1u);
}
