#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Foundation/Date.hpp"

namespace corvane {

// Where everything that waits or schedules reads the time: the executors, the bridge server's
// gate clocks. The application runs on the steady clock; tests hand in a manual clock and move
// it forward instead of sleeping.
//
// A clock has two faces of one instant: now() for deadlines and measuring, date() for stamping
// what happened. Waiting goes through the clock too, on the caller's own condition variable, so
// that a manual clock can wake a waiter whose deadline it has moved past.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    virtual TimePoint now() const = 0;
    // The calendar date at now().
    virtual Date date() const = 0;

    // Waits as std::condition_variable::wait_until does: `lock` (held on entry, on the mutex that
    // guards what `condition` announces) is released while waiting and held again on return. It
    // returns when `condition` is notified, spuriously, or once `deadline` has passed on this clock
    // (then cv_status::timeout). The caller checks its own state again after every return.
    virtual std::cv_status waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                                     TimePoint deadline) = 0;

    // Seconds as a duration on the clock: below 0 is 0, and anything beyond a century is a century,
    // so that adding it to now() cannot overflow.
    static Duration duration(double seconds);

    // The real clock: the system's steady clock and calendar. One shared instance.
    static std::shared_ptr<Clock> steady();

protected:
    Clock() = default;
};

}  // namespace corvane
