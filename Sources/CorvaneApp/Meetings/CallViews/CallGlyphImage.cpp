/*
 * Draws the logo marks of call applications as filled vector outlines. A name is looked up in a
 * fixed table, its path text is parsed on first use, and the resulting outline is kept in a cache
 * that later draws share. Drawing maps the 24-unit box onto the caller's square, so one outline
 * serves every size and colour. An unknown name travels back as an empty result, a null pointer
 * and then false, which lets the caller draw something else.
 */
#include "CorvaneApp/Meetings/CallViews/CallGlyphImage.hpp"

#include <QColor>
#include <QPainter>
#include <array>
#include <map>
#include <string>
#include <utility>

#include "CardMarkup/SVGPath.hpp"
#include "IslandKit/Symbols/SVGShape.hpp"

namespace corvane {

namespace {

// Our own marks, one path each in a 24 × 24 box. Holes are drawn against the outline's direction,
// so the non-zero rule leaves them open.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kPaths = {{
    {"whatsapp",
     "M12 2A9.5 9.5 0 1 1 12 21A9.5 9.5 0 1 1 12 2ZM12 4.1A7.4 7.4 0 1 0 12 18.9A7.4 7.4 0 1 0 12 4.1ZM4.6 16.4L7.8 "
     "19.4L2.5 21.5ZM8.9 8.2C8.6 12.4 11.6 15.3 15.8 15L16 13.2L13.9 12.3L12.9 13.3C11.8 12.7 11.2 12 10.7 10.9L11.6 "
     "10L10.8 7.9Z"},
    {"discord",
     "M5 6C8 4.6 16 4.6 19 6C21 9.5 22 13.5 21.6 17.2C19.6 18.9 17.6 19.6 16 20L15 18.2C13 18.7 11 18.7 9 18.2L8 "
     "20C6.4 19.6 4.4 18.9 2.4 17.2C2 13.5 3 9.5 5 6ZM9 10.9A1.8 2.1 0 1 0 9 15.1A1.8 2.1 0 1 0 9 10.9ZM15 10.9A1.8 "
     "2.1 0 1 0 15 15.1A1.8 2.1 0 1 0 15 10.9Z"},
    {"slack", "M7.8 3h2.9v18H7.8ZM13.3 3h2.9v18H13.3ZM3 7.8h18v2.9H3ZM3 13.3h18v2.9H3Z"},
    {"telegram", "M2.5 11.3L21.2 3.8L17.8 20.2L12.2 16L9.2 18.9L9.6 13.8L17.2 6.9L8 12.6Z"},
    {"signal",
     "M12 1.7A9.8 9.8 0 1 1 12 21.3A9.8 9.8 0 1 1 12 1.7ZM12 3.4A8.1 8.1 0 1 0 12 19.6A8.1 8.1 0 1 0 12 3.4ZM4.2 "
     "16.8L7.3 19.9L2.3 21.7Z"},
    {"chrome",
     "M12 2A10 10 0 1 1 12 22A10 10 0 1 1 12 2ZM12 7.2A4.8 4.8 0 1 0 12 16.8A4.8 4.8 0 1 0 12 7.2ZM12 8.6A3.4 3.4 0 1 "
     "1 12 15.4A3.4 3.4 0 1 1 12 8.6ZM12 7.2L20.4 7.2L21.2 9L12 9ZM7.8 14.4L3.6 7L5 5.6L9.4 13.4ZM14.2 15.2L10 22L8 "
     "21.8L12.6 14.2Z"},
    {"safari",
     "M12 2A10 10 0 1 1 12 22A10 10 0 1 1 12 2ZM12 3.7A8.3 8.3 0 1 0 12 20.3A8.3 8.3 0 1 0 12 3.7ZM16.8 7.2L13.4 "
     "13.4L7.2 16.8L10.6 10.6Z"},
    {"firefox", "M12 2A10 10 0 1 1 12 22A10 10 0 1 1 12 2ZM13.6 4.8A5.4 5.4 0 1 0 13.6 15.6A5.4 5.4 0 1 0 13.6 4.8Z"},
    {"arc", "M2.8 20L10 4H14L21.2 20H17.1L12 8.8L6.9 20Z"},
    {"brave", "M12 2L18.8 4.3L20.6 7.8L18.6 16.8L12 22L5.4 16.8L3.4 7.8L5.2 4.3Z"},
    {"opera", "M12 2A9 10 0 1 1 12 22A9 10 0 1 1 12 2ZM12 4.4A4 7.6 0 1 0 12 19.6A4 7.6 0 1 0 12 4.4Z"},
    {"vivaldi", "M12 2A10 10 0 1 1 12 22A10 10 0 1 1 12 2ZM6.8 7.6L10.6 17H13.4L17.2 7.6H14L12 12.6L10 7.6Z"},
    {"googlemeet", "M2.5 7.2H14.2V16.8H2.5ZM15.4 10.4L21.5 6.6V17.4L15.4 13.6Z"},
}};

}  // namespace

// Names match exactly, including case. The returned view points into the constant table, so it
// stays valid for the whole run.
std::optional<std::string_view> CallGlyphImage::pathData(std::string_view logoName) {
    for (const auto& [name, data] : kPaths)
        if (name == logoName) return data;
    return std::nullopt;
}

const QPainterPath* CallGlyphImage::outline(std::string_view logoName) {
    // Map entries do not move when others are added, so pointers handed out earlier stay valid; a
    // container that relocates its elements would break them. The transparent comparison lets a
    // string_view be looked up without building a string.
    static std::map<std::string, QPainterPath, std::less<>> cache;
    if (const auto found = cache.find(logoName); found != cache.end()) return &found->second;
    const auto data = pathData(logoName);
    if (!data) return nullptr;
    QPainterPath path = painterPath(SVGPath(std::string(*data), 24, false).rawPath());
    // An outline that comes out empty is treated like an unknown name and is not stored, so the
    // next call parses it again.
    if (path.isEmpty()) return nullptr;
    return &cache.emplace(std::string(logoName), std::move(path)).first->second;
}

bool CallGlyphImage::draw(QPainter& painter, std::string_view logoName, const QRectF& square, const QColor& colour) {
    const QPainterPath* path = outline(logoName);
    // Returning before save() leaves the painter untouched for the caller's fallback.
    if (!path) return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving comes before scaling, so the offset stays in the caller's units. For a 12 × 12 square
    // at (10, 10) the scale is 0.5, and the box corner (24, 24) lands at (22, 22).
    painter.translate(square.topLeft());
    painter.scale(square.width() / 24.0, square.height() / 24.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(*path);
    painter.restore();
    return true;
}

}  // namespace corvane
