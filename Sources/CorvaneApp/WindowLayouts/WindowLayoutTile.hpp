#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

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
    // with it.
    static void paint(QPainter& painter, const QRectF& cell, const LayoutRect& unit, bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LayoutRect unit_;
    bool lit_ = false;
};

}  // namespace corvane
