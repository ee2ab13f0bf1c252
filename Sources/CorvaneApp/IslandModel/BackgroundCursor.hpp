#pragma once

namespace corvane {

// Lets the island set the pointer's shape while Corvane is not the active application. An X11
// client sets the cursor of its own windows whether or not it is active, so with a connection to
// an X server this is simply granted; without one (no application yet, the offscreen platform, a
// pure Wayland session) it is unavailable and the default pointer behaviour stays.
struct BackgroundCursor {
    BackgroundCursor() = delete;
    static bool enable();
};

}  // namespace corvane
