/*
 * Draws the presenter's expanded content on a card whose only moving part is one animated vertical
 * offset. The hover region is built from that offset and the content's size hint, and the card
 * rectangle, outline, painting and content placement all follow from it. State changes and layout
 * requests reach relayout, which picks a new target; each step of the animation then moves the
 * content, repaints and reports the island as changed. Pointer events flow the other way, telling
 * the presenter whether the pointer is within the region at its current offset.
 */
#include "IslandKit/Views/FloatingIslandView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

FloatingIslandView::FloatingIslandView(IslandPanel& presenter, QWidget* parent)
    : IslandFace(parent),
      presenter_(presenter),
      expanded_(presenter.expandedContent()),
      offset_(0, this),
      compositor_(presenter.compositorRuns()) {
    setMouseTracking(true);
    if (expanded_) {
        // The card holds its content in every state; only the card moves.
        expanded_->setParent(this);
        expanded_->show();
        expanded_->installEventFilter(this);
    }
    // The content is a child widget with its own geometry, so repainting the card alone would
    // leave it behind.
    connect(&offset_, &QVariantAnimation::valueChanged, this, [this] {
        placeContent();
        update();
        emit islandChanged();
    });
    connect(&presenter_, &IslandPanel::stateChanged, this, [this] { relayout(true); });
    connect(&presenter_, &IslandPanel::notchSizeChanged, this, [this] { relayout(false); });
    relayout(false);
}

// Unparenting keeps the content alive: a widget still parented here would be deleted with this
// view.
FloatingIslandView::~FloatingIslandView() {
    if (!expanded_) return;
    expanded_->removeEventFilter(this);
    expanded_->hide();
    expanded_->setParent(nullptr);
}

double FloatingIslandView::cornerRadius() const {
    if (const auto* floating = std::get_if<PanelStyle::Floating>(&presenter_.style().value))
        return floating->cornerRadius;
    return 20;
}

// Content that rises beside the housing keeps that rise on the card: its top band stands above the
// card's clear band, so only the part below it counts toward the card's height.
double FloatingIslandView::contentRise() const {
    return PanelEnvironment::risesBesideHousing(expanded_) ? presenter_.notchSize().height() : 0;
}

QSizeF FloatingIslandView::cardSize() const {
    const QSizeF content = expanded_ ? QSizeF(expanded_->sizeHint()) : QSizeF();
    // With a 300 × 200 content and no rise this gives 330 × 230; a rise of 32 lowers the height to
    // 198.
    return {content.width() + 2 * safeAreaInset, std::max(0.0, content.height() - contentRise()) + 2 * safeAreaInset};
}

QRectF FloatingIslandView::hoverRegion() const {
    const QSizeF card = cardSize();
    const double w = card.width() + 2 * outerMargin;
    return {width() / 2.0 - w / 2, offset_.value(), w, card.height() + 2 * outerMargin};
}

QRectF FloatingIslandView::cardRect() const {
    return hoverRegion().adjusted(outerMargin, outerMargin, -outerMargin, -outerMargin);
}

QPainterPath FloatingIslandView::islandPath() const {
    QPainterPath path;
    path.addRoundedRect(cardRect(), cornerRadius(), cornerRadius());
    return path;
}

QPainterPath FloatingIslandView::inputPath() const {
    if (!compositor_) return islandPath();
    QPainterPath path;
    path.addRect(hoverRegion());
    return path;
}

void FloatingIslandView::relayout(bool animate) {
    windowHeight_ = cardSize().height() + 2 * outerMargin;
    // Out of sight means shifted up by the full height including margins: a 230 high card has a
    // window height of 270, so at -270 its bottom edge lies at -20.
    const double target = presenter_.state() == PanelState::expanded ? presenter_.notchSize().height() : -windowHeight_;
    if (animate) {
        const PanelAnimation animation = presenter_.lastAnimation().value_or(presenter_.effectiveOpeningAnimation());
        offset_.animateTo(target, curveOf(animation));
    } else {
        offset_.jumpTo(target);
    }
    // A content that changes size while expanded leaves the target at the notch height, so
    // placement can't wait for the offset to move.
    placeContent();
    update();
    emit islandChanged();
}

void FloatingIslandView::placeContent() {
    if (!expanded_) return;
    const QRectF card = cardRect();
    const QSize size = expanded_->sizeHint();
    // The offset is fractional while moving, but widget geometry takes whole pixels.
    const QRect placed(int(std::lround(card.left() + safeAreaInset)),
                       int(std::lround(card.top() + safeAreaInset - contentRise())), size.width(), size.height());
    expanded_->setGeometry(placed);
    // The card clips what it holds: a rising content's top stays inside the card's edge.
    if (contentRise() > 0) {
        QPainterPath inside;
        // A mask is in the content's own coordinates, hence the shift by its placed corner.
        inside.addRoundedRect(card.translated(-placed.topLeft()), cornerRadius(), cornerRadius());
        expanded_->setMask(QRegion(inside.toFillPolygon().toPolygon()));
    } else if (!expanded_->mask().isEmpty()) {
        expanded_->clearMask();
    }
}

void FloatingIslandView::settle() {
    offset_.jumpTo(offset_.target());
    placeContent();
    update();
    emit islandChanged();
}

void FloatingIslandView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (card.bottom() <= 0) return;
    const bool dark = Theme::colorScheme(this) == ColorScheme::dark;
    const double radius = cornerRadius();
    painter.setClipPath(islandPath());
    QPainterPath fill;
    fill.addRoundedRect(card, radius, radius);
    painter.fillPath(fill, cardMaterial(dark, compositor_));
    // The border is stroked inside the card's edge, on the rectangle inset by half its width.
    const double half = borderWidth / 2;
    // With a width of 1 the rectangle shrinks by 0.5 a side and a radius of 20 becomes 19.5,
    // keeping the corners concentric.
    painter.setPen(QPen(foreground(dark, ForegroundLevel::quaternary), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(half, half, -half, -half), radius - half, radius - half);
}

bool FloatingIslandView::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this when the content's layout needs redoing, so its size hint may have changed and
    // the card is measured again.
    if (event->type() == QEvent::LayoutRequest) relayout(true);
    if (event->type() == QEvent::MouseMove)
        pointerAt(static_cast<QWidget*>(watched)->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
    return IslandFace::eventFilter(watched, event);
}

void FloatingIslandView::resizeEvent(QResizeEvent*) {
    // The card is centred on the view's width, so a resize shifts it sideways without changing its
    // size or offset.
    placeContent();
    emit islandChanged();
}

void FloatingIslandView::pointerAt(const QPointF& point) { presenter_.updateHoverState(hoverRegion().contains(point)); }

void FloatingIslandView::mouseMoveEvent(QMouseEvent* event) { pointerAt(event->position()); }

void FloatingIslandView::leaveEvent(QEvent*) { presenter_.updateHoverState(false); }

}  // namespace corvane

#include "moc_FloatingIslandView.cpp"
