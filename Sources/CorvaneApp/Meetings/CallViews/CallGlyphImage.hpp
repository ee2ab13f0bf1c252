#pragma once

#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <string_view>

class QColor;
class QPainter;

namespace corvane {

// The drawn half of the call glyphs: the 13 logos as single-path marks in a 24 × 24 box, each read
// once into an outline filled with the non-zero rule and kept for the life of the process, so a
// view draws it in one colour of its choosing (the tile's tint). Main thread only.
class CallGlyphImage final {
public:
    CallGlyphImage() = delete;

    // The path data of a logo name, if it is one of the 13.
    static std::optional<std::string_view> pathData(std::string_view logoName);
    // The logo's outline in its 24 × 24 box; none for an unknown name (nothing is cached then).
    static const QPainterPath* outline(std::string_view logoName);
    // Fills the logo scaled into `square` in `colour`; false, drawing nothing, for an unknown name.
    static bool draw(QPainter& painter, std::string_view logoName, const QRectF& square, const QColor& colour);
};

}  // namespace corvane
