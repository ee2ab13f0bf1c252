/*
 * Swaps two child views according to whether the island's state holds a drop-box phase, and keeps
 * the standing one placed and measured. Signals from the state lead to phaseChanged, which builds
 * and retires views, or to place, which lays them out. A retired view leaves its pointer at once,
 * so place and sizeHint deal with the new one while the old fades and is deleted. Size changes go
 * outward through updateGeometry, so the host asks for sizeHint again.
 */
#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandDropState.hpp"

namespace corvane {

namespace {
constexpr double kFadeSeconds = 0.35;
}

IslandExpandedContent::IslandExpandedContent(IslandDropState& state, MakeView makeExpanded, QWidget* parent)
    : QWidget(parent), state_(state), makeExpanded_(std::move(makeExpanded)) {
    connect(&state_, &IslandDropState::dropBoxChanged, this, &IslandExpandedContent::phaseChanged);
    connect(&state_, &IslandDropState::pocketOfferChanged, this, &IslandExpandedContent::place);
    // The widget is not visible yet here, so the first view is built without a fade.
    phaseChanged();
}

void IslandExpandedContent::phaseChanged() {
    // Only presence counts: going from one phase to another keeps the same box, since neither
    // branch below then applies.
    const bool wantsPocket = state_.dropBox().has_value();
    // Only what shows cross-fades. While the island does not show this content (compact, hidden)
    // the new view stands at once, so the panel's opening picture of the content is already it.
    const bool shown = isVisible();
    const auto retire = [this, shown](QWidget* view) {
        if (shown) {
            fade(view, false, true);
            return;
        }
        view->hide();
        view->deleteLater();
    };
    if (wantsPocket && !showsPocket()) {
        pocket_ = new DropBoxView(state_, this);
        if (pocketSetup_) pocketSetup_(*pocket_);
        place();
        pocket_->show();
        if (shown) fade(pocket_, true, false);
        if (expanded_) {
            retire(expanded_);
            expanded_ = nullptr;
        }
    } else if (!wantsPocket && (showsPocket() || !expanded_)) {
        if (pocket_) {
            // Must come before the fade: the old box can stay visible for another 0.35 s and would
            // otherwise go on reporting its frame for the hit test.
            pocket_->leave();
            retire(pocket_);
            pocket_ = nullptr;
        }
        expanded_ = makeExpanded_ ? makeExpanded_(this) : nullptr;
        if (expanded_) {
            place();
            expanded_->show();
            if (shown) fade(expanded_, true, false);
        }
    }
    updateGeometry();
}

void IslandExpandedContent::rebuildExpanded() {
    if (showsPocket() || !expanded_) return;
    expanded_->hide();
    expanded_->deleteLater();
    // With no expanded island left, phaseChanged takes its building branch; the old view is
    // already hidden, so the two do not cross-fade.
    expanded_ = nullptr;
    phaseChanged();
}

void IslandExpandedContent::setTopBand(double height) {
    if (topBand_ == height) return;
    topBand_ = height;
    place();
    updateGeometry();
}

QSize IslandExpandedContent::sizeHint() const {
    const int band = static_cast<int>(std::lround(topBand_));
    if (showsPocket()) {
        const int reach = static_cast<int>(DropBoxView::surfaceReach);
        const QSize hint = pocket_->sizeHint();
        // The box's hint counts the surface margin on both sides, which the content does not make
        // room for: 680 by 300 with a band of 32 becomes 540 by 192.
        return {hint.width() - 2 * reach, band + hint.height() - 2 * reach};
    }
    if (expanded_) return expanded_->sizeHint();
    return {0, band};
}

// The expanded island fills the content from its top; the box sits centred under the band, its
// surface reaching beyond the content's edges and cut there.
void IslandExpandedContent::place() {
    if (expanded_) {
        const QSize size = expanded_->sizeHint();
        expanded_->setGeometry(QRect(QPoint(0, 0), size.isValid() ? size : this->size()));
    }
    if (pocket_) {
        const QSize hint = pocket_->sizeHint();
        const int reach = static_cast<int>(DropBoxView::surfaceReach);
        const int band = static_cast<int>(std::lround(topBand_));
        // The box begins one reach inside its widget, so starting a reach above the band's lower
        // edge puts the box's top on that edge. At width 600, a hint 680 wide and a band of 32
        // give x = -40 and y = -38.
        pocket_->setGeometry((width() - hint.width()) / 2, band - reach, hint.width(), hint.height());
    }
}

bool IslandExpandedContent::event(QEvent* event) {
    // A view inside changed its size: place it again and tell the host.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

void IslandExpandedContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// The view owns both the effect and the animation, so deleting the view ends the fade and drops
// its handlers.
void IslandExpandedContent::fade(QWidget* view, bool in, bool deleteAfter) {
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(in ? 0 : 1);
    view->setGraphicsEffect(effect);
    if (deleteAfter) leaving_.append(view);
    auto* animation = new MotionAnimation(in ? 0 : 1, view);
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect, animation] { effect->setOpacity(animation->value()); });
    connect(animation, &QAbstractAnimation::finished, view, [this, view, in, deleteAfter] {
        // An opacity effect makes Qt draw the view through an offscreen picture, so it is taken
        // off once the view is fully in.
        if (in) view->setGraphicsEffect(nullptr);
        if (deleteAfter) {
            leaving_.removeAll(view);
            view->deleteLater();
        }
    });
    animation->animateTo(in ? 1 : 0, MotionCurve{CubicInOut{kFadeSeconds}});
}

}  // namespace corvane

#include "moc_IslandExpandedContent.cpp"
