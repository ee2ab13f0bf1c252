#include "Foundation/Clock.hpp"

#include <algorithm>

namespace corvane {

namespace {

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    Date date() const override { return Date::now(); }
    std::cv_status waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                             TimePoint deadline) override {
        return condition.wait_until(lock, deadline);
    }
};

}  // namespace

Clock::Duration Clock::duration(double seconds) {
    constexpr double kCentury = 100.0 * 365 * 24 * 3600;
    // Written so that NaN lands on 0 as well.
    double bounded = seconds > 0 ? std::min(seconds, kCentury) : 0.0;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(bounded));
}

std::shared_ptr<Clock> Clock::steady() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace corvane
