#pragma once

#include <optional>
#include <string>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"

namespace corvane::test {

// An xterm on a private display that a test types into, clicks through or watches for the
// keyboard: titled `title`, running `sleep` for `seconds`, placed by `geometry` when one is given.
struct TestTerminal {
    std::string display;
    std::string title;
    std::string geometry = {};
    int seconds = 60;
};

// Starts the terminal into `xterm` and answers its window once the window manager manages it (in
// 30 s); a failure is recorded and answers nothing.
std::optional<WindowSystem::WindowId> startTerminal(ChildProcess& xterm, const TestTerminal& terminal,
                                                    WindowSystem& windows);

// Starts the terminal and makes it the active window, as `layer` reads it (in 30 s each); a failure
// is recorded and answers nothing.
std::optional<WindowSystem::WindowId> startActiveTerminal(ChildProcess& xterm, const TestTerminal& terminal,
                                                          WindowSystem& windows, PanelWindowLayer& layer);

}  // namespace corvane::test
