/*
 * Paints a layout tile as a rounded cell with a miniature of the layout, and eases the light of a
 * group of tiles. The painting depends on a light from 0 to 1: the tile widget passes one end or
 * the other, while TileLights supplies values in between and calls back when a repaint is due.
 */
#include "CorvaneApp/WindowLayouts/WindowLayoutTile.hpp"

#include <QPainterPath>
#include <algorithm>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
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
    // A widget 100 wide has a cell of 92, which grows to about 99.4 when lit and so is not
    // clipped.
    paint(p, cell, unit_, lit_ ? 1 : 0);
}

void WindowLayoutTile::paint(QPainter& p, const QRectF& cell, const LayoutRect& unit, double light) {
    light = std::clamp(light, 0.0, 1.0);
    // Blends from the unlit to the lit value: at a light of 0.5 the scale is 1.04 and the ground's
    // alpha 0.11.
    auto mix = [light](double off, double on) { return off + (on - off) * light; };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cell.center());
    const double scale = mix(1.0, 1.08);
    p.scale(scale, scale);
    // Together with the steps above, this scales about the cell's centre while drawing starts from
    // 0, 0.
    p.translate(-cell.width() / 2, -cell.height() / 2);
    const QRectF local(0, 0, cell.width(), cell.height());
    QPainterPath ground;
    ground.addRoundedRect(local, 5, 5);
    p.fillPath(ground, white(mix(0.06, 0.16)));
    QPainterPath border;
    border.addRoundedRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    p.setPen(QPen(white(mix(0.3, 0.9)), 1));
    // The caller's painter may carry a brush, which would fill the border path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
    const LayoutRect m = LayoutMiniature::inTile(unit, cell.width(), cell.height());
    QPainterPath miniature;
    miniature.addRoundedRect(QRectF(m.x, m.y, m.width, m.height), 2.5, 2.5);
    p.fillPath(miniature, white(mix(0.55, 1.0)));
    p.restore();
}

TileLights::TileLights(std::size_t count, std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    for (std::size_t i = 0; i < count; ++i) {
        // Each animation is a child of this object, which deletes it.
        auto* animation = new MotionAnimation(0, this);
        connect(animation, &QVariantAnimation::valueChanged, this, [this] {
            if (changed_) changed_();
        });
        lights_.push_back(animation);
    }
}

void TileLights::light(std::optional<std::size_t> index) {
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        // An empty index equals no position, so all tiles fade out.
        const double target = index == i ? 1 : 0;
        // Comparing targets rather than present values keeps a repeated call from restarting an
        // ease under way.
        if (lights_[i]->target() != target) lights_[i]->animateTo(target, MotionEffect::pointer());
    }
}

double TileLights::value(std::size_t index) const { return index < lights_.size() ? lights_[index]->value() : 0; }

void TileLights::settle() {
    for (MotionAnimation* animation : lights_) animation->jumpTo(animation->target());
    // Asks for a repaint even if no light had to move.
    if (changed_) changed_();
}

}  // namespace corvane

#include "moc_WindowLayoutTile.cpp"
