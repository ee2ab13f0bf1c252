#pragma once

#include <optional>
#include <vector>

#include "Platform/Windows/WindowSystem.hpp"

namespace corvane::test {

// The desktop's windows as a test sets them: `windows` is what the window manager lists, `active`
// the window it has active, and every activation is recorded (and makes that window the active one).
class FakeWindowSystem final : public WindowSystem {
public:
    std::vector<Window> windows;
    std::optional<WindowId> active;
    std::vector<WindowId> activated;
    bool trusted = false;
    int clientWindowReads = 0;             // how often the window list was read
    std::optional<pid_t> clipboardHolder;  // the process holding the clipboard

    bool isAvailable() override { return true; }
    std::vector<Window> clientWindows() override {
        ++clientWindowReads;
        return windows;
    }
    bool isTrusted() override { return trusted; }
    std::optional<WindowId> activeWindow() override { return active; }
    bool activate(WindowId id) override;
    std::optional<pid_t> clipboardOwnerProcess() override { return clipboardHolder; }
};

}  // namespace corvane::test
