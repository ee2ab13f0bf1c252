#pragma once

#include <optional>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "IslandGeometry/IslandRect.hpp"

namespace corvane {

// Equal columns side by side: each column is (width − spacing × (n − 1)) / n wide (0 when that is
// negative) and as tall as the space given, placed from the left edge with `spacing` between them.
// The drop box draws its chips and action boxes with it and hit-tests them with column(), so what
// is drawn and what is hit never diverge.
struct PictureChipColumns {
    double spacing = 6;

    // The size asked for when the space is left open: n × 56 by 30.
    IslandSize sizeThatFits(int count, std::optional<double> width = std::nullopt,
                            std::optional<double> height = std::nullopt) const;
    double columnWidth(int count, double width) const;
    // The frames of `count` columns in `bounds`, left to right.
    std::vector<IslandRect> place(int count, const IslandRect& bounds) const;
    // The column under an offset `x` from the left edge of a row `width` wide, or none for a gap,
    // a point outside the row or an empty row. A point on a column's right edge is in it.
    std::optional<int> column(double x, int count, double width) const;
};

// The drop box's geometry for one offer, in the box's own coordinates (origin top left, y down).
struct DropBoxLayout {
    static constexpr double width = 540;
    static constexpr double top = 8;
    static constexpr double tileHeight = 110;
    static constexpr double tileGap = 10;
    static constexpr double rowGap = 12;
    static constexpr double captionHeight = 16;
    static constexpr double captionGap = 8;
    static constexpr double separatorGap = 10;
    static constexpr double separatorHeight = 1;
    static constexpr double stripHeight = 46;
    static constexpr double stripInset = 4;
    static constexpr double stripSpacing = 4;
    static constexpr double actionHeight = 62;
    static constexpr double actionSpacing = 8;

    int formats = 0;
    int actions = 0;

    // Negative counts count as none.
    DropBoxLayout(int formats, int actions);
    explicit DropBoxLayout(const DropOffer& offer);

    IslandSize size() const;
    // The shelf tile spans the box: nothing on this desktop sends to a nearby device, so no tile
    // beside it offers that.
    IslandRect shelf() const;
    std::optional<IslandRect> caption() const;
    std::optional<IslandRect> formatRow() const;
    std::optional<IslandRect> formatChips() const;
    std::optional<IslandRect> separator() const;
    std::optional<IslandRect> actionRow() const;

    // What lies under a point of the box: a chip, an action box, else the shelf.
    DropBoxTarget target(double x, double y, const DropOffer& offer) const;

    bool operator==(const DropBoxLayout&) const = default;
};

}  // namespace corvane
