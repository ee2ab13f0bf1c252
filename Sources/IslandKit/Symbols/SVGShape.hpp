#pragma once

#include <QPainterPath>
#include <QRectF>

#include "CardMarkup/SVGPath.hpp"

namespace corvane {

// The outline as a painter path (winding fill, as SVG fills by default).
QPainterPath painterPath(const PathOutline& outline);
// The shape fitted into `rect`, ready to fill.
QPainterPath painterPath(const SVGPath& shape, const QRectF& rect);

}  // namespace corvane
