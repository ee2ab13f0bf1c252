#include "IslandKit/Symbols/SymbolPainter.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <map>
#include <string>

#include "Foundation/Log.hpp"
#include "IslandKit/Symbols/SymbolTable.hpp"

namespace corvane {

namespace {

// Material Icons draw on a 24-unit em with 2 units of padding around a 20-unit live area; the
// em is made this much larger than the square so that the live area fills it.
constexpr double kEmPerSquare = 24.0 / 20.0;

// Glyph outlines are taken at this size and scaled, so that any size, fractions included, comes
// out the same shape.
constexpr int kOutlinePixelSize = 240;

std::optional<QString> loadFamily() {
    const QString file = QString::fromUtf8(kSymbolFontFile.data(), qsizetype(kSymbolFontFile.size()));
    int id = QFontDatabase::addApplicationFont(file);
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        Log::app().error("symbol font could not be loaded from " + std::string(kSymbolFontFile));
        return std::nullopt;
    }
    return families.front();
}

// A glyph's outline at the outline size and its em box. Taking an outline from the font costs more
// than filling it, and the island draws the same few symbols on every frame, so each thread keeps
// the ones it took (the font is always the same).
struct GlyphOutline {
    QPainterPath path;
    QRectF em;
};

const GlyphOutline& outlineOf(char32_t codePoint, const QFont& font) {
    thread_local std::map<char32_t, GlyphOutline> outlines;
    auto found = outlines.find(codePoint);
    if (found != outlines.end()) return found->second;
    const QString text = QString::fromUcs4(&codePoint, 1);
    GlyphOutline outline;
    outline.path.addText(0, 0, font, text);
    // The em box, not the ink, is centred, so each glyph keeps its place within its design grid.
    QFontMetricsF metrics(font);
    outline.em = QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    return outlines.emplace(codePoint, std::move(outline)).first->second;
}

}  // namespace

std::optional<QFont> symbolFont(int pixelSize) {
    if (!QGuiApplication::instance()) return std::nullopt;
    static const std::optional<QString> family = loadFamily();
    if (!family) return std::nullopt;
    QFont font(*family);
    font.setPixelSize(pixelSize);
    // A code point the font lacks must not be drawn from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool drawSymbol(QPainter& painter, std::string_view name, const QRectF& square, const QColor& colour) {
    const std::optional<SymbolGlyph> glyph = symbolGlyph(name);
    const std::optional<QFont> font = glyph ? symbolFont(kOutlinePixelSize) : std::nullopt;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!font) {
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        return false;
    }
    const GlyphOutline& outline = outlineOf(glyph->codePoint, *font);
    const QRectF& em = outline.em;
    const double side = std::min(square.width(), square.height());
    const double factor = side * kEmPerSquare * glyph->scale / kOutlinePixelSize;
    QTransform placement;
    placement.translate(square.center().x(), square.center().y());
    placement.scale(factor, factor);
    placement.translate(-em.center().x(), -em.center().y());
    painter.fillPath(placement.map(outline.path), colour);
    painter.restore();
    return true;
}

}  // namespace corvane
