#pragma once

#include <QPainterPath>
#include <QRectF>
#include <vector>

#include "IslandKit/Panel/PanelValues.hpp"

namespace corvane {

// The outline of the notch-style island: a flat top as wide as its rectangle, top corners that
// curve outwards into it, straight sides standing `topCornerRadius` in from the edges and rounded
// bottom corners. Both radii are used as given, even when they do not fit the rectangle.
struct IslandShape {
    double topCornerRadius = 0;
    double bottomCornerRadius = 0;

    // One step of the outline: a move, a line, or a quadratic curve with one control point.
    struct Segment {
        enum class Kind { move, line, quad };
        Kind kind = Kind::line;
        QPointF to;
        QPointF control;
        bool operator==(const Segment&) const = default;
    };
    // The outline's steps for a rectangle (y grows downwards); the last line returns to the start.
    std::vector<Segment> segments(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;
    // The pair animates together, component by component.
    IslandShape interpolated(const IslandShape& to, double fraction) const;
    bool operator==(const IslandShape&) const = default;
};

// The island's shadow: black, centred, no offset. Darker and wider while the pointer is over the
// island when the hover options ask for it.
struct IslandShadow {
    double opacity = 0;
    double radius = 0;

    static IslandShadow of(PanelState state, PanelHoverBehavior behavior, bool hovering);
    // The widest shadow's radius, and how far beyond the island its blur reaches.
    static constexpr double largestRadius = 20;
    static constexpr double largestReach() { return largestRadius * 2 + 2; }
    bool operator==(const IslandShadow&) const = default;
};

}  // namespace corvane
