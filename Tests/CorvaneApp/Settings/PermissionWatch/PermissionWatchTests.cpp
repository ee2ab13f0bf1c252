/*
 * Runs PermissionWatch against a scripted reader with a short interval and counts its two signals:
 * checked for each finished reading, changed for a reading that differs from the one before.
 * Holding starts the repeated readings and the last release ends them, while refresh asks for a
 * single one. The reader runs off the main thread, so the tests wait for signal counts instead of
 * sleeping, and the state they share with it is locked or atomic.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::waitUntil;

// Answers the snapshot a test sets, from whatever thread asks, and counts the readings and the
// threads they ran on.
struct ScriptedDesktop {
    // Guards now, which the test's thread writes while a worker may be copying it. The counters
    // are atomics and need no lock.
    std::mutex lock;
    PermissionSnapshot now;
    std::atomic<int> readings{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};

    void set(PermissionSnapshot snapshot) {
        std::lock_guard guard(lock);
        now = snapshot;
    }
    // The returned callable keeps a pointer to this object, so the desktop must outlive the watch.
    // The tests declare the desktop first, which destroys it last.
    PermissionReader reader(QThread* main) {
        return [this, main] {
            const int inside = ++running;
            int most = mostAtOnce.load();
            // Raises the recorded maximum without a lock. A failed exchange reloads most, so the
            // loop ends as soon as the stored value is at least inside. With inside 2 and most 1,
            // it stores 2.
            while (inside > most && !mostAtOnce.compare_exchange_weak(most, inside)) {
            }
            if (QThread::currentThread() == main) onMainThread = true;
            PermissionSnapshot answer;
            {
                std::lock_guard guard(lock);
                answer = now;
            }
            ++readings;
            --running;
            return answer;
        };
    }
};

class PermissionWatchTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(PermissionWatchTest, FirstReadingIsKeptButNotReported) {
    ScriptedDesktop desktop;
    desktop.set({true, false, true, false, true});
    PermissionWatch watch(desktop.reader(QThread::currentThread()), 10);
    QSignalSpy checked(&watch, &PermissionWatch::checked);
    QSignalSpy changed(&watch, &PermissionWatch::changed);
    EXPECT_FALSE(watch.latest().has_value());
    // Before any reading, latest is empty while current falls back to a snapshot with nothing
    // allowed.
    EXPECT_EQ(watch.current(), PermissionSnapshot{});

    watch.hold();
    // Four readings cover the first one and at least three unchanged repeats.
    ASSERT_TRUE(waitUntil([&] { return checked.count() >= 4; }));
    EXPECT_EQ(changed.count(), 0) << "neither the first reading nor an unchanged one is reported";
    EXPECT_EQ(watch.latest(), (PermissionSnapshot{true, false, true, false, true}));
    EXPECT_FALSE(desktop.onMainThread) << "the probes run on a worker";
    EXPECT_EQ(desktop.mostAtOnce, 1) << "one snapshot in flight at a time";
    watch.release();
}

TEST_F(PermissionWatchTest, OneChangeIsReportedOnce) {
    ScriptedDesktop desktop;
    PermissionWatch watch(desktop.reader(QThread::currentThread()), 10);
    QSignalSpy checked(&watch, &PermissionWatch::checked);
    QSignalSpy changed(&watch, &PermissionWatch::changed);
    watch.hold();
    // The first reading has to land before the desktop changes. Otherwise the microphone could be
    // part of that first reading, which is not reported, and the wait for changed would run out.
    ASSERT_TRUE(waitUntil([&] { return checked.count() >= 1; }));

    PermissionSnapshot microphone;
    microphone.microphone = true;
    desktop.set(microphone);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    // Three further readings of the same snapshot give a repeated report the chance to appear.
    const int seen = checked.count();
    ASSERT_TRUE(waitUntil([&] { return checked.count() >= seen + 3; }));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<PermissionSnapshot>(), microphone);
    EXPECT_EQ(watch.current(), microphone);
    watch.release();
}

TEST_F(PermissionWatchTest, ChecksOnlyWhileHeld) {
    ScriptedDesktop desktop;
    PermissionWatch watch(desktop.reader(QThread::currentThread()), 10);
    QSignalSpy checked(&watch, &PermissionWatch::checked);
    // Holds are counted: two holds and one release leave one holder, and the readings go on.
    watch.hold();
    watch.hold();
    ASSERT_TRUE(waitUntil([&] { return checked.count() >= 2; }));
    watch.release();
    EXPECT_EQ(watch.holders(), 1);
    const int seen = checked.count();
    ASSERT_TRUE(waitUntil([&] { return checked.count() >= seen + 2; })) << "one holder keeps it going";
    // Between two readings the watch is scheduled, and during one it is checking. Testing just one
    // of them would depend on timing.
    EXPECT_TRUE(watch.isChecking() || watch.isScheduled());
    watch.release();
    // One release more than there were holds: the count stays at 0 instead of going negative,
    // which would swallow a later hold.
    watch.release();
    EXPECT_EQ(watch.holders(), 0);
    // A reading that had begun before the last release may still finish, so the count is taken
    // after it is done.
    ASSERT_TRUE(waitUntil([&] { return !watch.isChecking(); }));
    const int stopped = checked.count();
    // Nothing in flight and nothing due: no probe can come any more.
    EXPECT_FALSE(watch.isScheduled());
    // Delivers signals still queued for this thread, so a late reading would be counted below.
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_EQ(checked.count(), stopped) << "no page holds it: no more probes";

    // A single refresh still reads once (the launch reading).
    watch.refresh();
    ASSERT_TRUE(waitUntil([&] { return checked.count() == stopped + 1; }));
}

}  // namespace
}  // namespace corvane
