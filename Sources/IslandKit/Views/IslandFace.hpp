#pragma once

#include <QPainterPath>
#include <QWidget>

#include "IslandKit/Motion/MotionCurve.hpp"
#include "IslandKit/Panel/PanelValues.hpp"

namespace corvane {

// What the root view needs of either island view: the outline as drawn now, for the shadow and
// the window's input shape, and a way to put every motion at its end.
class IslandFace : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // In this view's coordinates, after every shift and inset.
    virtual QPainterPath islandPath() const = 0;
    // Where the window takes input: the outline, unless a view counts more as its own.
    virtual QPainterPath inputPath() const { return islandPath(); }
    // The island's rectangle as laid out now, before the outline's inset.
    virtual QRectF islandRect() const = 0;
    // A rectangle this view covers with opaque paint as it stands now, whatever lies beneath;
    // empty when it covers none.
    virtual QRectF opaqueRect() const { return {}; }
    virtual void settle() = 0;
    // The pointer stands at `point` (this view's coordinates) inside the window.
    virtual void pointerAt(const QPointF& point) = 0;

signals:
    void islandChanged();
};

// The whole pixels inside a rectangle; empty for an empty one.
QRect wholePixelsInside(const QRectF& rect);

// The motion-module curve of a presenter animation.
MotionCurve curveOf(const PanelAnimation& animation);

// The foreground of a scheme at the hierarchical levels: primary, secondary (0.55), tertiary (0.3)
// and quaternary (0.18).
enum class ForegroundLevel { primary, secondary, tertiary, quaternary };
QColor foreground(bool dark, ForegroundLevel level = ForegroundLevel::primary);
// The floating card's fill: a near-black or near-white, translucent only over a compositor.
QColor cardMaterial(bool dark, bool compositor);

}  // namespace corvane
