/*
 * Paints the strip of layout tiles and runs its window through opening, hovering and closing. The
 * window object writes to a shared state, whose signal makes the widget choose the lit tile and
 * repaint. A separate animation between 0 and 1 drives the opacity and scale. Hiding starts a
 * timed wait before the window leaves the screen, and a new show cancels that wait.
 */
#include "CorvaneApp/WindowLayouts/WindowLayoutStrip.hpp"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "CorvaneApp/WindowLayouts/WindowLayoutTile.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

void WindowLayoutStripState::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    emit changed();
}

void WindowLayoutStripState::setHovered(std::optional<WindowLayout> hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    emit changed();
}

WindowLayoutStrip::WindowLayoutStrip(const WindowLayoutPicker& picker, WindowLayoutStripState& state, QWidget* parent)
    : QWidget(parent),
      picker_(picker),
      state_(state),
      lights_(new TileLights(
          picker.tiles.size(), [this] { update(); }, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&state_, &WindowLayoutStripState::changed, this, [this] {
        // With nothing hovered no tile matches, lit stays empty and all the lights go out.
        std::optional<std::size_t> lit;
        for (std::size_t i = 0; i < picker_.tiles.size(); ++i)
            if (state_.hovered() == picker_.tiles[i].layout) lit = i;
        lights_->light(lit);
        update();
    });
    resize(int(picker.panel.width), int(picker.panel.height));
}

void WindowLayoutStrip::settle() { lights_->settle(); }

// The lights were counted in the constructor and are not rebuilt here; a tile beyond that count is
// painted unlit.
void WindowLayoutStrip::setPicker(const WindowLayoutPicker& picker) {
    picker_ = picker;
    resize(int(picker.panel.width), int(picker.panel.height));
    update();
}

void WindowLayoutStrip::setOpaque(bool opaque) {
    opaque_ = opaque;
    if (opaque) {
        // The mask is cut to the present size, so the geometry must be set before this call and
        // the call repeated after a resize. Pixels in color1 stay visible, those in color0 are cut
        // away.
        QBitmap mask(size());
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, Qt::color1);
        // Painting must end before the bitmap is used as a mask.
        painter.end();
        setMask(mask);
    } else {
        clearMask();
    }
}

void WindowLayoutStrip::setAppearance(double appearance, bool scaled) {
    appearance_ = appearance;
    scaled_ = scaled;
    update();
}

void WindowLayoutStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (scaled_ && appearance_ < 1) {
        // At an appearance of 0.5 the scale is 0.96: a strip 500 wide is drawn 480 wide, 10 in
        // from each side, with its top edge still at 0.
        const double scale = 0.92 + 0.08 * std::max(0.0, appearance_);
        p.translate(width() / 2.0, 0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, 0);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(shape, Qt::black);
    QColor edge(Qt::white);
    edge.setAlphaF(0.12f);
    p.setPen(QPen(edge, 1));
    QPainterPath border;
    // Half a pixel of inset puts the 1 wide line wholly inside the widget, with the radius reduced
    // to match.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    p.drawPath(border);
    for (std::size_t i = 0; i < picker_.tiles.size(); ++i) {
        const auto& tile = picker_.tiles[i];
        // Tile frames are used as widget coordinates, so they must be relative to the panel's top
        // left corner.
        const QRectF cell(tile.frame.x, tile.frame.y, tile.frame.width, tile.frame.height);
        WindowLayoutTile::paint(p, cell, WindowLayouts::unitFrame(tile.layout), lights_->value(i));
    }
}

WindowLayoutStripWindow::WindowLayoutStripWindow(PanelWindowLayer* layer, std::function<bool()> reduceMotion,
                                                 IslandClock* clock, QObject* parent)
    : QObject(parent),
      layer_(layer),
      reduceMotion_(std::move(reduceMotion)),
      appear_(new MotionAnimation(0, this)),
      ownClock_(clock ? nullptr : IslandClock::eventLoop(this)),
      clock_(clock ? clock : ownClock_.get()) {
    // One value drives both opacity and scale, clamped because opacity has to stay within 0 to 1.
    // Reduce motion is asked at every step, so a change takes effect midway.
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!view_) return;
        const double appearance = std::clamp(value.toDouble(), 0.0, 1.0);
        view_->setWindowOpacity(appearance);
        view_->setAppearance(appearance, !(reduceMotion_ && reduceMotion_()));
    });
}

// The widget refers to state_, so it is deleted here, before the members are destroyed.
WindowLayoutStripWindow::~WindowLayoutStripWindow() { delete view_.data(); }

void WindowLayoutStripWindow::animate(bool open) {
    const bool reduce = reduceMotion_ && reduceMotion_();
    // Dividing by 1000.0 keeps the fraction: 320 gives 0.32 s, where whole-number division would
    // give 0.
    MotionCurve curve = reduce
                            ? MotionCurve(CubicInOut{open ? 0.3 : 0.25})
                            : MotionCurve(Spring{open ? kOpenMilliseconds / 1000.0 : kCloseMilliseconds / 1000.0, 1});
    appear_->animateTo(open ? 1 : 0, curve);
}

void WindowLayoutStripWindow::show(const WindowLayoutPicker& picker) {
    // Drops a pending hide. Without this, a strip hidden and shown again 200 ms later would vanish
    // at 320 ms.
    closing_.reset();
    if (!view_) {
        auto* window = new WindowLayoutStrip(picker, state_);
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setWindowTitle(QStringLiteral("Corvane layout strip"));
        window->setObjectName(QStringLiteral("layoutStrip"));
        view_ = window;
    }
    // The order matters: the mask made by setOpaque needs the final size.
    view_->setPicker(picker);
    view_->setGeometry(WindowMover::rootRect(picker.panel));
    view_->setOpaque(layer_ && !layer_->compositorRuns());
    state_.setHovered(std::nullopt);
    state_.setOpen(true);
    // A strip still fading out is visible, so it skips the jump to 0 and turns back without a
    // flicker.
    if (!view_->isVisible()) {
        appear_->jumpTo(0);
        view_->setWindowOpacity(0);
        view_->winId();
        if (layer_) layer_->prepare(view_->winId());
        view_->show();
    }
    view_->raise();
    animate(true);
}

void WindowLayoutStripWindow::hover(std::optional<WindowLayout> layout) { state_.setHovered(layout); }

void WindowLayoutStripWindow::hide() {
    // A repeated hide must not restart the fade or the wait.
    if (!state_.isOpen()) return;
    state_.setOpen(false);
    state_.setHovered(std::nullopt);
    animate(false);
    // Once faded out the panel leaves the screen, unless a new show came first.
    closing_ = clock_->after(kCloseMilliseconds / 1000.0, [this] {
        if (view_) view_->hide();
    });
}

}  // namespace corvane

#include "moc_WindowLayoutStrip.cpp"
