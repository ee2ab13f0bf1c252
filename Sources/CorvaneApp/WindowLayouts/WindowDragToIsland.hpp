#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "CorvaneApp/WindowLayouts/WindowLayoutOutlineWindow.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutStrip.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "WindowLayouts/WindowLayoutPicker.hpp"

namespace corvane {

class DesktopPointer;
class HoverTrace;
class PanelWindowLayer;
class WindowLayoutModel;

// While the person drags a window by its title bar up to the island, the strip of layouts opens
// under the island; letting go over a tile puts the window there on the island's screen. Hears the
// desktop's left button presses, drags and releases. Main thread only.
class WindowDragToIsland final : public QObject {
    Q_OBJECT
public:
    // The screen that hosts the island, in screen space, with the height of its top band.
    struct IslandScreen {
        LayoutScreen screen;
        double notchHeight = 0;
    };
    struct Services {
        WindowLayoutModel* model = nullptr;
        DesktopPointer* desktop = nullptr;
        PanelWindowLayer* layer = nullptr;
        std::function<std::optional<IslandScreen>()> islandScreen;
        // Seconds on a steady clock.
        std::function<double()> now;
        // The desktop asks for less motion.
        std::function<bool()> reduceMotion;
        // Where what a drag came to is noted: a drop on a tile, or none (may be null).
        const HoverTrace* trace = nullptr;
    };

    static constexpr double kLookInterval = 0.08;
    static constexpr int kDropDelayMilliseconds = 60;
    // Looks taken after the pointer stops: the window manager moves the window after the pointer,
    // and a look skipped for coming too soon after the last would otherwise never be taken.
    static constexpr int kQuietLooks = 3;

    explicit WindowDragToIsland(Services services, QObject* parent = nullptr);

    // Starts listening; a second call does nothing.
    void start();

    void pressed();
    void dragged();
    void released();
    void reset();
    void closeStrip();

    const WindowDrag& drag() const { return drag_; }
    const std::optional<WindowLayoutPicker>& picker() const { return picker_; }
    WindowLayoutStripWindow& strip() { return strip_; }
    WindowLayoutOutlineWindow& outline() { return outline_; }

private:
    LayoutPoint pointer() const;
    void follow();
    void lookLater();

    Services services_;
    bool started_ = false;
    WindowDrag drag_;
    std::optional<double> lastLook_;
    QTimer lookAgain_;
    int quietLooks_ = 0;
    std::optional<LayoutWindow> window_;
    std::optional<WindowLayoutPicker> picker_;
    WindowLayoutStripWindow strip_;
    WindowLayoutOutlineWindow outline_;
};

}  // namespace corvane
