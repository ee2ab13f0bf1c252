#pragma once

#include <QMenu>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace corvane::testing {

// The process's QApplication on the offscreen platform, made once (tests without a display).
void ensureOffscreenApplication();

// Runs the event loop until `condition` holds or the time is up; answers the condition.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));
void spinFor(std::chrono::milliseconds duration);

// A menu as lines: "Title" (with " [shortcut]" when it has one, " #tag" when tagged, " (hidden)"
// when hidden), "---" for a separator, "Title >" for a submenu.
std::vector<std::string> describe(const QMenu& menu);

}  // namespace corvane::testing
