#pragma once

namespace corvane {

// Lets the island set the pointer's shape while Corvane is not the active application. An X11
// client sets the cursor of its own windows whether or not it is active, so on X11 this is simply
// granted; elsewhere (a pure Wayland session) the compositor decides and it is unavailable.
struct BackgroundCursor {
    BackgroundCursor() = delete;
    static bool enable();
};

}  // namespace corvane
