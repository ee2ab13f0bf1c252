#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class WindowSystem;

// What the panel kit needs of the window system beyond what Qt does: the states that keep a panel
// out of task bars and on every desktop, an input region that follows the drawn outline, staying
// on top where the window manager would not keep it there, and taking the keyboard and handing it
// back to the window that had it.
class PanelWindowLayer {
public:
    using WindowId = unsigned long;
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    // Managed: the window manager stacks and focuses the panel. Override-redirect: GNOME Shell
    // would keep a managed panel under its top bar, so Corvane stacks and focuses it itself.
    enum class Mode { managed, overrideRedirect };

    // The environment switch that forces a mode: "override" or "managed".
    static constexpr const char* modeVariable = "CORVANE_PANEL_MODE";
    // The mode for a window manager that calls itself `windowManagerName`, unless `forced` names one.
    static Mode modeFor(const std::string& windowManagerName, const std::optional<std::string>& forced);

    PanelWindowLayer() = default;
    virtual ~PanelWindowLayer() = default;
    PanelWindowLayer(const PanelWindowLayer&) = delete;
    PanelWindowLayer& operator=(const PanelWindowLayer&) = delete;

    virtual Mode mode() = 0;
    // Gives a new window the panel's states: sticky on every desktop, out of task bars and pagers,
    // above. Call it once the window exists, before or after it is shown.
    virtual void prepare(WindowId window) = 0;
    // Gives a window of Corvane's own that floats beside the others its states: above, on every
    // desktop, yet listed in task bars, pagers and the task switcher like any window, so the
    // keyboard can reach it. Layers without a window system do nothing.
    virtual void prepareFloating(WindowId window) { (void)window; }
    // The outline the kit draws, in the window's device pixels: the window takes input only there, and
    // while no compositor runs nothing outside it is drawn either.
    virtual void setOutline(WindowId window, const std::vector<Rect>& outline) = 0;
    virtual bool compositorRuns() = 0;
    // Called whenever a compositor starts or stops (the outlines are re-applied then).
    virtual void onCompositorChange(std::function<void()> handler) = 0;
    // In override-redirect mode, keeps the window above every other while it is shown.
    virtual void keepAbove(WindowId window, bool keep) = 0;
    // Remembers the active window and gives the panel the keyboard.
    virtual void takeKeyboard(WindowId window) = 0;
    // Gives the keyboard back to the remembered window, or to the pointer's window when it is gone.
    virtual void handBackKeyboard() = 0;
    // The window the desktop has active now: in override-redirect mode a panel of this layer
    // while it holds the keyboard, since the window manager does not know of it.
    virtual std::optional<WindowId> activeWindow() = 0;
    // The icons the desktop's system tray holds (embedded in the owner of
    // _NET_SYSTEM_TRAY_S<screen>), in root coordinates, in the order the window tree lists them;
    // none when no tray host runs.
    virtual std::optional<std::vector<Rect>> statusItems() = 0;

    // The layer for $DISPLAY; without a display every call does nothing.
    static std::unique_ptr<PanelWindowLayer> makeDefault(WindowSystem& windows);
    static std::unique_ptr<PanelWindowLayer> forDisplay(const std::string& displayName, WindowSystem& windows);
};

}  // namespace corvane
