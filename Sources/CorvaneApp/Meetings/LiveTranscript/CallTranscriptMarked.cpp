/*
 * Measures and paints a fixed-size badge: a translucent capsule, a bookmark symbol and a
 * translated word. The constructor takes its size from sizeHint, and paintEvent lays out the
 * symbol and the word with the same font and spacing constants, so the two must change together or
 * the word no longer fits.
 */
#include "CorvaneApp/Meetings/LiveTranscript/CallTranscriptMarked.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr double kMarkGlyph = 8;
constexpr double kMarkGap = 3;
constexpr double kMarkSide = 6;
constexpr int kMarkHeight = 18;
QFont markedFont() { return Theme::scaledFont(10.5, QFont::DemiBold); }
}  // namespace

CallTranscriptMarked::CallTranscriptMarked(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The row that carries the badge says "Marked" itself.
    setAccessibleName(QString());
    // The size is fixed here once, from the translation and font scale in force at construction.
    setFixedSize(sizeHint());
}

QSize CallTranscriptMarked::sizeHint() const {
    const QFontMetricsF metrics(markedFont());
    const double width =
        kMarkSide + kMarkGlyph + kMarkGap + metrics.horizontalAdvance(qs(l10n::tr("Marked"))) + kMarkSide;
    // Rounded up so that the word keeps its full width: with a word 38.2 wide, 6 + 8 + 3 + 38.2 +
    // 6 = 61.2 becomes 62.
    return {int(std::ceil(width)), kMarkHeight};
}

void CallTranscriptMarked::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::assistant();
    fill.setAlphaF(0.13f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QColor ink = CallsLook::saidText();
    // Centred by height: (18 - 8) / 2 puts the symbol 5 below the top.
    drawSymbol(painter, "bookmark.fill", QRectF(kMarkSide, (height() - kMarkGlyph) / 2, kMarkGlyph, kMarkGlyph), ink);
    painter.setFont(markedFont());
    painter.setPen(ink);
    painter.drawText(
        QRectF(kMarkSide + kMarkGlyph + kMarkGap, 0, width() - kMarkSide - kMarkGlyph - kMarkGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter, qs(l10n::tr("Marked")));
}

}  // namespace corvane

#include "moc_CallTranscriptMarked.cpp"
