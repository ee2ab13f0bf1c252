/*
 * Turns a confirmation into one number, the kick, that jumps to 1 and runs back to 0, and derives
 * the size or opacity to paint from it.
 */
#include "IslandKit/Motion/ConfirmSettle.hpp"

#include <QWidget>

namespace corvane {

namespace {

// One frame passes at 92 % before the bounce starts, so the press is seen.
constexpr double kPressHold = 0.016;

}  // namespace

ConfirmSettle::ConfirmSettle(QWidget* view, std::function<bool()> reduceMotion)
    : QObject(view), view_(view), reduceMotion_(std::move(reduceMotion)), kick_(0, this) {
    connect(&kick_, &QVariantAnimation::valueChanged, this, [this] {
        if (view_) view_->update();
    });
}

void ConfirmSettle::setSettled(bool settled) {
    const std::optional<bool> previous = settled_;
    settled_ = settled;
    // The state is stored before this test, so a first call or a change to false is remembered
    // without playing.
    if (!previous || *previous == settled || !settled) return;
    kick_.jumpTo(1);
    MotionCurve back =
        reduceMotion_() ? MotionCurve{Timed{TimingCurve::easeInOut(), 0.3}} : MotionCurve{Spring{0.35, 0.55}};
    back.delay = kPressHold;
    kick_.animateTo(0, back);
}

// At kick 1 this is 0.92; the spring carries the kick below 0, which gives the moment above full
// size.
double ConfirmSettle::scale() const { return reduceMotion_() ? 1.0 : 1.0 - 0.08 * kick(); }

double ConfirmSettle::opacity() const { return reduceMotion_() ? 1.0 - 0.45 * kick() : 1.0; }

}  // namespace corvane

#include "moc_ConfirmSettle.cpp"
