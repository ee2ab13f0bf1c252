/*
 * Computes the drop box's frames and finds what lies under a point. Each row's position builds on
 * the bottom of the one above, so changing one height moves everything below it. Drawing and
 * hit-testing share the column arithmetic in PictureChipColumns, and the frames are computed anew
 * on each call.
 */
#include "Island/DropBoxLayout.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

IslandSize PictureChipColumns::sizeThatFits(int count, std::optional<double> width,
                                            std::optional<double> height) const {
    // Each axis falls back on its own; a negative count asks for zero width.
    return {width.value_or(std::max(count, 0) * 56.0), height.value_or(30.0)};
}

double PictureChipColumns::columnWidth(int count, double width) const {
    if (count <= 0) return 0;
    // Four chips across 532 with spacing 4 are (532 − 12) / 4 = 130 wide.
    return std::max(0.0, (width - spacing * (count - 1)) / count);
}

std::vector<IslandRect> PictureChipColumns::place(int count, const IslandRect& bounds) const {
    std::vector<IslandRect> frames;
    const double w = columnWidth(count, bounds.width);
    for (int i = 0; i < count; ++i) frames.push_back({bounds.x + i * (w + spacing), bounds.y, w, bounds.height});
    return frames;
}

std::optional<int> PictureChipColumns::column(double x, int count, double width) const {
    const double w = columnWidth(count, width);
    if (count <= 0 || w <= 0 || x < 0 || x > width) return std::nullopt;
    // With those four chips the step is 134: x = 132 falls in the gap after column 0, and 134
    // starts column 1. The clamp matters at the right edge when spacing is 0, where the division
    // gives count.
    const int i = std::min(static_cast<int>(std::floor(x / (w + spacing))), count - 1);
    // A hair of tolerance keeps the row's own right edge inside whatever the rounding of w.
    if (x - (w + spacing) * i <= w + 1e-9) return i;
    return std::nullopt;
}

DropBoxLayout::DropBoxLayout(int formats, int actions) : formats(std::max(formats, 0)), actions(std::max(actions, 0)) {}

DropBoxLayout::DropBoxLayout(const DropOffer& offer)
    : DropBoxLayout(static_cast<int>(offer.formats.size()), static_cast<int>(offer.actions.size())) {}

IslandRect DropBoxLayout::shelf() const { return {0, top, width, tileHeight}; }

std::optional<IslandRect> DropBoxLayout::caption() const {
    if (formats + actions == 0) return std::nullopt;
    return IslandRect{0, top + tileHeight + rowGap, width, captionHeight};
}

std::optional<IslandRect> DropBoxLayout::formatRow() const {
    if (formats == 0) return std::nullopt;
    // Formats above zero guarantee a caption. It spans 130 to 146, so this row starts at 154.
    return IslandRect{0, caption()->bottom() + captionGap, width, stripHeight};
}

std::optional<IslandRect> DropBoxLayout::formatChips() const {
    const auto row = formatRow();
    if (!row) return std::nullopt;
    return IslandRect{row->x + stripInset, row->y + stripInset, row->width - 2 * stripInset,
                      row->height - 2 * stripInset};
}

std::optional<IslandRect> DropBoxLayout::separator() const {
    if (formats == 0 || actions == 0) return std::nullopt;
    return IslandRect{0, formatRow()->bottom() + separatorGap, width, separatorHeight};
}

std::optional<IslandRect> DropBoxLayout::actionRow() const {
    if (actions == 0) return std::nullopt;
    // With formats the row starts below the separator, at 221; without them it moves up to 154.
    const double y = separator() ? separator()->bottom() + separatorGap : caption()->bottom() + captionGap;
    return IslandRect{0, y, width, actionHeight};
}

IslandSize DropBoxLayout::size() const {
    // The shelf is always there, so an empty offer is 118 high; formats alone give 200, both rows
    // 283.
    double bottom = shelf().bottom();
    for (const auto& frame : {caption(), formatRow(), separator(), actionRow()})
        if (frame) bottom = std::max(bottom, frame->bottom());
    return {width, bottom};
}

// The offer must be the one the layout was built from: the rows come from the stored counts, the
// columns from the offer. Gaps, the caption and the separator count as the shelf.
DropBoxTarget DropBoxLayout::target(double x, double y, const DropOffer& offer) const {
    if (const auto chips = formatChips(); chips && y >= chips->top() && y <= chips->bottom()) {
        const PictureChipColumns columns{stripSpacing};
        if (const auto i = columns.column(x - chips->x, static_cast<int>(offer.formats.size()), chips->width))
            return DropBoxTarget::choice(offer.formats[*i]);
    }
    if (const auto row = actionRow(); row && y >= row->top() && y <= row->bottom()) {
        const PictureChipColumns columns{actionSpacing};
        if (const auto i = columns.column(x - row->x, static_cast<int>(offer.actions.size()), row->width))
            return DropBoxTarget::choice(offer.actions[*i]);
    }
    return DropBoxTarget::shelf();
}

}  // namespace corvane
