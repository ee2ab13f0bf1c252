#pragma once

#include <chrono>
#include <functional>
#include <future>

namespace corvane::test {

// How long a test may wait for something it expects, on this machine: `expected` is what the wait
// takes on a quiet machine; the deadline is that many times longer (6 by default, so 5 s become
// 30 s, long enough for a window to map on a busy two-core machine; CORVANE_TEST_WAIT_SCALE sets
// the factor), but at most a minute unless `expected` is longer already. A passing test never
// waits for the deadline, only a failing one does.
std::chrono::milliseconds patience(std::chrono::milliseconds expected);

// Waits until `condition` holds or patience(timeout) has passed, and answers the condition. While
// it waits the Qt event loop runs when the test program has an application (made by
// ensureApplication()); otherwise it sleeps between checks, a millisecond at first, backing off to
// 20 ms. It returns as soon as the condition holds.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Whether a future has its value, without waiting: a condition for waitUntil.
template <class T>
bool isReady(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// What waitUntil runs between two checks: the Qt part of the support sets it, so that this part
// needs no Qt. It answers false when there is no event loop to run (then waitUntil sleeps longer).
using EventPump = bool (*)();
void setEventPump(EventPump pump);

}  // namespace corvane::test
