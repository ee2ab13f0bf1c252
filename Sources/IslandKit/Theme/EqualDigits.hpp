#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace corvane {

// Text whose digits each take a cell as wide as the font's widest digit, so a number that changes
// (a timer, a count, a percentage) never moves what stands beside it. Every other character keeps
// its own advance.
double equalDigitsWidth(const QFont& font, const QString& text);
// Draws such text from `origin`, the left end of its baseline, in the painter's pen.
void drawEqualDigits(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text);

}  // namespace corvane
