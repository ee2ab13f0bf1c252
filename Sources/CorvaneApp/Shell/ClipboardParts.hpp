#pragma once

#include <functional>
#include <memory>

namespace corvane {

class ClipboardWidgetModel;
class CorvaneCopy;
class DefaultsStore;
class DesktopClipboard;
class FirstStepsModel;
class HotkeyCenter;
class HoverTrace;
class InstalledApplications;
class IslandClock;
class IslandWidget;
class Moments;
class PasteService;
class UsageCounts;
class WindowSystem;
class XTestConnection;

// The clipboard history as the application runs it: it looks at the desktop clipboard from launch
// on, names the source of a copy by the window in front (its own window connection), pastes through
// XTest and keeps the program's own copies. The model is held shared because the copier keeps it
// weakly.
class ClipboardParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        DesktopClipboard* clipboard = nullptr;
        // The program's own copies; it keeps the history from now on.
        CorvaneCopy* copy = nullptr;
        IslandClock* clock = nullptr;
        const InstalledApplications* installed = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        Moments* moments = nullptr;
        UsageCounts* usage = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        // Settings at the accessibility permission, when a paste cannot be typed.
        std::function<void()> openAccessibilitySettings;
        // Hears the section's filter taps; outlives this object.
        const HoverTrace* trace = nullptr;
        // The program's one XTest connection; none opens one of its own.
        std::shared_ptr<XTestConnection> syntheticKeys;
    };

    explicit ClipboardParts(Hooks hooks);
    ~ClipboardParts();

    ClipboardWidgetModel& model() { return *model_; }
    std::shared_ptr<const IslandWidget> widget() const { return widget_; }

private:
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<PasteService> paste_;
    std::shared_ptr<ClipboardWidgetModel> model_;
    std::shared_ptr<const IslandWidget> widget_;
};

}  // namespace corvane
