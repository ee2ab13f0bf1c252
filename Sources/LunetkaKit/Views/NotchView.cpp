/*
 * Works out the island's size, corner radii and sideways shift from the presenter's state, moves
 * the drawn shape there and places the presenter's contents around the notch. State, hover, size
 * and slot signals, and layout requests from the contents, lead to relayout(), which measures the
 * compact slots, takes a target from NotchLayout::of() and hands it to the animations. Their steps
 * place the contents again, repaint and emit islandChanged(). Painting and hover testing read the
 * moving values. Mouse moves go back to the presenter as a hover state, whose change signal brings
 * another relayout.
 */
#include "LunetkaKit/Views/NotchView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace corvane {

// Pure arithmetic on the input. For a compact, unhovered island with a 200 by 32 notch and shown
// slots of 40 and 60, the margin is 6, the row 40 + 200 + 60 = 300, the island 312 by 32 and the
// shift (60 - 40) / 2 = 10.
NotchLayout NotchLayout::of(const Input& in) {
    const double notchWidth = in.notchSize.width();
    const double notchHeight = in.notchSize.height();
    const auto* notch = std::get_if<LunetkaStyle::Notch>(&in.configuredStyle.value);
    NotchLayout layout;
    if (in.state == LunetkaState::expanded) {
        // Any style but a notch is the `auto` one, whose radii on a notch are 15 and 20.
        layout.innerMargin = notch ? notch->topCornerRadius : 15;
        layout.shape = {layout.innerMargin, notch ? notch->bottomCornerRadius : 20};
    } else {
        layout.innerMargin = 6;
        layout.shape = {6, 14};
    }
    layout.minWidth = notchWidth + 2 * layout.innerMargin;
    // Unequal slots make the row lopsided; moving the shape's centre by half their difference
    // keeps the gap between them on the notch.
    layout.compactXOffset = (in.trailingWidth - in.leadingWidth) / 2;
    layout.xOffset = in.state == LunetkaState::compact ? layout.compactXOffset : 0;

    const bool compact = in.state == LunetkaState::compact;
    const double rowWidth =
        (in.leadingShown ? in.leadingWidth : 0) + notchWidth + (in.trailingShown ? in.trailingWidth : 0);
    const double rowFrameWidth = compact ? rowWidth : notchWidth;
    // Hovering lets the compact island grow to the menu bar's height. A bar lower than the notch
    // changes nothing, because the island is never less than notchHeight tall.
    const double rowFrameHeight = compact && in.hovering ? in.menubarHeight : notchHeight;
    double blockWidth = 0, blockHeight = 0;
    if (in.state == LunetkaState::expanded) {
        blockWidth = std::max(in.expandedSize.width() + 2 * safeAreaInset, notchWidth);
        blockHeight = notchHeight + in.expandedSize.height() + safeAreaInset;
    }
    const double stackWidth = std::max(rowFrameWidth, blockWidth) + 2 * layout.innerMargin;
    const double stackHeight = std::max(rowFrameHeight, blockHeight);
    layout.island = {std::max(stackWidth, layout.minWidth), std::max(stackHeight, notchHeight)};
    layout.shapeSize = in.state == LunetkaState::hidden ? QSizeF(layout.minWidth, notchHeight) : layout.island;
    return layout;
}

NotchView::NotchView(Lunetka& presenter, QWidget* parent)
    : IslandFace(parent),
      presenter_(presenter),
      expanded_(presenter.expandedContent()),
      leading_(presenter.compactLeadingContent()),
      trailing_(presenter.compactTrailingContent()),
      shownState_(presenter.state()),
      transition_(new SnapshotTransition(this)) {
    // Without tracking, moves arrive only while a button is held, and hover could not be followed.
    setMouseTracking(true);
    for (auto& value : values_) {
        value = new MotionAnimation(0, this);
        connect(value, &QVariantAnimation::valueChanged, this, [this] {
            placeContents();
            update();
            emit islandChanged();
        });
    }
    for (QWidget* content : {expanded_.data(), leading_.data(), trailing_.data()}) {
        if (!content) continue;
        content->setParent(this);
        content->hide();
        content->installEventFilter(this);
    }
    if (trailing_) LunetkaEnvironment::setNotchSection(trailing_, LunetkaSection::compactTrailing);
    if (leading_) LunetkaEnvironment::setNotchSection(leading_, LunetkaSection::compactLeading);

    connect(&presenter_, &Lunetka::stateChanged, this, [this] { relayout(Cause::state); });
    connect(&presenter_, &Lunetka::isHoveringChanged, this, [this] { relayout(Cause::hover); });
    connect(&presenter_, &Lunetka::notchSizeChanged, this, [this] { relayout(Cause::none); });
    connect(&presenter_, &Lunetka::menubarHeightChanged, this, [this] { relayout(Cause::none); });
    connect(&presenter_, &Lunetka::backgroundStyleChanged, this, qOverload<>(&QWidget::update));
    // A side switched off leaves at once and forgets its width without telling anyone.
    connect(&presenter_, &Lunetka::disableCompactLeadingChanged, this, [this](bool off) {
        // The width has to be cleared here: measureSlots() leaves a switched-off slot's old width
        // in place, and the shift would still count it.
        if (off) leadingWidth_ = 0, leadingMeasured_ = false;
        relayout(Cause::widths);
    });
    connect(&presenter_, &Lunetka::disableCompactTrailingChanged, this, [this](bool off) {
        if (off) trailingWidth_ = 0, trailingMeasured_ = false;
        relayout(Cause::widths);
    });
    connect(transition_, &SnapshotTransition::changed, this, [this] { placeContents(); });
    // The values jump to their targets here, unless measuring changes a slot width, which turns
    // this into an animated pass.
    relayout(Cause::none);
}

// The contents belong to the presenter: they leave with this view, not die with it.
NotchView::~NotchView() {
    for (QWidget* content : {expanded_.data(), leading_.data(), trailing_.data()}) {
        if (!content) continue;
        content->removeEventFilter(this);
        content->hide();
        content->setParent(nullptr);
    }
}

// A state change uses the presenter's last animation, or its opening animation when there is none;
// hover and width changes have springs of their own.
MotionCurve NotchView::curveFor(Cause cause) const {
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

// Reports both widths together when either is newly measured or changed. Outside compact the old
// widths stay but lose their measured mark, so a return to compact reports them again even if they
// are equal.
void NotchView::measureSlots() {
    const bool compact = presenter_.state() == LunetkaState::compact;
    bool changed = false;
    auto observe = [&](QWidget* content, bool off, double& width, bool& measured) {
        if (!compact || off || !content) {
            // A slot that goes away is observed afresh when it comes back.
            measured = false;
            return;
        }
        const double now = NotchLayout::slotSize(content->sizeHint()).width();
        if (measured && now == width) return;
        width = now;
        measured = true;
        changed = true;
    };
    observe(leading_, presenter_.disableCompactLeading(), leadingWidth_, leadingMeasured_);
    observe(trailing_, presenter_.disableCompactTrailing(), trailingWidth_, trailingMeasured_);
    if (changed && presenter_.onCompactGeometry) presenter_.onCompactGeometry(leadingWidth_, trailingWidth_);
}

void NotchView::relayout(Cause cause) {
    const double oldLeading = leadingWidth_, oldTrailing = trailingWidth_;
    measureSlots();
    // A pass meant to jump animates after all when measuring finds new widths. State and hover
    // changes keep their own curve.
    if (cause == Cause::none && (oldLeading != leadingWidth_ || oldTrailing != trailingWidth_)) cause = Cause::widths;

    const LunetkaState state = presenter_.state();
    NotchLayout::Input in;
    in.state = state;
    in.configuredStyle = presenter_.style();
    in.notchSize = presenter_.notchSize();
    in.menubarHeight = presenter_.menubarHeight();
    in.hovering = presenter_.isHovering();
    in.leadingShown = state == LunetkaState::compact && !presenter_.disableCompactLeading() && leading_;
    in.trailingShown = state == LunetkaState::compact && !presenter_.disableCompactTrailing() && trailing_;
    in.leadingWidth = leadingWidth_;
    in.trailingWidth = trailingWidth_;
    in.expandedSize = expanded_ ? QSizeF(expanded_->sizeHint()) : QSizeF();
    // Content that rises overlaps the notch's band, which must not count twice: a hint of 180 with
    // a rise of 32 gives 148, and of() adds the 32 back. Content lower than the rise counts as 0.
    if (expanded_) in.expandedSize.setHeight(std::max(0.0, in.expandedSize.height() - expandedRise()));
    target_ = NotchLayout::of(in);

    const std::array<double, count> targets{target_.shapeSize.width(), target_.shapeSize.height(), target_.xOffset,
                                            target_.shape.topCornerRadius, target_.shape.bottomCornerRadius};
    // A new window opens with the island still in the housing: the first state change animates too.
    const bool animate = cause != Cause::none;
    const MotionCurve curve = curveFor(cause);
    for (int v = 0; v < count; ++v) {
        // An animation already heading for the same target runs on undisturbed. A pass without
        // animation also wants the value to have arrived, and otherwise cuts the motion short with
        // a jump.
        if (values_[v]->target() == targets[v] && (animate || values_[v]->value() == targets[v])) continue;
        if (animate)
            values_[v]->animateTo(targets[v], curve);
        else
            values_[v]->jumpTo(targets[v]);
    }

    // The expanded content comes and goes with a transition; the compact slots at once.
    if (expanded_ && (state == LunetkaState::expanded) != (shownState_ == LunetkaState::expanded)) {
        const bool inserting = state == LunetkaState::expanded;
        if (animate)
            transition_->run(expanded_, inserting,
                             presenter_.contentTransition().value_or(ContentTransition::fadeScaleBlur()), curve);
        else
            expanded_->setVisible(inserting);
    }
    // Updated only after the comparison above, which needs the state of the previous pass.
    shownState_ = state;
    if (leading_) leading_->setVisible(in.leadingShown);
    if (trailing_) trailing_->setVisible(in.trailingShown);
    placeContents();
    update();
    emit islandChanged();
}

void NotchView::placeContents() {
    const QSizeF notch = presenter_.notchSize();
    const double centre = centreX();
    if (expanded_) {
        const QSize size = expanded_->sizeHint();
        expanded_->setGeometry(int(std::lround(centre - size.width() / 2.0)),
                               int(std::lround(notch.height() - expandedRise())), size.width(), size.height());
    }
    // The row is as tall as the notch, centred in its frame; each slot centred in the row.
    const double frameHeight = presenter_.state() == LunetkaState::compact ? target_.island.height() : notch.height();
    // Uses the target height, not the moving one: with a notch of 32 and a hovered island of 40,
    // the row starts at 4.
    const double rowTop = (frameHeight - notch.height()) / 2;
    auto place = [&](QWidget* content, bool leading) {
        if (!content) return;
        const QSize size = content->sizeHint();
        const double slotHeight = NotchLayout::slotSize(size).height();
        const double top = rowTop + (notch.height() - slotHeight) / 2 + NotchLayout::slotTopBand;
        // The contents touch the notch's sides: with the centre at 500, a notch of 200 and a
        // leading content of 40, leading starts at 360 and trailing at 600.
        const double left = leading ? centre - notch.width() / 2 - size.width() : centre + notch.width() / 2;
        content->setGeometry(int(std::lround(left)), int(std::lround(top)), size.width(), size.height());
    };
    place(leading_, true);
    place(trailing_, false);
}

// The rise is the notch's whole height or nothing. Callers check expanded_ before they ask.
double NotchView::expandedRise() const {
    return LunetkaEnvironment::risesBesideHousing(expanded_) ? presenter_.notchSize().height() : 0;
}

// Built from the animated values, so hover follows the shape as it moves. A settled width of 312
// and shift of 10 around a centre of 500 span 354 to 666.
QRectF NotchView::hoverRegion() const {
    const double w = value(shapeWidth), h = value(shapeHeight);
    return {centreX() + value(shift) - w / 2, 0, w, h};
}

QPainterPath NotchView::islandPath() const {
    const QRectF rect = hoverRegion().adjusted(NotchLayout::maskInset, 0, -NotchLayout::maskInset, 0);
    return NotchShape{value(topRadius), value(bottomRadius)}.path(rect);
}

void NotchView::settle() {
    for (int v = 0; v < count; ++v) values_[v]->jumpTo(values_[v]->target());
    transition_->settle();
    placeContents();
    update();
    emit islandChanged();
}

void NotchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath island = islandPath();
    painter.setClipPath(island);
    const double beyond = NotchLayout::fillBeyond;
    // The fill reaches past the region on all sides, so the clip path alone forms the visible
    // edge.
    painter.fillRect(hoverRegion().adjusted(-beyond, -beyond, beyond, beyond), presenter_.backgroundStyle());
    // Without a transition content and an expanded content both pointers are null and compare
    // equal, hence the second test.
    if (transition_->content() == expanded_ && expanded_) {
        const QSize size = expanded_->sizeHint();
        transition_->paint(painter,
                           QRectF(centreX() - size.width() / 2.0, presenter_.notchSize().height() - expandedRise(),
                                  size.width(), size.height()));
    }
}

bool NotchView::eventFilter(QObject* watched, QEvent* event) {
    // A layout request means a content's size hint may have changed. This covers the expanded
    // content as well as the slots, and the new size is animated.
    if (event->type() == QEvent::LayoutRequest) relayout(Cause::widths);
    // A content under the pointer gets its moves even without tracking them; they count here too.
    if (event->type() == QEvent::MouseMove)
        hoverAt(static_cast<QWidget*>(watched)->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
    return IslandFace::eventFilter(watched, event);
}

// The island hangs from the centre line: a new width moves it.
void NotchView::resizeEvent(QResizeEvent*) {
    // No relayout is needed, since the targets do not depend on this view's own width.
    placeContents();
    update();
    emit islandChanged();
}

void NotchView::hoverAt(const QPointF& point) { presenter_.updateHoverState(hoverRegion().contains(point)); }

void NotchView::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

// Once the pointer is outside, no further move arrives to end the hover, so it is ended here.
void NotchView::leaveEvent(QEvent*) { presenter_.updateHoverState(false); }

}  // namespace corvane
