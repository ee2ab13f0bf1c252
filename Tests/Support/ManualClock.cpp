#include "Support/ManualClock.hpp"

#include <algorithm>

namespace corvane::test {

// Lock order: a waiter holds its own mutex while it registers under the clock's mutex; an advance
// never holds both (it picks the waiters under the clock's mutex, then notifies each under the
// waiter's mutex alone), and a waiter leaves the list only after releasing its own mutex.

ManualClock::ManualClock(Date start)
    // Far from zero, so that a deadline computed backwards stays a valid time point.
    : origin_(TimePoint(std::chrono::hours(24))), startDate_(start), now_(origin_) {}

Clock::TimePoint ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Date ManualClock::date() const {
    std::lock_guard lock(mutex_);
    return startDate_.addingSeconds(std::chrono::duration<double>(now_ - origin_).count());
}

double ManualClock::secondsSince(TimePoint earlier) const {
    return std::chrono::duration<double>(now() - earlier).count();
}

std::cv_status ManualClock::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                                      TimePoint deadline) {
    auto waiter = std::make_shared<Waiter>(Waiter{&condition, lock.mutex(), deadline});
    {
        std::lock_guard guard(mutex_);
        if (now_ >= deadline) return std::cv_status::timeout;
        waiters_.push_back(waiter);
    }
    // An advance past the deadline notifies under `lock`'s mutex, which this thread holds until
    // the wait has begun: the notification cannot fall between the check above and the wait.
    condition.wait(lock);

    // An advance may be about to notify this waiter, holding its mutex: release it while leaving.
    lock.unlock();
    bool passed;
    {
        std::unique_lock guard(mutex_);
        notified_.wait(guard, [&] { return waiter->beingNotified == 0; });
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), waiter));
        passed = now_ >= deadline;
    }
    lock.lock();
    return passed ? std::cv_status::timeout : std::cv_status::no_timeout;
}

void ManualClock::advance(Duration by) {
    std::vector<std::shared_ptr<Waiter>> due;
    {
        std::lock_guard guard(mutex_);
        now_ += std::max(by, Duration::zero());
        for (const auto& waiter : waiters_) {
            if (waiter->deadline > now_) continue;
            ++waiter->beingNotified;
            due.push_back(waiter);
        }
    }
    for (const auto& waiter : due) {
        {
            std::lock_guard callersLock(*waiter->mutex);
            waiter->condition->notify_all();
        }
        std::lock_guard guard(mutex_);
        --waiter->beingNotified;
    }
    notified_.notify_all();
}

}  // namespace corvane::test
