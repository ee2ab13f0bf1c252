/*
 * Works out how wide content to the right of the housing may be, from three injected sources: the
 * screens, the island's index among them and the tray icons. A request first tries the cached
 * result; otherwise it reads the sources, measures, takes off the margin and caches the outcome.
 * The measuring itself is static and depends on nothing but its arguments.
 */
#include "CorvaneApp/IslandModel/TopPanelRoomReader.hpp"

#include <algorithm>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "IslandGeometry/TopPanelRoom.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

TopPanelRoomReader::TopPanelRoomReader(Screens screens, IslandScreen islandScreen, StatusItems statusItems)
    : screens_(std::move(screens)), islandScreen_(std::move(islandScreen)), statusItems_(std::move(statusItems)) {}

// The returned reader keeps references to both arguments, so the policy and the layer must outlive
// it.
TopPanelRoomReader TopPanelRoomReader::forDesktop(IslandDisplayPolicy& policy, PanelWindowLayer& layer) {
    return TopPanelRoomReader(
        [] { return ScreenFacts::current(); },
        [&policy](const std::vector<ScreenFacts>& screens) {
            return IslandScreenChoice::notched(screens, policy.settings(), ScreenFacts::mainIndex(screens));
        },
        [&layer]() -> std::optional<std::vector<IslandRect>> {
            const auto items = layer.statusItems();
            // No tray answer stays distinct from an empty list of icons: measuring stops at the
            // former and goes on with the latter.
            if (!items) return std::nullopt;
            std::vector<IslandRect> rects;
            for (const auto& item : *items)
                rects.push_back({double(item.x), double(item.y), double(item.width), double(item.height)});
            return rects;
        });
}

std::optional<double> TopPanelRoomReader::trailingBudget(Date now) {
    // A measurement stamped after now (the clock was set back) is not reused.
    if (last_ && now >= last_->first && now.secondsSince1970 - last_->first.secondsSince1970 < cacheSeconds)
        return last_->second;
    const auto screens = screens_();
    std::optional<double> budget;
    if (const auto room = measure(screens, islandScreen_(screens), statusItems_()))
        budget = std::max(0.0, *room - margin);
    // An empty result is stored too, so a failure isn't retried at once. A reading made at second
    // 100 serves until just before 105.
    last_ = std::make_pair(now, budget);
    return budget;
}

std::optional<double> TopPanelRoomReader::measure(const std::vector<ScreenFacts>& screens,
                                                  std::optional<std::size_t> island,
                                                  const std::optional<std::vector<IslandRect>>& statusItems) {
    if (!island || *island >= screens.size() || screens.empty() || !statusItems) return std::nullopt;
    const ScreenFacts& screen = screens[*island];
    const NotchMetrics metrics = screen.islandMetrics();
    if (!(metrics.notchWidth > 0)) return std::nullopt;

    const IslandRect& frame = screen.frame;
    // With a top panel and housing both 32 high on a screen at y 0, icons must lie wholly between
    // -1 and 33. The slack admits icons that overshoot the band by a unit.
    const double band = std::max({screen.topPanelHeight(), metrics.notchHeight, leastBandHeight});
    const double top = frame.top() - bandSlack;
    const double bottom = frame.top() + band + bandSlack;
    std::vector<double> lefts;
    for (const IslandRect& item : *statusItems) {
        if (item.width > 0 && item.top() >= top && item.bottom() <= bottom && item.left() >= frame.left() &&
            item.right() <= frame.right())
            lefts.push_back(item.left());
    }
    // The housing is taken as centred on the frame: on a screen from 0 to 1920, a width of 185
    // spans 867.5 to 1052.5.
    const double middle = frame.left() + frame.width / 2;
    return TopPanelRoom::trailing(middle - metrics.notchWidth / 2, middle + metrics.notchWidth / 2, lefts);
}

}  // namespace corvane
