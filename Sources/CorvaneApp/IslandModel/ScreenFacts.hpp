#pragma once

#include <optional>
#include <string>
#include <vector>

#include "IslandGeometry/IslandRect.hpp"
#include "IslandGeometry/NotchMetrics.hpp"

class QScreen;

namespace corvane {

// What the island needs to know of one screen, in desktop coordinates (y downwards). Linux
// screens have no camera housing, so the top areas beside it are absent and the top inset is 0;
// tests fill them in to stand for notched screens.
struct ScreenFacts {
    std::string name;
    IslandRect frame;
    IslandRect visibleFrame;
    std::optional<IslandRect> auxiliaryTopLeft;
    std::optional<IslandRect> auxiliaryTopRight;
    double safeAreaTop = 0;

    // The gap between the frame's top edge and the visible frame's: the desktop's top panel.
    double topPanelHeight() const;
    NotchMetrics physicalMetrics() const;
    // The housing as the island measures it: physical, or the 185-pt stand-in as high as the top
    // panel (24 without one).
    NotchMetrics islandMetrics() const;

    static ScreenFacts of(const QScreen& screen);
    // Every screen in Qt's order with the primary moved to the front.
    static std::vector<ScreenFacts> current();
    // The index in current() of the screen under the pointer, else of the primary.
    static std::optional<std::size_t> mainIndex(const std::vector<ScreenFacts>& screens);

    bool operator==(const ScreenFacts&) const = default;
};

// The island's display settings as read at one moment.
struct IslandDisplaySettings {
    bool followsMainDisplay = true;
    bool showsOnExternalWhenClosed = false;
    bool hidesIdleStandIn = false;
};

// Which screen hosts the island: the main (primary) screen while following it, else a screen with a
// housing, else the first other screen, else the only one. Nothing is cached: each answer comes from the list it is
// given. Answers are indices into `screens`.
namespace IslandScreenChoice {
std::optional<std::size_t> physicallyNotched(const std::vector<ScreenFacts>& screens);
std::optional<std::size_t> target(const std::vector<ScreenFacts>& screens, const IslandDisplaySettings& settings);
// The drop catcher goes where the island goes.
std::optional<std::size_t> catching(const std::vector<ScreenFacts>& screens, const IslandDisplaySettings& settings);
// Any screen when one is needed: the target, else the main screen, else the first. None only while
// there is no screen at all (a display reconfiguration), and callers skip placement then.
std::optional<std::size_t> notched(const std::vector<ScreenFacts>& screens, const IslandDisplaySettings& settings,
                                   std::optional<std::size_t> mainIndex);
}  // namespace IslandScreenChoice

// Where a window of width × height stands centred on `visible`, a little above the middle, its top
// never above the visible frame and, when too tall, its bottom on the visible frame's bottom.
IslandPoint centredOrigin(const IslandRect& visible, double width, double height);

}  // namespace corvane
