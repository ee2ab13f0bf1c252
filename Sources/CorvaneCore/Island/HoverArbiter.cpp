/*
 * Merges hover reports from two windows into entered and left changes, and judges step by step
 * whether a resting pointer opens the island. update() compares the reporting set before and after
 * a report with lastActed, the last state announced, so overlapping reports give a single change.
 * The anchor set on entering decides whether a later leave is believed.
 */
#include "Island/HoverArbiter.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

bool movedAway(IslandPoint from, IslandPoint to) {
    return std::abs(to.x - from.x) > HoverArbiter::jitterTolerance ||
           std::abs(to.y - from.y) > HoverArbiter::jitterTolerance;
}

}  // namespace

HoverArbiter::Change HoverArbiter::update(Source source, bool hovering, IslandPoint pointer) {
    const bool wasEmpty = reporting.empty();
    if (hovering) {
        reporting.insert(source);
    } else {
        reporting.erase(source);
    }
    const bool isEmpty = reporting.empty();
    const bool moved = anchor && movedAway(*anchor, pointer);

    Change change = Change::unchanged;
    if (wasEmpty && !isEmpty) {
        // A fresh hover far from the old one counts as entering again.
        if (!lastActed || moved) change = Change::entered;
    } else if (!isEmpty == lastActed) {
        change = Change::unchanged;
    } else if (!isEmpty) {
        change = Change::entered;
    } else if (!anchor || moved) {
        // A leave near the anchor is dropped and lastActed stays true: anchored at (100, 10), a
        // leave at (101, 12) changes nothing, while one at (103, 10) counts.
        change = Change::left;
    }

    if (change == Change::entered) {
        lastActed = true;
        anchor = pointer;
        lastSample.reset();
    } else if (change == Change::left) {
        lastActed = false;
        anchor.reset();
        lastSample.reset();
    }
    return change;
}

bool HoverArbiter::hasStopped(IslandPoint pointer) {
    // The first sample after an entry or leave has nothing to compare with, so stillness takes two
    // samples.
    const bool stopped = lastSample && std::max(std::abs(pointer.x - lastSample->x),
                                                std::abs(pointer.y - lastSample->y)) <= jitterTolerance;
    lastSample = pointer;
    return stopped;
}

bool HoverArbiter::withdrawsAfterReshape(bool reported, IslandRect region, IslandPoint pointer) {
    return reported && !region.containsInclusive(pointer);
}

PeekDwell::Step PeekDwell::step(int64_t tick, bool suppressed, std::optional<IslandPresentation> presentation,
                                bool pointerReported, bool pointerStopped) {
    // Tick 39 is the last that can sample or peek. An absent presentation also abandons, since an
    // empty optional differs from compact.
    if (tick > maxTicks - 1 || suppressed || presentation != IslandPresentation::compact) return Step::abandon;
    if (!pointerReported) return Step::abandon;
    if (pointerStopped) return Step::peek;
    return Step::sample;
}

}  // namespace corvane
