#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <optional>
#include <string_view>

class QPainter;

namespace corvane {

// The font the symbols come from, as the fonts-material-design-icons-iconfont package installs it.
inline constexpr std::string_view kSymbolFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The symbol font at a pixel size, loaded into the application on first use. nullopt when the
// font file cannot be loaded (the log says so once). Needs the QGuiApplication.
std::optional<QFont> symbolFont(int pixelSize);

// Draws a named symbol in `colour`, centred in `square`, its live area as large as the square
// times the glyph's scale. When the name is not in the table or the font is missing it draws the
// square's outline instead, so the gap shows, and returns false; the log says why.
bool drawSymbol(QPainter& painter, std::string_view name, const QRectF& square, const QColor& colour);

}  // namespace corvane
