#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Foundation/Date.hpp"
#include "IslandGeometry/IslandRect.hpp"

namespace corvane {

class IslandDisplayPolicy;
class PanelWindowLayer;

// How much of the top panel is free right of the island's housing, up to the first tray icon: the
// compact call pill sizes itself by it. The tray is read at most once per 5 s, whoever asks; a
// failed reading is kept as long. Main thread only.
class TopPanelRoomReader {
public:
    using Screens = std::function<std::vector<ScreenFacts>()>;
    using IslandScreen = std::function<std::optional<std::size_t>(const std::vector<ScreenFacts>&)>;
    // The tray's icons in desktop coordinates; none when no tray host runs.
    using StatusItems = std::function<std::optional<std::vector<IslandRect>>()>;

    static constexpr double cacheSeconds = 5;
    static constexpr double margin = 16;
    static constexpr double leastBandHeight = 24;
    static constexpr double bandSlack = 1;

    TopPanelRoomReader(Screens screens, IslandScreen islandScreen, StatusItems statusItems);
    // The desktop's: Qt's screens, the island's screen as the display settings choose it, and the
    // tray icons the panel layer finds.
    static TopPanelRoomReader forDesktop(IslandDisplayPolicy& policy, PanelWindowLayer& layer);

    // The width content right of the housing may use: the room less 16, not below 0; none when it
    // cannot be measured (no screen, no tray host, no icon right of the housing's centre).
    std::optional<double> trailingBudget(Date now);

    // The raw room on `screens[island]`: from the housing's right edge to the nearest tray icon at
    // or right of its centre that lies within the top band of that screen.
    static std::optional<double> measure(const std::vector<ScreenFacts>& screens, std::optional<std::size_t> island,
                                         const std::optional<std::vector<IslandRect>>& statusItems);

private:
    Screens screens_;
    IslandScreen islandScreen_;
    StatusItems statusItems_;
    std::optional<std::pair<Date, std::optional<double>>> last_;
};

}  // namespace corvane
