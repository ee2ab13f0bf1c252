#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "IslandGeometry/IslandRect.hpp"
#include "WindowLayouts/LayoutGeometry.hpp"

class QPoint;
class QRect;

namespace corvane {

class WindowSystem;

// Another application's window as the layouts hold it. X reuses window ids, so a window is its id
// together with its owner process and its WM_CLASS: a remembered frame is never applied to another
// window that came to have the same id.
struct LayoutWindow {
    unsigned long id = 0;
    std::optional<pid_t> pid;
    std::string windowClass;  // WM_CLASS, both parts joined by a dot
    bool operator==(const LayoutWindow&) const = default;
};

// A screen as the layouts use it, in screen space.
struct LayoutScreen {
    LayoutRect frame;
    LayoutRect visible;  // without the top panel and other reserved edges
    bool operator==(const LayoutScreen&) const = default;
};

// Every operation the layouts make on another application's windows, in screen space: the origin
// at the bottom left of the first screen, y upward. This is the one place that converts from the
// desktop's root coordinates (y downward): a root point (x, y) is (x, H − y) with H the first
// screen's bottom edge. Main thread only.
class WindowMover {
public:
    virtual ~WindowMover() = default;

    // Whether windows of other applications can be controlled at all.
    virtual bool isTrusted() = 0;
    // The window the desktop has active, unless it is one of this application's own.
    virtual std::optional<LayoutWindow> frontWindow() = 0;
    // Whether the window still is the one described (same id, process and class).
    virtual bool isSameWindow(const LayoutWindow& window) = 0;
    // The outer frame, decoration included.
    virtual std::optional<LayoutRect> frame(const LayoutWindow& window) = 0;
    // Moves and resizes to `target`; a window that will not take the size is centred on the target
    // within `bound`. The frame it really has afterwards, or none when it cannot be read.
    virtual std::optional<LayoutRect> move(const LayoutWindow& window, const LayoutRect& target,
                                           const LayoutRect& bound) = 0;
    virtual bool isFullScreen(const LayoutWindow& window) = 0;
    // The screen `rect` lies on most, else the main screen, else none.
    virtual std::optional<LayoutScreen> screen(const LayoutRect& rect) = 0;
    virtual std::optional<LayoutScreen> mainScreen() = 0;

    // The desktop's windows through `windows` and the screens through Qt.
    static std::unique_ptr<WindowMover> desktop(WindowSystem& windows);

    // The conversions, for the windows that show layouts on the desktop (the first screen's bottom
    // edge read from the screens Qt has now).
    static LayoutPoint screenPoint(const QPoint& root);
    static LayoutRect screenRect(const IslandRect& root);
    static QRect rootRect(const LayoutRect& screen);
};

}  // namespace corvane
