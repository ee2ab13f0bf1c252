// The notes-ready notice through the application's notifications, at a notification service on a
// private session bus: its identifier replaces an earlier notice of the same call, and a click
// opens that call.
#include "CorvaneApp/Services/Notifications.hpp"
#include "NotesControllerTestBase.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"
#include "Support/Fakes/FakeNotificationServer.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

// Drives the notes-ready notice end to end: the controller's notify hook posts through
// Notifications to a fake server on a private bus, and a click at that server comes back through
// the open-call handler. The bus has to be up first, because the server and the notifications both
// connect by its address.
class NotesNoticeBusTest : public NotesControllerTest {
protected:
    void SetUp() override {
        NotesControllerTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, so
        // stop() is also reached when notifications never started.
        if (!bus.start()) FAIL() << bus.why();
    }
    void TearDown() override { notifications.stop(); }

    PrivateBus bus;
    Notifications notifications;
};

TEST_F(NotesNoticeBusTest, TheNoticeNamesItsCallAndAClickOpensIt) {
    FakeNotificationServer server(QString::fromStdString(bus.address()));
    ASSERT_TRUE(server.isRegistered());
    ASSERT_TRUE(notifications.start(NotificationCenter::forBusAddress(bus.address())));
    std::vector<std::string> opened;
    notifications.setOpenCall([&](const std::string& folder) { opened.push_back(folder); });

    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = Date{start - 1800};
    record.endedAt = Date{start - 600};
    const MeetingStore store(root);
    const auto folder = store.makeFolder(record, "UTC");
    store.saveTranscript(record, folder, "UTC");

    auto given = services();
    // The hook uses the fixture's notifications, which outlive the controller declared in the test
    // body.
    given.notify = [this](const std::string& title, const std::string& body, const std::string& identifier,
                          const CallNotesController::UserInfo& info) {
        notifications.post(title, body, identifier, info);
    };
    CallNotesController notes(std::move(given));
    const MeetingNotes written("We planned the launch.", {MeetingNotes::Item{"Book the room", std::nullopt, {}}}, {},
                               {}, {}, {}, std::string("Launch plan"), {}, {});
    notes.notesRedone(folder, written, true);
    // Posts arrive over the bus, so the test waits; the assertion also guards the index into posts
    // below.
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 1; }));
    EXPECT_EQ(server.posts[0].summary.toStdString(), "Call notes ready");
    // Written again: the same call's notice is replaced, not added.
    notes.notesRedone(folder, written, true);
    ASSERT_TRUE(waitUntil([&] { return server.posts.size() == 2; }));
    EXPECT_EQ(server.posts[1].replaces, server.posts[0].id);

    // The click goes to the second post, the one that took the first one's place.
    server.click(server.posts[1].id);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    // The handler is given the folder's name alone, not its full path.
    EXPECT_EQ(opened[0], folder.filename().string());
}

}  // namespace
}  // namespace corvane::test
