#include "IslandKit/Theme/FocusRing.hpp"

#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace corvane::FocusRing {

bool shows(const QWidget* widget) {
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw(QPainter& painter, const QRectF& shape, double radius, const QWidget* widget) {
    // The ring's inner edge lies one point outside the shape, so it never covers the control.
    const QRectF ring = shape.adjusted(-2, -2, 2, 2);
    const double round = radius >= 0 ? radius + 2 : std::min(ring.width(), ring.height()) / 2;
    QColor colour = widget->palette().color(QPalette::Active, QPalette::Highlight);
    // On the island's dark surface a dark highlight would vanish.
    if (colour.lightnessF() < 0.45) colour = colour.lighter(150);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, round, round);
    painter.restore();
}

}  // namespace corvane::FocusRing
