/*
 * Fills the rounded card, then strokes its hairline half a unit inward so the whole line stays
 * within the fill; the painter keeps the changed pen, brush and antialiasing.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"

#include <QPainter>
#include <QPen>
#include <QRectF>

namespace corvane::LiveLook {

void paintCard(QPainter& painter, const QRectF& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(card());
    painter.drawRoundedRect(rect, 12, 12);
    QColor border(255, 255, 255);
    border.setAlphaF(0.08f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

}  // namespace corvane::LiveLook
