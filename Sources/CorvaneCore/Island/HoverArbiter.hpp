#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "Island/IslandPresentation.hpp"
#include "IslandGeometry/IslandRect.hpp"

namespace corvane {

// Merges the hover reports of the island's panel and the drop catcher into one hover state. Either
// window may report a spurious leave when it is reshaped under a still pointer, so a leave that
// comes while the pointer has not moved away from where hovering began is ignored.
struct HoverArbiter {
    enum class Source { panel, catcher };
    enum class Change { entered, left, unchanged };

    // Each axis is compared on its own against this.
    static constexpr double jitterTolerance = 2.0;

    std::set<Source> reporting;
    bool lastActed = false;
    std::optional<IslandPoint> anchor;
    std::optional<IslandPoint> lastSample;

    bool operator==(const HoverArbiter&) const = default;

    Change update(Source source, bool hovering, IslandPoint pointer);
    bool isHovering() const { return lastActed; }
    bool isReported() const { return !reporting.empty(); }
    // Whether the pointer has rested since the previous sample; records this sample.
    bool hasStopped(IslandPoint pointer);
    void forgetAnchor() { anchor.reset(); }
    void reset() { *this = HoverArbiter{}; }

    static bool withdrawsAfterReshape(bool reported, IslandRect region, IslandPoint pointer);
};

// Decides, sample by sample, whether a pointer resting on the compact island opens it.
struct PeekDwell {
    PeekDwell() = delete;

    enum class Step { peek, sample, abandon };

    static constexpr int64_t tickNanoseconds = 150'000'000;
    static constexpr int64_t maxTicks = 40;

    static Step step(int64_t tick, bool suppressed, std::optional<IslandPresentation> presentation,
                     bool pointerReported, bool pointerStopped);
};

}  // namespace corvane
