/*
 * Shows either the drop box or the expanded island, depending on whether the state holds a drop
 * pocket, and cross-fades at each change. The state's signals drive phaseChanged, which builds and
 * retires views, and place, which sets their geometry. A retired view leaves its pointer at once
 * and lives on until fade deletes it.
 */
#include "CorvaneApp/DropBox/NotchExpandedContent.hpp"

#include <QGraphicsOpacityEffect>

#include "CorvaneApp/Zeruv/DededIZEzida.hpp"

namespace corvane {

namespace {
constexpr double kFadeSeconds = 0.35;
}

NotchExpandedContent::NotchExpandedContent(DededIZEzida& state, MakeView makeExpanded, QWidget* parent)
    : QWidget(parent), state_(state), makeExpanded_(std::move(makeExpanded)) {
    connect(&state_, &DededIZEzida::dropPocketChanged, this, &NotchExpandedContent::phaseChanged);
    connect(&state_, &DededIZEzida::pocketOfferChanged, this, &NotchExpandedContent::place);
    // Builds the first view from the state as it stands, without waiting for a signal.
    phaseChanged();
}

void NotchExpandedContent::phaseChanged() {
    const bool wantsPocket = state_.dropPocket().has_value();
    if (wantsPocket && !showsPocket()) {
        pocket_ = new DropPocketView(state_, this);
        if (pocketSetup_) pocketSetup_(*pocket_);
        place();
        pocket_->show();
        fade(pocket_, true, false);
        if (expanded_) {
            fade(expanded_, false, true);
            // Released while it still fades, so a resize in that time no longer moves the old
            // island.
            expanded_ = nullptr;
        }
    } else if (!wantsPocket && (showsPocket() || !expanded_)) {
        if (pocket_) {
            // Comes before the fade, during which the old box still exists and draws.
            pocket_->leave();
            fade(pocket_, false, true);
            pocket_ = nullptr;
        }
        expanded_ = makeExpanded_ ? makeExpanded_(this) : nullptr;
        if (expanded_) {
            place();
            expanded_->show();
            fade(expanded_, true, false);
        }
    }
}

// The box sits at the top, centred; its surface reaches above the content's top and is cut there.
void NotchExpandedContent::place() {
    if (expanded_) expanded_->setGeometry(rect());
    if (pocket_) {
        const QSize hint = pocket_->sizeHint();
        const int reach = static_cast<int>(DropPocketView::surfaceReach);
        // The half difference may be negative: a hint 680 wide in a content 600 wide starts at x =
        // -40, so both sides are cut evenly.
        pocket_->setGeometry((width() - hint.width()) / 2, -reach, hint.width(), hint.height());
    }
}

void NotchExpandedContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void NotchExpandedContent::fade(QWidget* view, bool in, bool deleteAfter) {
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(in ? 0 : 1);
    view->setGraphicsEffect(effect);
    if (deleteAfter) leaving_.append(view);
    auto* animation = new MotionAnimation(in ? 0 : 1, view);
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect, animation] { effect->setOpacity(animation->value()); });
    // Bound to the view, so the handler is gone if the view is destroyed before the animation
    // ends.
    connect(animation, &QAbstractAnimation::finished, view, [this, view, in, deleteAfter] {
        if (in) view->setGraphicsEffect(nullptr);
        if (deleteAfter) {
            leaving_.removeAll(view);
            view->deleteLater();
        }
    });
    animation->animateTo(in ? 1 : 0, MotionCurve{CubicInOut{kFadeSeconds}});
}

}  // namespace corvane
