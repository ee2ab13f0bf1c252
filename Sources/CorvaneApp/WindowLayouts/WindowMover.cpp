/*
 * Moves other applications' windows through WindowSystem and finds their screens through
 * ScreenFacts, converting coordinates on the way. A layout rectangle passes through toRoot before
 * a window is moved, and a frame read back passes through toScreen. The first screen's bottom edge
 * is read again for each conversion, so a change of screens needs no update here. WindowMover's
 * static conversions do the same arithmetic for callers outside the mover.
 */
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"

#include <unistd.h>

#include <QPoint>
#include <QRect>
#include <cmath>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

namespace {

class DesktopWindowMover final : public WindowMover {
public:
    explicit DesktopWindowMover(WindowSystem& windows) : windows_(windows) {}

    bool isTrusted() override { return windows_.isTrusted(); }

    std::optional<LayoutWindow> frontWindow() override {
        if (!isTrusted()) return std::nullopt;
        auto id = windows_.activeWindow();
        if (!id) return std::nullopt;
        auto described = describe(*id);
        // A window whose process is unknown still counts as another application's.
        if (!described || (described->pid && *described->pid == ::getpid())) return std::nullopt;
        return described;
    }

    bool isSameWindow(const LayoutWindow& window) override {
        // The window is described afresh and compared whole, so a reused id with another process
        // or class gives false, as does a window that is gone.
        auto now = describe(window.id);
        return now && *now == window;
    }

    std::optional<LayoutRect> frame(const LayoutWindow& window) override {
        auto f = windows_.frame(window.id);
        if (!f) return std::nullopt;
        return toScreen(*f);
    }

    std::optional<LayoutRect> move(const LayoutWindow& window, const LayoutRect& target,
                                   const LayoutRect& bound) override {
        auto placed = windows_.moveResize(window.id, toRoot(target));
        if (!placed) return std::nullopt;
        LayoutRect now = toScreen(*placed);
        // Differences of up to 2 units count as the size asked for. With a target width of 800, a
        // window that took 798 stays where it is, while one that took 797 is placed a second time.
        if (std::abs(now.width - target.width) > 2 || std::abs(now.height - target.height) > 2) {
            // The application kept a size of its own: centre that size on the target.
            const LayoutRect centred = WindowLayouts::placement(now.size(), target, bound);
            placed = windows_.moveResize(window.id, toRoot(centred));
            if (!placed) return std::nullopt;
        }
        // The frame is read again instead of returning `placed`, so the caller gets what the
        // window system reports after the last step.
        return frame(window);
    }

    bool isFullScreen(const LayoutWindow& window) override { return windows_.isFullScreen(window.id); }

    std::optional<LayoutScreen> screen(const LayoutRect& rect) override {
        const auto screens = ScreenFacts::current();
        if (screens.empty()) return std::nullopt;
        std::optional<LayoutScreen> best;
        double bestArea = 0;
        for (const ScreenFacts& s : screens) {
            const LayoutScreen candidate = toScreen(s, screens);
            const double area = candidate.frame.overlapArea(rect);
            // Starting from 0 with a strict comparison, a screen that merely touches the rectangle
            // is not chosen, and of two equal overlaps the earlier screen stays.
            if (area > bestArea) {
                bestArea = area;
                best = candidate;
            }
        }
        return best ? best : mainScreen();
    }

    std::optional<LayoutScreen> mainScreen() override {
        const auto screens = ScreenFacts::current();
        auto index = ScreenFacts::mainIndex(screens);
        if (!index) return std::nullopt;
        return toScreen(screens[*index], screens);
    }

private:
    std::optional<LayoutWindow> describe(unsigned long id) {
        auto w = windows_.window(id);
        if (!w) return std::nullopt;
        return LayoutWindow{w->id, w->pid, w->instanceName + "." + w->className};
    }

    // The first screen's bottom edge in root coordinates.
    static double flipLine() {
        // Without screens the line is 0, so the conversions still give a number.
        const auto screens = ScreenFacts::current();
        if (screens.empty()) return 0;
        return screens.front().frame.bottom();
    }
    static LayoutRect toScreen(const WindowSystem::Frame& f) {
        return {double(f.x), flipLine() - f.y - f.height, double(f.width), double(f.height)};
    }
    static WindowSystem::Frame toRoot(const LayoutRect& r) {
        // With the line at 1080, a rectangle at y = 100 and 400 high gets the root y 1080 − 100 −
        // 400 = 580. toScreen turns 580 back into 100 by the same sum.
        return {int(std::lround(r.x)), int(std::lround(flipLine() - r.y - r.height)), int(std::lround(r.width)),
                int(std::lround(r.height))};
    }
    static LayoutRect flip(const IslandRect& r, double line) { return {r.x, line - r.y - r.height, r.width, r.height}; }
    static LayoutScreen toScreen(const ScreenFacts& s, const std::vector<ScreenFacts>& all) {
        // `all` must not be empty, as front() needs a first screen. The line comes from that
        // screen even when `s` is another one.
        const double line = all.front().frame.bottom();
        return {flip(s.frame, line), flip(s.visibleFrame, line)};
    }

    WindowSystem& windows_;
};

double firstScreenBottom() {
    const auto screens = ScreenFacts::current();
    return screens.empty() ? 0 : screens.front().frame.bottom();
}

}  // namespace

// A point has no height to subtract: with the line at 1080, root y 30 becomes 1050.
LayoutPoint WindowMover::screenPoint(const QPoint& root) { return {double(root.x()), firstScreenBottom() - root.y()}; }

LayoutRect WindowMover::screenRect(const IslandRect& r) {
    return {r.x, firstScreenBottom() - r.y - r.height, r.width, r.height};
}

QRect WindowMover::rootRect(const LayoutRect& r) {
    return QRect(int(std::lround(r.x)), int(std::lround(firstScreenBottom() - r.y - r.height)),
                 int(std::lround(r.width)), int(std::lround(r.height)));
}

std::unique_ptr<WindowMover> WindowMover::desktop(WindowSystem& windows) {
    return std::make_unique<DesktopWindowMover>(windows);
}

}  // namespace corvane
