#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace corvane::test {

// The process's QApplication on the offscreen platform, made once (tests without a display).
void ensureOffscreenApplication();

// Runs the event loop until `condition` holds or the time is up; answers the condition.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));
void spinFor(std::chrono::milliseconds duration);

}  // namespace corvane::test
