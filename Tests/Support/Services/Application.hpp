#pragma once

#include <optional>
#include <string>

namespace corvane::test {

// The test program's one QApplication, made on first call: on the offscreen platform, or through
// xcb on `display` (a private display of the test) when one is given. Either way nothing reaches
// the desktop session of whoever runs the tests: the variables naming their display and their
// session bus are replaced. From then on waitUntil runs the event loop while it waits. With
// `accessibleBus` (a private display's sessionBus()), the application uses that bus and publishes
// its controls on the accessibility bus behind it.
void ensureApplication(const std::optional<std::string>& display = std::nullopt,
                       const std::optional<std::string>& accessibleBus = std::nullopt);

// Runs the event loop until an event posted to the main thread now has been handled: a barrier after
// which everything posted there before it (queued calls, zero timers, answers that other threads
// sent before the call) has run, so that a test can check what did NOT happen. False when the loop
// did not get to it within the test's patience.
bool handlePostedEvents();

// The same barrier for the GLib main loop that the Qt event loop runs: waits until a GLib callback
// added now at the default priority has run, after which every one queued before it at that
// priority or above (GSettings' change notices, calls handed to the main context) has run too.
// False when the loop did not get to it within the test's patience.
bool handleGlibCallbacks();

// A round trip to the X server on the application's own connection (on a private display): once
// it is back, the server has carried out everything the application asked of it before, so that
// another client's view of the display (the window manager's, a test's) can follow. False on the
// offscreen platform.
bool syncApplicationDisplay();

// Deletes the application ensureApplication() made: before the display it runs on goes away.
void endApplication();

}  // namespace corvane::test
