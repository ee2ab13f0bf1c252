/*
 * Polls a condition until it holds or a scaled deadline passes. The caller's timeout is first
 * stretched by patience; then each round checks, runs the event pump if one is set, and sleeps.
 * The pump is atomic and loaded anew each round, so it can change during a wait.
 */
#include "Support/Wait.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace corvane::test {

namespace {

std::atomic<EventPump> gPump{nullptr};

// The variable is read once per process; text that is no number, or a value below 1, gives 6.
double waitScale() {
    static const double scale = [] {
        if (const char* text = std::getenv("CORVANE_TEST_WAIT_SCALE")) {
            try {
                const double value = std::stod(text);
                if (value >= 1) return value;
            } catch (const std::exception&) {
            }
        }
        return 6.0;
    }();
    return scale;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds span) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + span;
    microseconds pause(1000);
    while (!condition()) {
        // The condition may have come true since the check above, so it is asked once more.
        if (steady_clock::now() >= deadline) return condition();
        EventPump pump = gPump.load();
        // With an event loop the pause stays short, so that queued work goes on turn after turn.
        microseconds longest = pump && pump() ? milliseconds(5) : milliseconds(20);
        // Negative when the pump ran past the deadline; the clamp then makes the sleep zero.
        auto left = duration_cast<microseconds>(deadline - steady_clock::now());
        std::this_thread::sleep_for(std::clamp(left, microseconds(0), std::min(pause, longest)));
        pause = std::min(pause * 2, longest);
    }
    return true;
}

}  // namespace

void setEventPump(EventPump pump) { gPump.store(pump); }

std::chrono::milliseconds patience(std::chrono::milliseconds expected) {
    using namespace std::chrono;
    const auto scaled = duration_cast<milliseconds>(duration<double, std::milli>(expected) * waitScale());
    // 20 s scales to 120 s and is cut to 60 s, while 90 s stays 90 s.
    return std::min(scaled, std::max(expected, milliseconds(seconds(60))));
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return waitFor(condition, patience(timeout));
}

}  // namespace corvane::test
