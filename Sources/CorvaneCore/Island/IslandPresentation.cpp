/*
 * Decides whether the island is hidden, compact or expanded, and when a linger runs out. record()
 * keeps the stamp that resolve() and lingerDeadline() take as lastShown, and both measure the same
 * linger from it.
 */
#include "Island/IslandPresentation.hpp"

#include "Foundation/EnumNames.hpp"

namespace corvane {

namespace {

constexpr EnumNames<IslandPresentation, 3> kPresentationNames{{
    {IslandPresentation::hidden, "hidden"},
    {IslandPresentation::compact, "compact"},
    {IslandPresentation::expanded, "expanded"},
}};

}  // namespace

std::string_view toString(IslandPresentation presentation) {
    return enumName(kPresentationNames, presentation).value_or("hidden");
}

void IslandPresentationRules::LastShown::record(IslandHolds holds, bool awaitingOwner, Date now) {
    const bool reason = !holds.removing(IslandHolds::peeked).empty() || awaitingOwner;
    // While reasons last the date follows the clock; the first evaluation without one stamps it once.
    if (reason || hadReason_) date = now;
    // Updated after the test above, so the stamp is made once more when the reason ends: with a
    // reason at second 10 and none at 12 or 15, the date goes to 10, then 12, and stays there.
    hadReason_ = reason;
}

bool IslandPresentationRules::mayRest(bool topPanelShows, bool onStandIn, bool hidesWhenIdle, bool hasContent) {
    return topPanelShows && !(onStandIn && hidesWhenIdle && !hasContent);
}

IslandPresentation IslandPresentationRules::resolve(bool hasTargetScreen, bool canRest, IslandHolds holds,
                                                    bool awaitingOwner, bool pointerAtTop,
                                                    std::optional<Date> lastShown, Date now) {
    if (!hasTargetScreen) return IslandPresentation::hidden;
    // Any hold expands, even a peek alone, but only once there is a screen to show on.
    if (!holds.empty()) return IslandPresentation::expanded;
    if (canRest || awaitingOwner || pointerAtTop) return IslandPresentation::compact;
    if (lastShown) {
        const double elapsed = now.secondsSince(*lastShown);
        // The end is excluded: stamped at second 12, the island is compact until just before 16,
        // the very time lingerDeadline() gives.
        if (elapsed >= 0 && elapsed < linger) return IslandPresentation::compact;
    }
    return IslandPresentation::hidden;
}

std::optional<Date> IslandPresentationRules::lingerDeadline(bool canRest, IslandHolds holds, bool awaitingOwner,
                                                            std::optional<Date> lastShown, Date now) {
    if (canRest || !holds.empty() || awaitingOwner) return std::nullopt;
    if (!lastShown || *lastShown > now) return std::nullopt;
    // This may already lie in the past when the linger has run out.
    return lastShown->addingSeconds(linger);
}

}  // namespace corvane
