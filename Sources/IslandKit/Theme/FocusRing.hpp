#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace corvane {

// Where the keyboard is inside the island: a 2-point ring in the desktop's highlight colour,
// drawn only while the focus came from the keyboard, so a click shows none.
namespace FocusRing {

// Whether `widget` shows its ring now: it has the focus and Tab or an arrow brought it there.
bool shows(const QWidget* widget);

// Draws the ring just outside `shape`, a rounded rectangle of `radius` (a negative radius makes
// a capsule, or a circle when `shape` is square), in the colour `widget`'s palette highlights with.
void draw(QPainter& painter, const QRectF& shape, double radius, const QWidget* widget);

}  // namespace FocusRing

}  // namespace corvane
