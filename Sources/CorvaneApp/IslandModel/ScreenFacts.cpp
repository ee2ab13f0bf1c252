/*
 * Reads Qt's screens into plain values and picks from a list of them the screen that hosts the
 * island. The list starts with the primary screen, and the choices rely on that: index 0 stands
 * for the main screen in both the pointer lookup and the host choice. Answers are indices, so they
 * hold only for the list they were computed from. Apart from reading the screens and the pointer,
 * the functions work on their arguments alone.
 */
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Width and height are carried over instead of QRect's right() and bottom(), which in Qt lie one
// short of left + width and top + height.
IslandRect toRect(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

}  // namespace

// A frame starting at y 1080 with its visible part at 1112 gives 32; a panel on another edge
// leaves both tops equal and gives 0.
double ScreenFacts::topPanelHeight() const { return std::max(0.0, visibleFrame.top() - frame.top()); }

NotchMetrics ScreenFacts::physicalMetrics() const {
    return NotchMetrics(frame, auxiliaryTopLeft, auxiliaryTopRight, safeAreaTop);
}

NotchMetrics ScreenFacts::islandMetrics() const { return NotchMetrics::island(physicalMetrics(), topPanelHeight()); }

// The auxiliary areas and the top inset keep their defaults, as Qt's screen supplies only the name
// and the two rectangles.
ScreenFacts ScreenFacts::of(const QScreen& screen) {
    ScreenFacts facts;
    facts.name = screen.name().toStdString();
    facts.frame = toRect(screen.geometry());
    facts.visibleFrame = toRect(screen.availableGeometry());
    return facts;
}

std::vector<ScreenFacts> ScreenFacts::current() {
    std::vector<ScreenFacts> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary may be null while no screen is connected; otherwise it goes in here, and the
    // loop skips it so that it isn't listed twice.
    if (primary) screens.push_back(of(*primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back(of(*screen));
    }
    return screens;
}

std::optional<std::size_t> ScreenFacts::mainIndex(const std::vector<ScreenFacts>& screens) {
    if (screens.empty()) return std::nullopt;
    const QPoint pointer = QCursor::pos();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const IslandRect& f = screens[i].frame;
        // Right and bottom edges are excluded, so with screens at x 0 to 1920 and 1920 to 3840 a
        // pointer at 1920 belongs to the second only.
        if (pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top() && pointer.y() < f.bottom())
            return i;
    }
    return 0;
}

std::optional<std::size_t> IslandScreenChoice::physicallyNotched(const std::vector<ScreenFacts>& screens) {
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const NotchMetrics metrics = screens[i].physicalMetrics();
        if (!metrics.isStandIn && metrics.notchHeight > 0 && metrics.notchWidth > 0) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IslandScreenChoice::target(const std::vector<ScreenFacts>& screens,
                                                      const IslandDisplaySettings& settings) {
    if (screens.empty()) return std::nullopt;
    if (settings.followsMainDisplay) return 0;
    if (auto notchedScreen = physicallyNotched(screens)) return notchedScreen;
    // No Linux screen has a housing and no computer here has a lid to close: not following the
    // main screen means the first of the others, and a lone screen keeps the island.
    return screens.size() > 1 ? 1 : 0;
}

std::optional<std::size_t> IslandScreenChoice::catching(const std::vector<ScreenFacts>& screens,
                                                        const IslandDisplaySettings& settings) {
    return target(screens, settings);
}

std::optional<std::size_t> IslandScreenChoice::notched(const std::vector<ScreenFacts>& screens,
                                                       const IslandDisplaySettings& settings,
                                                       std::optional<std::size_t> mainIndex) {
    if (auto host = target(screens, settings)) return host;
    if (mainIndex && *mainIndex < screens.size()) return mainIndex;
    if (!screens.empty()) return 0;
    return std::nullopt;
}

IslandPoint centredOrigin(const IslandRect& visible, double width, double height) {
    // A window wider than the visible frame sticks out equally on both sides, since x is not
    // clamped.
    const double x = visible.left() + visible.width / 2 - width / 2;
    // The window's middle aims at 42% of the visible height. With 1000 visible, a height of 400
    // starts at 420 - 200 = 220, 900 would start at -30 and is held at 0, and 1200 starts at -200,
    // which puts its bottom at 1000.
    const double y =
        visible.top() + std::min(std::max(0.0, 0.42 * visible.height - height / 2), visible.height - height);
    return {std::round(x), std::round(y)};
}

}  // namespace corvane
