#pragma once

#include <optional>

namespace corvane {

// The edge of a scrollable list that its visible part touches.
enum class ScrollEnd { start, end };

namespace scrollEnd {

// How close to an edge, in points, still counts as touching it.
inline constexpr double slack = 0.5;

// The edge the visible part touches, from the offset scrolled from the start, the content length
// and the visible length; none in the middle, and none for a list that cannot scroll.
std::optional<ScrollEnd> at(double offset, double content, double visible);

// Whether the newer reading just reached an edge: it is one, and differs from the earlier one.
bool reached(std::optional<ScrollEnd> from, std::optional<ScrollEnd> to);

}  // namespace scrollEnd

}  // namespace corvane
