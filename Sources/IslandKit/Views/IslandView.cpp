#include "IslandKit/Views/IslandView.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace corvane {

IslandLayout IslandLayout::of(const Input& in) {
    const double notchWidth = in.notchSize.width();
    const double notchHeight = in.notchSize.height();
    const auto* notch = std::get_if<PanelStyle::Notch>(&in.configuredStyle.value);
    IslandLayout layout;
    if (in.state == PanelState::expanded) {
        // Any style but a notch is the `auto` one, whose radii on a notch are 15 and 20.
        layout.innerMargin = notch ? notch->topCornerRadius : 15;
        layout.shape = {layout.innerMargin, notch ? notch->bottomCornerRadius : 20};
    } else {
        layout.innerMargin = 6;
        layout.shape = {6, 14};
    }
    layout.minWidth = notchWidth + 2 * layout.innerMargin;
    layout.compactXOffset = (in.trailingWidth - in.leadingWidth) / 2;
    layout.xOffset = in.state == PanelState::compact ? layout.compactXOffset : 0;

    const bool compact = in.state == PanelState::compact;
    const double rowWidth =
        (in.leadingShown ? in.leadingWidth : 0) + notchWidth + (in.trailingShown ? in.trailingWidth : 0);
    const double rowFrameWidth = compact ? rowWidth : notchWidth;
    const double rowFrameHeight = compact && in.hovering ? in.menubarHeight : notchHeight;
    double blockWidth = 0, blockHeight = 0;
    if (in.state == PanelState::expanded) {
        blockWidth = std::max(in.expandedSize.width() + 2 * safeAreaInset, notchWidth);
        blockHeight = notchHeight + in.expandedSize.height() + safeAreaInset;
    }
    const double stackWidth = std::max(rowFrameWidth, blockWidth) + 2 * layout.innerMargin;
    const double stackHeight = std::max(rowFrameHeight, blockHeight);
    layout.island = {std::max(stackWidth, layout.minWidth), std::max(stackHeight, notchHeight)};
    layout.shapeSize = in.state == PanelState::hidden ? QSizeF(layout.minWidth, notchHeight) : layout.island;
    return layout;
}

IslandView::IslandView(IslandPanel& presenter, QWidget* parent)
    : IslandFace(parent),
      presenter_(presenter),
      expanded_(presenter.expandedContent()),
      leading_(presenter.compactLeadingContent()),
      trailing_(presenter.compactTrailingContent()),
      // What this view has shown so far: nothing. A view made for a window rebuilt while the
      // island is open (a screen or top-panel change) then shows the open content at once.
      shownState_(PanelState::hidden),
      transition_(new SnapshotTransition(this, [this] { repaintIsland(); })) {
    setMouseTracking(true);
    for (auto& value : values_) {
        value = new MotionAnimation(0, this);
        connect(value, &QVariantAnimation::valueChanged, this, [this] {
            placeContents();
            repaintIsland();
            emit islandChanged();
        });
    }
    for (QWidget* content : {expanded_.data(), leading_.data(), trailing_.data()}) {
        if (!content) continue;
        content->setParent(this);
        content->hide();
        content->installEventFilter(this);
    }
    if (trailing_) PanelEnvironment::setNotchSection(trailing_, PanelSection::compactTrailing);
    if (leading_) PanelEnvironment::setNotchSection(leading_, PanelSection::compactLeading);

    connect(&presenter_, &IslandPanel::stateChanged, this, [this] { relayout(Cause::state); });
    connect(&presenter_, &IslandPanel::isHoveringChanged, this, [this] { relayout(Cause::hover); });
    connect(&presenter_, &IslandPanel::notchSizeChanged, this, [this] { relayout(Cause::none); });
    connect(&presenter_, &IslandPanel::menubarHeightChanged, this, [this] { relayout(Cause::none); });
    connect(&presenter_, &IslandPanel::backgroundStyleChanged, this, qOverload<>(&QWidget::update));
    // A side switched off leaves at once and forgets its width without telling anyone.
    connect(&presenter_, &IslandPanel::disableCompactLeadingChanged, this, [this](bool off) {
        if (off) leadingWidth_ = 0, leadingMeasured_ = false;
        relayout(Cause::widths);
    });
    connect(&presenter_, &IslandPanel::disableCompactTrailingChanged, this, [this](bool off) {
        if (off) trailingWidth_ = 0, trailingMeasured_ = false;
        relayout(Cause::widths);
    });
    connect(transition_, &SnapshotTransition::changed, this, [this] {
        placeContents();
        reportContentMoving();
    });
    relayout(Cause::none);
    reportContentMoving();
}

// The contents belong to the presenter: they leave with this view, not die with it.
IslandView::~IslandView() {
    for (QWidget* content : {expanded_.data(), leading_.data(), trailing_.data()}) {
        if (!content) continue;
        content->removeEventFilter(this);
        content->hide();
        content->setParent(nullptr);
    }
}

MotionCurve IslandView::curveFor(Cause cause) const {
    switch (cause) {
        case Cause::state:
            return curveOf(presenter_.lastAnimation().value_or(presenter_.effectiveOpeningAnimation()));
        case Cause::hover:
            return {hoverSpring};
        case Cause::widths:
        case Cause::none:
            return {widthSpring};
    }
    return {widthSpring};
}

void IslandView::measureSlots() {
    const bool compact = presenter_.state() == PanelState::compact;
    bool changed = false;
    auto observe = [&](QWidget* content, bool off, double& width, bool& measured) {
        if (!compact || off || !content) {
            // A slot that goes away is observed afresh when it comes back.
            measured = false;
            return;
        }
        const double now = IslandLayout::slotSize(content->sizeHint()).width();
        if (measured && now == width) return;
        width = now;
        measured = true;
        changed = true;
    };
    observe(leading_, presenter_.disableCompactLeading(), leadingWidth_, leadingMeasured_);
    observe(trailing_, presenter_.disableCompactTrailing(), trailingWidth_, trailingMeasured_);
    if (changed && presenter_.onCompactGeometry) presenter_.onCompactGeometry(leadingWidth_, trailingWidth_);
}

void IslandView::relayout(Cause cause) {
    const double oldLeading = leadingWidth_, oldTrailing = trailingWidth_;
    measureSlots();
    if (cause == Cause::none && (oldLeading != leadingWidth_ || oldTrailing != trailingWidth_)) cause = Cause::widths;

    const PanelState state = presenter_.state();
    IslandLayout::Input in;
    in.state = state;
    in.configuredStyle = presenter_.style();
    in.notchSize = presenter_.notchSize();
    in.menubarHeight = presenter_.menubarHeight();
    in.hovering = presenter_.isHovering();
    in.leadingShown = state == PanelState::compact && !presenter_.disableCompactLeading() && leading_;
    in.trailingShown = state == PanelState::compact && !presenter_.disableCompactTrailing() && trailing_;
    in.leadingWidth = leadingWidth_;
    in.trailingWidth = trailingWidth_;
    in.expandedSize = expanded_ ? QSizeF(expanded_->sizeHint()) : QSizeF();
    if (expanded_) in.expandedSize.setHeight(std::max(0.0, in.expandedSize.height() - expandedRise()));
    target_ = IslandLayout::of(in);
    // The window holds the island and its widest shadow on both sides.
    presenter_.makeRoom(int(std::ceil(target_.island.width() + 2 * IslandShadow::largestReach())));

    const std::array<double, count> targets{target_.shapeSize.width(), target_.shapeSize.height(), target_.xOffset,
                                            target_.shape.topCornerRadius, target_.shape.bottomCornerRadius};
    // A new window opens with the island still in the housing: the first state change animates too.
    const bool animate = cause != Cause::none;
    const MotionCurve curve = curveFor(cause);
    for (int v = 0; v < count; ++v) {
        if (values_[v]->target() == targets[v] && (animate || values_[v]->value() == targets[v])) continue;
        if (animate)
            values_[v]->animateTo(targets[v], curve);
        else
            values_[v]->jumpTo(targets[v]);
    }

    // The expanded content comes and goes with a transition; the compact slots at once.
    if (expanded_ && (state == PanelState::expanded) != (shownState_ == PanelState::expanded)) {
        const bool inserting = state == PanelState::expanded;
        if (animate) {
            transition_->run(expanded_, inserting,
                             presenter_.contentTransition().value_or(ContentTransition::fadeScaleBlur()), curve);
            watchWindow();
        } else
            expanded_->setVisible(inserting);
        reportContentMoving();
    }
    shownState_ = state;
    if (leading_) leading_->setVisible(in.leadingShown);
    if (trailing_) trailing_->setVisible(in.trailingShown);
    placeContents();
    repaintIsland();
    emit islandChanged();
}

void IslandView::placeContents() {
    const QSizeF notch = presenter_.notchSize();
    const double centre = centreX();
    if (expanded_) {
        const QSize size = expanded_->sizeHint();
        expanded_->setGeometry(int(std::lround(centre - size.width() / 2.0)),
                               int(std::lround(notch.height() - expandedRise())), size.width(), size.height());
    }
    // The row is as tall as the notch, centred in its frame; each slot centred in the row.
    const double frameHeight = presenter_.state() == PanelState::compact ? target_.island.height() : notch.height();
    const double rowTop = (frameHeight - notch.height()) / 2;
    auto place = [&](QWidget* content, bool leading) {
        if (!content) return;
        const QSize size = content->sizeHint();
        const double slotHeight = IslandLayout::slotSize(size).height();
        const double top = rowTop + (notch.height() - slotHeight) / 2 + IslandLayout::slotTopBand;
        const double left = leading ? centre - notch.width() / 2 - size.width() : centre + notch.width() / 2;
        content->setGeometry(int(std::lround(left)), int(std::lround(top)), size.width(), size.height());
    };
    place(leading_, true);
    place(trailing_, false);
}

// Each frame of a move repaints only the island's old and new place, not the whole window-high view:
// the window clears, repaints and hands to the display only that much. Inside the island where it
// stood and still stands the fill is the same: there only a snapshot of the content, drawn then or
// now, changes pixels (the contents repaint what they change themselves).
void IslandView::repaintIsland() {
    // A pixel beyond the outline on every side, for its antialiased edge.
    const QRect now = islandPath().boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    const QRect inside = wholePixelsInside(insideRect());
    const bool snapshot = transition_->content() != nullptr;
    QRegion dirty(now.united(repaintedIsland_));
    if (!snapshot && !snapshotRepainted_) dirty -= QRegion(inside.intersected(insideRepainted_));
    update(dirty);
    repaintedIsland_ = now;
    insideRepainted_ = inside;
    snapshotRepainted_ = snapshot;
}

void IslandView::reportContentMoving() { presenter_.setContentMoving(transition_->content() != nullptr); }

QRectF IslandView::expandedPlace() const {
    const QSize size = expanded_ ? expanded_->sizeHint() : QSize();
    return {centreX() - size.width() / 2.0, presenter_.notchSize().height() - expandedRise(), double(size.width()),
            double(size.height())};
}

// The live content stays hidden while its picture comes in, so a person who presses a button the
// picture already shows would press nothing. The press lands the content instead and goes to the
// widget the person aimed at: the window hands it, and the moves and the release after it, on as
// if the pointer stood where the picture showed that widget. The window's own delivery then finds
// the widget, holds it while the button is down and tells widgets when the pointer comes and
// goes, exactly as for a press on the still island.
void IslandView::watchWindow() {
    QWindow* handle = window()->windowHandle();
    if (handle == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = handle;
    if (handle) handle->installEventFilter(this);
}

std::optional<QPointF> IslandView::landIncomingContent(const QPointF& inWindow) {
    // Only an island that is opening has content coming in: a press on the closed island opens it,
    // whatever picture of the content a quick open and close left behind.
    if (presenter_.state() != PanelState::expanded) return std::nullopt;
    if (!expanded_ || transition_->content() != expanded_.data() || !transition_->inserting()) return std::nullopt;
    const QPointF at = mapFrom(window(), inWindow);
    const QRectF place = expandedPlace();
    const QPointF aimed = transition_->aimedAt(place, at);
    if (!place.contains(aimed)) return std::nullopt;
    transition_->settle();
    return aimed - at;
}

bool IslandView::steerPointer(QEvent* event) {
    const QEvent::Type type = event->type();
    if (steering_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                      type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool firstPress = type == QEvent::MouseButtonPress && mouse->buttons() == mouse->button();
    // A press that begins afresh, or a move with no button down, ends any earlier steering: its
    // release went elsewhere.
    if (firstPress || (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)) pressShift_.reset();
    bool landed = false;
    if (firstPress) {
        const auto shift = landIncomingContent(mouse->position());
        // Where the picture had already grown to the content's own size, the press is right as it is.
        if (shift && std::hypot(shift->x(), shift->y()) >= 0.5) pressShift_ = shift;
        landed = shift.has_value();
    }
    if (!pressShift_) return false;
    QWindow* handle = watchedWindow_;
    const QPointF shift = *pressShift_;
    auto send = [&](QEvent::Type sentType, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // At a window its own place is its scene.
        QMouseEvent shifted(sentType, mouse->position() + shift, mouse->position() + shift,
                            mouse->globalPosition() + shift, button, buttons, mouse->modifiers(),
                            mouse->pointingDevice());
        steering_ = true;
        QCoreApplication::sendEvent(handle, &shifted);
        steering_ = false;
    };
    // The pointer comes onto the widget first, as it would have had the content stood still.
    if (landed) send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    if (handle) send(type, mouse->button(), mouse->buttons());
    if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) pressShift_.reset();
    return true;
}

double IslandView::expandedRise() const {
    return PanelEnvironment::risesBesideHousing(expanded_) ? presenter_.notchSize().height() : 0;
}

QRectF IslandView::hoverRegion() const {
    const double w = value(shapeWidth), h = value(shapeHeight);
    return {centreX() + value(shift) - w / 2, 0, w, h};
}

QRectF IslandView::opaqueRect() const { return presenter_.backgroundStyle().isOpaque() ? insideRect() : QRectF(); }

QRectF IslandView::outlineRect() const {
    return hoverRegion().adjusted(IslandLayout::maskInset, 0, -IslandLayout::maskInset, 0);
}

QRectF IslandView::insideRect() const {
    const QRectF rect = outlineRect();
    const double top = value(topRadius), bottom = value(bottomRadius);
    const QRectF inside(QPointF(rect.left() + top, rect.top()), QPointF(rect.right() - top, rect.bottom() - bottom));
    return inside.isValid() ? inside.adjusted(1, 1, -1, -1) : QRectF();
}

QPainterPath IslandView::islandPath() const {
    return IslandShape{value(topRadius), value(bottomRadius)}.path(outlineRect());
}

void IslandView::settle() {
    for (int v = 0; v < count; ++v) values_[v]->jumpTo(values_[v]->target());
    transition_->settle();
    placeContents();
    repaintIsland();
    emit islandChanged();
}

void IslandView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double beyond = IslandLayout::fillBeyond;
    const QRectF fill = hoverRegion().adjusted(-beyond, -beyond, beyond, beyond);
    const bool transition = transition_->content() == expanded_ && expanded_;
    // A repaint wholly inside the outline's straight middle (a glyph that changed) needs none of
    // its curves: the outline covers each of those pixels whole, so the fill alone gives the same.
    if (!transition && wholePixelsInside(insideRect()).contains(event->region().boundingRect())) {
        painter.fillRect(fill, presenter_.backgroundStyle());
        return;
    }
    painter.setClipPath(islandPath());
    painter.fillRect(fill, presenter_.backgroundStyle());
    if (transition) transition_->paint(painter, expandedPlace());
}

bool IslandView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) return steerPointer(event);
    if (event->type() == QEvent::LayoutRequest) relayout(Cause::widths);
    // A content under the pointer gets its moves even without tracking them; they count here too.
    if (event->type() == QEvent::MouseMove)
        hoverAt(static_cast<QWidget*>(watched)->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
    return IslandFace::eventFilter(watched, event);
}

// The island hangs from the centre line: a new width moves it.
void IslandView::resizeEvent(QResizeEvent*) {
    placeContents();
    update();
    emit islandChanged();
}

void IslandView::hoverAt(const QPointF& point) { presenter_.updateHoverState(hoverRegion().contains(point)); }

void IslandView::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

// The window the view lands in is known once it shows; a new one comes when the view moves.
void IslandView::showEvent(QShowEvent*) { watchWindow(); }

void IslandView::leaveEvent(QEvent*) { presenter_.updateHoverState(false); }

}  // namespace corvane

#include "moc_IslandView.cpp"
