#include "Support/Wait.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvane::test {

namespace {

std::atomic<EventPump> gPump{nullptr};

}  // namespace

void setEventPump(EventPump pump) { gPump.store(pump); }

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + timeout;
    microseconds pause(1000);
    while (!condition()) {
        if (steady_clock::now() >= deadline) return condition();
        EventPump pump = gPump.load();
        // With an event loop the pause stays short, so that queued work goes on turn after turn.
        microseconds longest = pump && pump() ? milliseconds(5) : milliseconds(20);
        auto left = duration_cast<microseconds>(deadline - steady_clock::now());
        std::this_thread::sleep_for(std::clamp(left, microseconds(0), std::min(pause, longest)));
        pause = std::min(pause * 2, longest);
    }
    return true;
}

}  // namespace corvane::test
