#pragma once

#include <functional>
#include <memory>

namespace corvane {

class DefaultsStore;
class DesktopPointer;
class HotkeyCenter;
class HoverTrace;
class IslandDisplayPolicy;
class PanelWindowLayer;
class WindowDragToIsland;
class WindowLayoutModel;
class WindowLayoutsMenu;
class WindowMover;
class WindowSystem;

// Window layouts: their own window connection and mover, the one model with its hot keys
// registered, the tray submenu, and the strip under the island with the desktop pointer it
// listens to, hearing the desktop's drags from the start.
class WindowLayoutParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        // The island's panel layer, which the strip joins (may be null).
        PanelWindowLayer* layer = nullptr;
        IslandDisplayPolicy* displayPolicy = nullptr;
        std::function<bool()> reduceMotion;
        // The island's trace, which hears what a drag to the strip came to (may be null).
        const HoverTrace* trace = nullptr;
        // Settings at the window layouts.
        std::function<void()> openSettings;
    };

    explicit WindowLayoutParts(Hooks hooks);
    ~WindowLayoutParts();

    WindowLayoutModel& model() { return *model_; }
    WindowLayoutsMenu& menu() { return *menu_; }

private:
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<WindowMover> mover_;
    std::unique_ptr<WindowLayoutModel> model_;
    std::unique_ptr<WindowLayoutsMenu> menu_;
    std::unique_ptr<DesktopPointer> pointer_;
    std::unique_ptr<WindowDragToIsland> drag_;
};

}  // namespace corvane
