#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "WindowLayouts/LayoutGeometry.hpp"

namespace corvane {

// One layout as a cell: a rounded ground with a border and a miniature of where the window will
// go, brighter and 8 % larger while the pointer is over it. The name is its accessible label only.
class WindowLayoutTile final : public QWidget {
    Q_OBJECT
public:
    WindowLayoutTile(const LayoutRect& unit, const QString& name, QWidget* parent = nullptr);

    void setLit(bool lit);
    bool lit() const { return lit_; }

    // Draws a tile into `cell` (panel coordinates, y downward); the strip and the grid draw theirs
    // with it. `light` runs from 0 (not lit) to 1 (lit) while the hover eases in or out.
    static void paint(QPainter& painter, const QRectF& cell, const LayoutRect& unit, double light);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LayoutRect unit_;
    bool lit_ = false;
};

class MotionAnimation;

// How lit each tile of a row of tiles is: the hovered one eases towards 1, the others towards 0,
// along the shared pointer motion. Calls `changed` on every step.
class TileLights final : public QObject {
    Q_OBJECT
public:
    TileLights(std::size_t count, std::function<void()> changed, QObject* parent = nullptr);
    void light(std::optional<std::size_t> index);
    double value(std::size_t index) const;
    // Every light at its target at once (pictures).
    void settle();

private:
    std::vector<MotionAnimation*> lights_;
    std::function<void()> changed_;
};

}  // namespace corvane
