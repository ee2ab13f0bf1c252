#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvane {

// Corvane is an X11 client: the global pointer, panel placement and other applications' windows
// are out of reach to a Wayland client. With an X display (Xorg, or XWayland under a Wayland
// desktop) it asks the toolkit for the xcb platform itself; with none it says so and stops,
// instead of letting the toolkit abort with its own advice.
struct DisplaySession {
    enum class Action {
        // Nothing to set: a platform was chosen by the person (offscreen renders, tests).
        keep,
        // Ask the toolkit for xcb.
        useX11,
        // No X display: print `refusalLine()` and exit with `kNoX11Status`.
        refuse,
    };

    static constexpr int kNoX11Status = 1;

    // Reads the environment through `variable` (absent or empty counts as unset).
    static Action decide(const std::function<std::optional<std::string>(const std::string&)>& variable);
    static Action decideFromEnvironment();
    // One line, ending in a newline, for standard error.
    static std::string refusalLine();
};

}  // namespace corvane
