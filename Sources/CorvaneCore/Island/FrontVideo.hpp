#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "IslandGeometry/IslandRect.hpp"

// Whether the front application plays video (it keeps the display awake) and whether one of its
// windows covers a whole screen: the two readings the island steps aside for.
namespace corvane {

namespace VideoInFront {

// One lock against the display going idle, as far as this question needs it.
struct ScreenLock {
    int32_t pid = 0;
    std::optional<int32_t> onBehalfOf;
    bool keepsDisplayOn = false;
    bool operator==(const ScreenLock&) const = default;
};

using Value = std::variant<long long, double, std::string>;
using Assertion = std::map<std::string, Value>;

// "PreventUserIdleDisplaySleep" and "NoDisplaySleepAssertion".
const std::set<std::string>& displayTypes();
// None without a numeric "AssertPID"; the type is "AssertionTrueType", else "AssertType".
std::optional<ScreenLock> lock(const Assertion& assertion);
bool isPlaying(int32_t front, const std::vector<ScreenLock>& locks);

// The holder of an idle lock acts for the front process when it is that process, or one of its
// ancestors that is not also an ancestor of this application (those are the session's own, such
// as the session manager, and would count for every window). `frontChain` starts at the front
// process and walks up through its parents.
bool actsFor(int32_t holder, const std::vector<int32_t>& frontChain, const std::set<int32_t>& ownAncestors);

}  // namespace VideoInFront

namespace FullScreenWindow {
// Each edge within 1 point; the top edge may also sit 1 point from the camera band's bottom.
// Window-list space: y downwards, so a rectangle's top is its smallest y.
bool fills(const IslandRect& window, const IslandRect& screen, double cameraBand);
}  // namespace FullScreenWindow

}  // namespace corvane
