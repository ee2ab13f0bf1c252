#pragma once

#include <chrono>
#include <functional>
#include <future>

namespace corvane::test {

// Waits until `condition` holds or `timeout` has passed, and answers the condition. While it waits
// the Qt event loop runs when the test program has an application (made by ensureApplication());
// otherwise it sleeps between checks, a millisecond at first, backing off to 20 ms.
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
