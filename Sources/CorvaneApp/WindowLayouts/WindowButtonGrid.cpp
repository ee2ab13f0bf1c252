/*
 * Paints a panel of layout tiles from its own copy of the picker and from a state object it
 * watches. A real change of the state emits a signal, on which the grid works out the lit tile,
 * passes it to its lights and repaints; the lights can ask for further repaints through their
 * callback. The state is held by reference and must outlive the grid.
 */
#include "CorvaneApp/WindowLayouts/WindowButtonGrid.hpp"

#include <QPainter>
#include <QPainterPath>

#include "CorvaneApp/WindowLayouts/WindowLayoutTile.hpp"

namespace corvane {

void WindowButtonGridState::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    emit changed();
}

void WindowButtonGridState::setHovered(std::optional<WindowButtonPicker::Pick> hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    emit changed();
}

WindowButtonGrid::WindowButtonGrid(const WindowButtonPicker& picker, WindowButtonGridState& state, QWidget* parent)
    : QWidget(parent),
      picker_(picker),
      state_(state),
      lights_(new TileLights(
          picker.tiles.size(), [this] { update(); }, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(picker.panel.width), int(picker.panel.height));
    connect(&state_, &WindowButtonGridState::changed, this, [this] {
        // An empty hover equals no tile's pick, so lit stays empty and no tile is chosen.
        std::optional<std::size_t> lit;
        for (std::size_t i = 0; i < picker_.tiles.size(); ++i)
            if (state_.hovered() == picker_.tiles[i].pick) lit = i;
        lights_->light(lit);
        update();
    });
}

void WindowButtonGrid::settle() { lights_->settle(); }

void WindowButtonGrid::paintEvent(QPaintEvent*) {
    // A closed grid paints nothing, and its translucent background leaves the area see-through.
    if (!state_.isOpen()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(shape, Qt::black);
    QColor edge(Qt::white);
    edge.setAlphaF(0.12f);
    p.setPen(QPen(edge, 1));
    QPainterPath border;
    // Half a point in on each side, with the radius reduced from 14 to 13.5, keeps the border
    // inside the panel.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    p.drawPath(border);
    for (std::size_t i = 0; i < picker_.tiles.size(); ++i) {
        const auto& tile = picker_.tiles[i];
        const QRectF cell(tile.frame.x, tile.frame.y, tile.frame.width, tile.frame.height);
        WindowLayoutTile::paint(p, cell, tile.pick.unitFrame(), lights_->value(i));
    }
}

}  // namespace corvane

#include "moc_WindowButtonGrid.cpp"
