/*
 * Checks that the list of recent calls loads from a Meetings folder, notifies only when something
 * has changed, and follows the folder while it is watched. Most tests save calls through
 * MeetingStore, build a RecentCalls with a fixed time and a UTC calendar, and start a load with
 * refresh() or startWatching(). Loads finish later, so the tests wait on loaded(), rows() or
 * finishedLoads() before they look at results. finishedLoads() also counts loads whose result was
 * dropped, which makes it the one to wait on when nothing should change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>

#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

const Date kWednesday{1780498800};  // 2026-06-03 15:00 UTC

// Times are counted back from kWednesday: finishedCall(2, 30) runs from 13:00 to 13:30 UTC that
// day. The end time is what makes a call finished, and a test clears it to get an unfinished one.
MeetingRecord finishedCall(double hoursAgo, double minutes, std::string appId = "us.zoom.xos") {
    MeetingRecord record;
    record.appId = std::move(appId);
    record.appName = "Zoom";
    record.startedAt = kWednesday.addingSeconds(-hoursAgo * 3600);
    record.endedAt = record.startedAt.addingSeconds(minutes * 60);
    return record;
}

class RecentCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        root = home.root() / "Meetings";
        std::filesystem::create_directories(root);
    }

    // Time and calendar are fixed, so the week's count does not depend on the day or the machine
    // the test runs on. Without a reader the calls come from the store.
    std::unique_ptr<RecentCalls> model(RecentCalls::Reader reader = {}) {
        return std::make_unique<RecentCalls>(
            MeetingStore(root), [] { return kWednesday; }, CallsCard::Calendar{"UTC", "en_US"}, std::move(reader));
    }

    std::filesystem::path save(const MeetingRecord& record, const std::filesystem::path& in) {
        const MeetingStore store(in);
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
        return folder;
    }
    std::filesystem::path save(const MeetingRecord& record) { return save(record, root); }

    test::TemporaryHome home;
    std::filesystem::path root;
};

TEST_F(RecentCallsTest, LoadPublishesFinishedCallsNewestFirstAndTheWeek) {
    save(finishedCall(2, 30));
    // Thirty hours before Wednesday 15:00 is Tuesday 09:00, still in the same week, so both
    // finished calls count towards week().
    save(finishedCall(30, 10));
    auto unfinished = finishedCall(1, 5);
    unfinished.endedAt.reset();
    save(unfinished);
    auto recent = model();
    // Attached before refresh(), or the single notification could be missed.
    QSignalSpy loaded(recent.get(), &RecentCalls::loadedChanged);
    recent->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return recent->loaded(); }));
    ASSERT_EQ(recent->rows().size(), 2u);
    EXPECT_GT(recent->rows()[0].startedAt.secondsSince1970, recent->rows()[1].startedAt.secondsSince1970);
    EXPECT_EQ(recent->week(), 2);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(RecentCallsTest, AnOvertakenLoadNeverPublishesEvenWhenItFinishesLast) {
    save(finishedCall(2, 30));
    std::promise<void> release;
    // The reader is kept in a copyable function object, so what it captures must be copyable too.
    // A shared future is, a plain one is not, and the counter sits behind a shared pointer so that
    // the test sees the same one.
    auto gate = release.get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto recent = model([gate, calls](const MeetingStore& store) {
        // The first load reads nothing and waits until the second has published.
        if (calls->fetch_add(1) == 0) {
            gate.wait();
            return std::vector<MeetingStore::Call>{};
        }
        return store.calls();
    });
    QSignalSpy rows(recent.get(), &RecentCalls::rowsChanged);
    recent->refresh();
    // Waits until the first load is inside the reader. Otherwise the second load could reach the
    // counter first, and the two would swap parts.
    ASSERT_TRUE(test::waitUntil([&] { return calls->load() == 1; }));
    recent->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return recent->loaded(); }));
    EXPECT_EQ(recent->rows().size(), 1u);
    release.set_value();
    // The first load has now finished as well, with an empty list. The row staying in place and
    // the single notification show that its result was dropped.
    ASSERT_TRUE(test::waitUntil([&] { return recent->finishedLoads() == 2; }));
    EXPECT_EQ(recent->rows().size(), 1u);
    EXPECT_EQ(rows.count(), 1);
}

TEST_F(RecentCallsTest, EqualRowsNotifyNothing) {
    save(finishedCall(2, 30));
    auto recent = model();
    recent->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return recent->loaded(); }));
    // The spies are attached after the first load, so its notifications are not counted.
    QSignalSpy rows(recent.get(), &RecentCalls::rowsChanged);
    QSignalSpy week(recent.get(), &RecentCalls::weekChanged);
    QSignalSpy loaded(recent.get(), &RecentCalls::loadedChanged);
    recent->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return recent->finishedLoads() == 2; }));
    EXPECT_EQ(rows.count() + week.count() + loaded.count(), 0);
}

TEST_F(RecentCallsTest, TheWatchStartsWithTheFirstWatcherAndStopsWithTheLast) {
    auto recent = model();
    // If the count could fall below zero, a stray stop would swallow the next start and leave that
    // watcher without updates.
    recent->stopWatching();  // unbalanced: stays at 0
    EXPECT_EQ(recent->watchers(), 0);
    recent->startWatching();
    EXPECT_TRUE(recent->watching());
    recent->startWatching();
    recent->stopWatching();
    EXPECT_TRUE(recent->watching());
    EXPECT_EQ(recent->watchers(), 1);
    recent->stopWatching();
    EXPECT_FALSE(recent->watching());
    recent->stopWatching();
    recent->stopWatching();
    EXPECT_EQ(recent->watchers(), 0);
    EXPECT_FALSE(recent->watching());
}

TEST_F(RecentCallsTest, ACallFolderAddedOrRemovedWhileWatchedRefreshesTheList) {
    auto recent = model();
    recent->startWatching();
    ASSERT_TRUE(test::waitUntil([&] { return recent->loaded(); }));
    EXPECT_TRUE(recent->rows().empty());
    // Made aside and moved in whole, as a finished call folder arrives.
    const auto staged = save(finishedCall(2, 30), home.root() / "Staging");
    const auto folder = root / staged.filename();
    // Both folders lie under the same temporary home, so this is a plain rename and the call
    // appears in one step, never half written.
    std::filesystem::rename(staged, folder);
    ASSERT_TRUE(test::waitUntil([&] { return recent->rows().size() == 1; }));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(test::waitUntil([&] { return recent->rows().empty(); }));
    recent->stopWatching();
}

TEST_F(RecentCallsTest, AMissingFolderGivesNoWatchButStillLoads) {
    std::filesystem::remove_all(root);
    auto recent = model();
    recent->startWatching();
    EXPECT_FALSE(recent->watching());
    // The watcher is counted even though there is nothing to watch, so the matching stop still
    // balances.
    EXPECT_EQ(recent->watchers(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return recent->loaded(); }));
    EXPECT_TRUE(recent->rows().empty());
    EXPECT_EQ(recent->week(), 0);
    recent->stopWatching();
}

TEST_F(RecentCallsTest, APreviewShowsItsRowsAndNeverLoads) {
    std::vector<CallsCard::Row> rows(3);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].folder = "call " + std::to_string(i);
    // With no week given, the preview counts its own rows, hence 3.
    RecentCalls preview(rows, std::nullopt);
    EXPECT_TRUE(preview.loaded());
    EXPECT_EQ(preview.week(), 3);
    preview.refresh();
    preview.startWatching();
    // A generation still at 0 shows that neither refresh() nor startWatching() began a load, which
    // would have replaced the rows being shown.
    EXPECT_EQ(preview.generation(), 0u);
    EXPECT_FALSE(preview.watching());
}

}  // namespace
}  // namespace corvane
