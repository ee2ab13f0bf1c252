/*
 * Launches an xterm that runs nothing but `sleep`, then finds its window by title among those the
 * window manager lists. The second function builds on the first and keeps asking for activation
 * until the panel layer also reports that window active. Each waits up to 30 seconds, records a
 * test failure and answers nothing on time-out.
 */
#include "Support/Terminals/TestTerminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Support/Wait.hpp"

namespace corvane::test {

std::optional<WindowSystem::WindowId> startTerminal(ChildProcess& xterm, const TestTerminal& terminal,
                                                    WindowSystem& windows) {
    std::vector<std::string> arguments{"-T", terminal.title};
    if (!terminal.geometry.empty()) arguments.insert(arguments.end(), {"-geometry", terminal.geometry});
    // `-e` has to stay last: xterm takes everything after it as the command to run.
    arguments.insert(arguments.end(), {"-e", "sleep", std::to_string(terminal.seconds)});
    xterm = ChildProcess::start("xterm", arguments,
                                {.environment = {{"DISPLAY", terminal.display}},
                                 .output = ChildOutput::discard,
                                 .errors = ChildOutput::discard});
    std::optional<WindowSystem::WindowId> found;
    const bool managed = waitUntil(
        [&] {
            // Matching is by title alone and the last match wins, so a title must be unique on the
            // display.
            for (const auto& window : windows.clientWindows())
                if (window.title == terminal.title) found = window.id;
            return found.has_value();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(managed) << "the terminal \"" << terminal.title << "\" never came up";
    return found;
}

std::optional<WindowSystem::WindowId> startActiveTerminal(ChildProcess& xterm, const TestTerminal& terminal,
                                                          WindowSystem& windows, PanelWindowLayer& layer) {
    const auto found = startTerminal(xterm, terminal, windows);
    // The failure is already recorded by startTerminal, so none is added here.
    if (!found) return std::nullopt;
    // Asked again while it is not active yet: the window manager may take the first ask before it
    // has mapped the window.
    const bool active = waitUntil(
        [&] { return windows.activate(*found) && layer.activeWindow() == PanelWindowLayer::WindowId(*found); },
        std::chrono::seconds(30));
    EXPECT_TRUE(active) << "the terminal \"" << terminal.title << "\" never became the active window";
    if (!active) return std::nullopt;
    return found;
}

}  // namespace corvane::test
