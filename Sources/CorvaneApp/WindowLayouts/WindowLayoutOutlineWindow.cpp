/*
 * Paints the outline and name pill that preview a window's target frame, and animates the window
 * holding them. Each show refreshes the name and fill, then glides a visible preview to the new
 * frame or fades in a hidden one. Both animations share one pointer, so the running one is stopped
 * before another starts.
 */
#include "CorvaneApp/WindowLayouts/WindowLayoutOutlineWindow.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

namespace {

QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// A translucent white as it shows over black.
QColor overBlack(double alpha) {
    // For example, 0.14 gives 255 * 0.14 = 35.7, rounded to a grey of 36.
    const int v = int(std::lround(255 * alpha));
    return QColor(v, v, v);
}

}  // namespace

WindowLayoutOutline::WindowLayoutOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void WindowLayoutOutline::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    setAccessibleName(name);
    update();
}

void WindowLayoutOutline::setOpaque(bool opaque) {
    if (opaque == opaque_) return;
    opaque_ = opaque;
    update();
}

void WindowLayoutOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath shape;
    shape.addRoundedRect(area, 12, 12);
    p.fillPath(shape, opaque_ ? overBlack(0.14) : white(0.14));
    QPainterPath border;
    // The 2 wide pen is centred on its path, so a further inset of 1 keeps the stroke inside the
    // fill. The radius shrinks with it, from 12 to 11.
    border.addRoundedRect(area.adjusted(1, 1, -1, -1), 11, 11);
    p.setPen(QPen(opaque_ ? overBlack(0.7) : white(0.7), 2));
    p.drawPath(border);
    if (name_.isEmpty()) return;
    const QFont font = Theme::font(13, QFont::Medium);
    const QFontMetricsF metrics(font);
    // The text gets 12 to spare at each side and 6 above and below; a radius of half the height
    // makes the ends round.
    const QSizeF pill(metrics.horizontalAdvance(name_) + 24, metrics.height() + 12);
    const QRectF pillRect(area.center().x() - pill.width() / 2, area.center().y() - pill.height() / 2, pill.width(),
                          pill.height());
    QPainterPath capsule;
    capsule.addRoundedRect(pillRect, pill.height() / 2, pill.height() / 2);
    p.fillPath(capsule, Theme::pill());
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pillRect, Qt::AlignCenter, name_);
}

WindowLayoutOutlineWindow::WindowLayoutOutlineWindow(PanelWindowLayer* layer, QObject* parent)
    : QObject(parent), layer_(layer) {}

// The view has no parent widget to delete it. The guarded pointer is null if it was never made or
// is already gone.
WindowLayoutOutlineWindow::~WindowLayoutOutlineWindow() { delete view_.data(); }

bool WindowLayoutOutlineWindow::isShowing() const { return view_ && view_->isVisible(); }

void WindowLayoutOutlineWindow::show(const LayoutRect& frame, const QString& name) {
    if (!view_) {
        auto* window = new WindowLayoutOutline();
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setWindowTitle(QStringLiteral("Corvane layout preview"));
        window->setObjectName(QStringLiteral("layoutOutline"));
        view_ = window;
    }
    view_->setName(name);
    // Asked at each show, since a compositor can start or stop while the program runs. Without a
    // layer the fill stays translucent.
    view_->setOpaque(layer_ && !layer_->compositorRuns());
    const QRect target = WindowMover::rootRect(frame);
    if (animation_) animation_->stop();
    if (view_->isVisible()) {
        animation_ = new QPropertyAnimation(view_.data(), "geometry", this);
        animation_->setDuration(kMilliseconds);
        // Starting from the present geometry lets an interrupted glide carry on from where it is.
        animation_->setStartValue(view_->geometry());
        animation_->setEndValue(target);
        animation_->start(QAbstractAnimation::DeleteWhenStopped);
        // Stopping a fade halfway leaves a partial opacity, which the glide would otherwise keep.
        view_->setWindowOpacity(1);
        return;
    }
    view_->setGeometry(target);
    view_->setWindowOpacity(0);
    // Asking for the id creates the native window, so the layer can prepare it before it is shown.
    // Geometry and zero opacity are set earlier still, so it does not flash up in the wrong place.
    view_->winId();
    if (layer_) layer_->prepare(view_->winId());
    view_->show();
    view_->raise();
    animation_ = new QPropertyAnimation(view_.data(), "windowOpacity", this);
    animation_->setDuration(kMilliseconds);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

void WindowLayoutOutlineWindow::hide() {
    if (!isShowing()) return;
    // Otherwise the animation would go on changing a hidden window.
    if (animation_) animation_->stop();
    view_->hide();
    view_->setWindowOpacity(0);
}

}  // namespace corvane

#include "moc_WindowLayoutOutlineWindow.cpp"
