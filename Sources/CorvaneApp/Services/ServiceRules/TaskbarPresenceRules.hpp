#pragma once

#include <optional>
#include <vector>

namespace corvane {

// When the application shows in the taskbar (while one of its own windows is open) and which of
// its windows a reopen brings back. Pure rules; TaskbarPresence applies them.
namespace TaskbarPresenceRules {

enum class WindowState { onScreen, minimised, closed };

enum class Policy {
    regular,    // a taskbar entry while an own window is open
    accessory,  // the island and the tray icon only
};

template <class Id>
struct Tracked {
    Id id;
    WindowState state = WindowState::onScreen;
    long long lastUsed = 0;  // larger means used more recently
    bool operator==(const Tracked&) const = default;
};

// Regular when at least one window is not closed; accessory for none.
template <class States>
Policy policy(const States& states) {
    for (WindowState state : states)
        if (state != WindowState::closed) return Policy::regular;
    return Policy::accessory;
}

// The on-screen window used last, else the minimised one used last; never a closed one. Among
// equal uses the first in the list wins.
template <class Id>
std::optional<Id> reopenTarget(const std::vector<Tracked<Id>>& windows) {
    for (WindowState wanted : {WindowState::onScreen, WindowState::minimised}) {
        const Tracked<Id>* best = nullptr;
        for (const auto& window : windows)
            if (window.state == wanted && (!best || window.lastUsed > best->lastUsed)) best = &window;
        if (best) return best->id;
    }
    return std::nullopt;
}

// Activation goes back to the previous application when the last window closed while active.
inline bool handsFocusBack(Policy from, Policy to, bool isActive) {
    return from == Policy::regular && to == Policy::accessory && isActive;
}

// Kept for parity with the rules' other callers; no Linux desktop needs a redraw step.
inline bool redrawsMainMenu(Policy from, Policy to, bool wasActive) {
    return from == Policy::accessory && to == Policy::regular && wasActive;
}

}  // namespace TaskbarPresenceRules

}  // namespace corvane
