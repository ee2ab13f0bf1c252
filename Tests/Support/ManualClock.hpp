#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Foundation/Clock.hpp"

namespace corvane::test {

// A clock that stands still until the test moves it. Advancing it wakes every thread waiting on
// it whose deadline has passed, and returns once each of them has been notified; what the woken
// thread then does is its own (wait for its effect, not for time). date() moves with now().
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date::now());

    TimePoint now() const override;
    Date date() const override;
    std::cv_status waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                             TimePoint deadline) override;

    void advance(Duration by);
    void advance(double seconds) { advance(Clock::duration(seconds)); }
    // Seconds on this clock since `earlier`.
    double secondsSince(TimePoint earlier) const;

private:
    struct Waiter {
        std::condition_variable* condition;
        std::mutex* mutex;  // the waiter's own, held by it except inside the wait
        TimePoint deadline;
        int beingNotified = 0;  // advances between choosing this waiter and notifying it
    };

    const TimePoint origin_;
    const Date startDate_;
    mutable std::mutex mutex_;
    std::condition_variable notified_;  // an advance has finished notifying a waiter
    TimePoint now_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace corvane::test
