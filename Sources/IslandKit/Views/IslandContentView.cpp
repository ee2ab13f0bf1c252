#include "IslandKit/Views/IslandContentView.hpp"

#include <QEnterEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "IslandKit/Views/FloatingIslandView.hpp"
#include "IslandKit/Views/IslandView.hpp"

namespace corvane {

namespace {

// The shadow is blurred at half resolution: it is soft anyway, and a wide blur is costly per frame.
constexpr double kShadowScale = 0.5;
// Two spans a line beside the island's opaque middle: under the 96 spans that the raster engine
// draws on the painting thread.
constexpr double kShadowBandLines = 40;

// Everything the shadow of `outline` may darken: the silhouette's margin and the blur's reach.
QRect shadowReach(const QPainterPath& outline, double radius) {
    const double reach = std::max(0.0, radius) * 4 + 6;
    return outline.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

}  // namespace

IslandContentView::IslandContentView(IslandPanel& presenter, const PanelStyle& resolved, QWidget* parent)
    : QWidget(parent), presenter_(presenter), style_(resolved), opacity_(0, this), radius_(0, this) {
    PanelEnvironment::setNotchStyle(this, style_);
    if (style_.isNotch()) {
        face_ = new IslandView(presenter_, this);
        // White is the default foreground of everything inside the notch.
        QPalette palette = face_->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
            palette.setColor(role, Qt::white);
        face_->setPalette(palette);
    } else {
        face_ = new FloatingIslandView(presenter_, this);
    }
    face_->setGeometry(rect());
    connect(face_, &IslandFace::islandChanged, this, &IslandContentView::islandMoved);
    connect(&presenter_, &IslandPanel::stateChanged, this, [this] { updateShadow(false); });
    connect(&presenter_, &IslandPanel::isHoveringChanged, this, [this] { updateShadow(true); });
    for (MotionAnimation* value : {&opacity_, &radius_})
        connect(value, &QVariantAnimation::valueChanged, this, &IslandContentView::repaintShadow);
    const IslandShadow shadow = shadowTarget();
    opacity_.jumpTo(shadow.opacity);
    radius_.jumpTo(shadow.radius);
    islandMoved();
}

void IslandContentView::install(IslandPanel& presenter) {
    presenter.rootViewMaker = [](IslandPanel& owner, const PanelStyle& resolved) -> QWidget* {
        return new IslandContentView(owner, resolved);
    };
}

IslandShadow IslandContentView::shadowTarget() const {
    return IslandShadow::of(presenter_.state(), presenter_.hoverBehavior(), presenter_.isHovering());
}

void IslandContentView::updateShadow(bool hoverChange) {
    const IslandShadow shadow = shadowTarget();
    const MotionCurve curve =
        hoverChange ? MotionCurve{IslandView::hoverSpring}
                    : curveOf(presenter_.lastAnimation().value_or(presenter_.effectiveOpeningAnimation()));
    if (opacity_.target() != shadow.opacity) opacity_.animateTo(shadow.opacity, curve);
    if (radius_.target() != shadow.radius) radius_.animateTo(shadow.radius, curve);
}

void IslandContentView::islandMoved() {
    const QPainterPath outline = face_->islandPath().translated(face_->pos());
    if (outline == drawnOutline_) return;
    drawnOutline_ = outline;
    presenter_.setIslandOutline(face_->inputPath().translated(face_->pos()));
    repaintShadow();
}

// Only where the shadow was and where it is now: the rest of the window keeps its pixels. Where
// the island was opaque and still is, the shadow beneath never showed and does not show now.
void IslandContentView::repaintShadow() {
    const QRect reach = shadowReach(drawnOutline_, std::max(radius_.value(), radius_.target()));
    const QRect opaque = wholePixelsInside(face_->opaqueRect().translated(face_->pos()));
    update(QRegion(reach.united(shadowPainted_)).subtracted(QRegion(opaque.intersected(opaquePainted_))));
    shadowPainted_ = reach;
    opaquePainted_ = opaque;
}

void IslandContentView::settle() {
    face_->settle();
    opacity_.jumpTo(opacity_.target());
    radius_.jumpTo(radius_.target());
    islandMoved();
    update();
}

void IslandContentView::resizeEvent(QResizeEvent*) { face_->setGeometry(rect()); }

// Entering the window is read where the window system reports it, in the window's own
// coordinates: the widgets' enter events place the pointer through the window's position on the
// screen, which a window manager may not have confirmed yet.
bool IslandContentView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QWindow* handle = window()->windowHandle();
        if (handle != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = handle;
            if (handle) handle->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool IslandContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Enter)
        face_->pointerAt(face_->mapFrom(window(), static_cast<QEnterEvent*>(event)->position().toPoint()));
    return QWidget::eventFilter(watched, event);
}

void IslandContentView::paintEvent(QPaintEvent* event) {
    const double opacity = opacity_.value();
    const double radius = radius_.value();
    if (opacity <= 0.001 || drawnOutline_.isEmpty()) return;
    // The island's silhouette, blurred, in black at the shadow's opacity, centred on the island;
    // blurred again only when its shape or radius changed.
    if (!event->region().intersects(shadowReach(drawnOutline_, radius))) return;
    const IslandShadowPicture& shadow = shadow_.picture(drawnOutline_, radius, kShadowScale);
    if (shadow.image.isNull()) return;
    QPainter painter(this);
    // Under the island's opaque middle the shadow never shows: it is drawn around it only, and the
    // scaled drawing costs by the pixel.
    const QRect opaque = wholePixelsInside(face_->opaqueRect().translated(face_->pos()));
    QRegion shown = QRegion(shadow.at.toAlignedRect()).intersected(event->region());
    if (!opaque.isEmpty()) shown = shown.subtracted(QRegion(opaque));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(std::min(1.0, opacity));
    // In bands a few dozen device lines high: Qt's raster engine hands a drawing of more lines
    // than that to its thread pool in parts and waits for them, which woke every thread of the
    // pool and this one again for each frame of an island that moves.
    const QRect bounds = shown.boundingRect();
    const int band = std::max(1, int(kShadowBandLines / std::max(1.0, devicePixelRatioF())));
    for (int top = bounds.top(); top <= bounds.bottom(); top += band) {
        painter.setClipRegion(shown.intersected(QRect(bounds.left(), top, bounds.width(), band)));
        painter.drawImage(shadow.at, shadow.image);
    }
}

}  // namespace corvane

#include "moc_IslandContentView.cpp"
