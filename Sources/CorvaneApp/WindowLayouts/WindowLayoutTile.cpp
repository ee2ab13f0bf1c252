#include "CorvaneApp/WindowLayouts/WindowLayoutTile.hpp"

#include <QPainterPath>

#include "WindowLayouts/LayoutMiniature.hpp"

namespace corvane {

namespace {

QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

WindowLayoutTile::WindowLayoutTile(const LayoutRect& unit, const QString& name, QWidget* parent)
    : QWidget(parent), unit_(unit) {
    setAccessibleName(name);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WindowLayoutTile::setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void WindowLayoutTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Room for the lit scale: the cell is drawn at its unscaled size in the middle.
    const QRectF cell = QRectF(rect()).adjusted(width() * 0.04, height() * 0.04, -width() * 0.04, -height() * 0.04);
    paint(p, cell, unit_, lit_);
}

void WindowLayoutTile::paint(QPainter& p, const QRectF& cell, const LayoutRect& unit, bool lit) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cell.center());
    const double scale = lit ? 1.08 : 1.0;
    p.scale(scale, scale);
    p.translate(-cell.width() / 2, -cell.height() / 2);
    const QRectF local(0, 0, cell.width(), cell.height());
    QPainterPath ground;
    ground.addRoundedRect(local, 5, 5);
    p.fillPath(ground, white(lit ? 0.16 : 0.06));
    QPainterPath border;
    border.addRoundedRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    p.setPen(QPen(white(lit ? 0.9 : 0.3), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
    const LayoutRect m = LayoutMiniature::inTile(unit, cell.width(), cell.height());
    QPainterPath miniature;
    miniature.addRoundedRect(QRectF(m.x, m.y, m.width, m.height), 2.5, 2.5);
    p.fillPath(miniature, white(lit ? 1.0 : 0.55));
    p.restore();
}

}  // namespace corvane
