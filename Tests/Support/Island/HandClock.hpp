#pragma once

#include <functional>
#include <map>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"

namespace corvane::test {

// Time that moves only when the test says; due wake-ups run in order as it passes.
class HandClock final : public IslandClock {
public:
    explicit HandClock(Date start = Date::now()) : now_(start) {}
    Date now() const override { return now_; }
    void advance(double seconds) {
        const Date end = now_.addingSeconds(seconds);
        // A wake-up due at the very end runs, whatever the rounding of the sum.
        while (!due_.empty() && due_.begin()->first <= end.secondsSince1970 + 1e-6) {
            auto next = due_.begin();
            now_ = Date{next->first};
            auto callback = std::move(next->second);
            due_.erase(next);
            callback();
        }
        now_ = end;
    }

protected:
    void schedule(double seconds, std::function<void()> callback) override {
        due_.emplace(now_.secondsSince1970 + seconds, std::move(callback));
    }

private:
    Date now_;
    std::multimap<double, std::function<void()>> due_;
};

// The presenter's waits, run when the test flushes them.
class HandTimers final : public PanelTimers {
public:
    explicit HandTimers(std::vector<std::function<void()>>& queue) : queue_(queue) {}
    void after(double, std::function<void()> callback) override { queue_.push_back(std::move(callback)); }

private:
    std::vector<std::function<void()>>& queue_;
};

}  // namespace corvane::test
