/*
 * Measures and draws text by the same walk, so the width reported and the positions drawn cannot
 * drift apart.
 */
#include "IslandKit/Theme/EqualDigits.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <functional>

namespace corvane {

namespace {

double digitCell(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(QLatin1Char(digit))));
    return widest;
}

// Walks the text as runs of other characters and single digits: `run(text, x)` for each other run,
// `digit(d, x, cell)` for each digit; returns the width.
double walk(const QFontMetricsF& metrics, const QString& text, const std::function<void(const QString&, double)>& run,
            const std::function<void(QChar, double, double)>& digit) {
    // With a cell of 8 and a colon 3 wide, "1:05" puts its parts at 0, 8, 11 and 19 and is 27
    // wide, as "8:88" would be.
    const double cell = digitCell(metrics);
    double x = 0;
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        // Nothing lies between two neighbouring digits, so no empty run is drawn.
        if (end <= start) return;
        const QString part = text.mid(start, end - start);
        if (run) run(part, x);
        x += metrics.horizontalAdvance(part);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only ASCII digits get cells; digits of other scripts stay in the runs.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        flush(i);
        if (digit) digit(c, x, cell);
        x += cell;
        start = i + 1;
    }
    flush(text.size());
    return x;
}

}  // namespace

double equalDigitsWidth(const QFont& font, const QString& text) { return walk(QFontMetricsF(font), text, {}, {}); }

void drawEqualDigits(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text) {
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    walk(
        metrics, text, [&](const QString& part, double x) { painter.drawText(origin + QPointF(x, 0), part); },
        [&](QChar d, double x, double cell) {
            // Centres a narrow digit in its cell: one 5 wide in a cell of 8 moves right by 1.5.
            const double own = metrics.horizontalAdvance(d);
            painter.drawText(origin + QPointF(x + (cell - own) / 2, 0), QString(d));
        });
    painter.restore();
}

}  // namespace corvane
