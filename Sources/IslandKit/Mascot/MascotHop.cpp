/*
 * Plays a hop by running a clock from 0 to the hop's duration and sampling two fixed curves, lift
 * and squash, at its value. A start of celebrating or the view's appearance leads to hop(), which
 * restarts the clock; each step of the clock repaints the view, which asks for pose() in turn. At
 * rest the clock stands at the duration, where both curves are 0.
 */
#include "IslandKit/Mascot/MascotHop.hpp"

#include <QWidget>
#include <array>
#include <span>

namespace corvane {

namespace {

struct Stop {
    double time;
    double value;
};

// A smooth curve through the stops: each inner stop leaves with the slope between its neighbours,
// the first and the last are reached at rest. Before the first and after the last stop it holds.
double cubicTrack(std::span<const Stop> stops, double t) {
    // These two returns leave t strictly between the first and last stop, so the search below
    // needs no bounds check.
    if (t <= stops.front().time) return stops.front().value;
    if (t >= stops.back().time) return stops.back().value;
    std::size_t i = 1;
    while (stops[i].time < t) ++i;
    // Slopes are per second. At 0.08 s the lift track has (lift − 0) / (0.25 − 0) = 4·lift, which
    // makes the curve dip about 5 % of the lift below 0 just before take-off.
    auto slope = [&](std::size_t k) {
        if (k == 0 || k + 1 == stops.size()) return 0.0;
        return (stops[k + 1].value - stops[k - 1].value) / (stops[k + 1].time - stops[k - 1].time);
    };
    const Stop& a = stops[i - 1];
    const Stop& b = stops[i];
    const double h = b.time - a.time;
    const double s = (t - a.time) / h;
    const double s2 = s * s, s3 = s2 * s;
    // Cubic Hermite form; h converts the slopes from per second to per unit of s.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * h * slope(i - 1) + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * h * slope(i);
}

}  // namespace

MascotHop::Pose MascotHop::poseAt(double seconds, double lift) {
    // Steps of 0.08, 0.17, 0.15, 0.13 and 0.12 s (lift) or 0.18 s (squash), from the resting pose.
    const std::array<Stop, 6> liftTrack{{{0, 0}, {0.08, 0}, {0.25, lift}, {0.40, 0}, {0.53, 0.45 * lift}, {0.65, 0}}};
    const std::array<Stop, 6> squashTrack{
        {{0, 0}, {0.08, 0.12}, {0.25, -0.07}, {0.40, 0.09}, {0.53, -0.03}, {0.71, 0}}};
    return {cubicTrack(liftTrack, seconds), cubicTrack(squashTrack, seconds)};
}

QTransform MascotHop::transform(const Pose& pose, const QRectF& rect) {
    const double x = rect.center().x(), y = rect.bottom();
    // Y grows downwards, so subtracting the lift raises the content. A squash of 0.12 makes it 12
    // % wider and 12 % shorter with its foot in place.
    return QTransform::fromTranslate(-x, -y) * QTransform::fromScale(1 + pose.squash, 1 - pose.squash) *
           QTransform::fromTranslate(x, y - pose.lift);
}

MascotHop::MascotHop(QWidget* view, double lift, bool onAppear, bool celebrating, std::function<bool()> reduceMotion)
    : QObject(view),
      view_(view),
      lift_(lift),
      onAppear_(onAppear),
      celebrating_(celebrating),
      reduceMotion_(std::move(reduceMotion)) {
    connect(&clock_, &QVariantAnimation::valueChanged, this, [this] {
        if (view_) view_->update();
    });
}

void MascotHop::setCelebrating(bool celebrating) {
    // Must be worked out before the old value is overwritten; repeating true starts nothing.
    const bool started = celebrating && !celebrating_;
    celebrating_ = celebrating;
    if (started) hop();
}

void MascotHop::appeared() {
    if (onAppear_ && celebrating_) hop();
}

void MascotHop::hop() {
    // Asked anew at each hop; an empty function counts as motion allowed.
    if (reduceMotion_ && reduceMotion_()) return;
    ++hops_;
    // A hop during a hop starts over from the ground. The linear curve then makes the clock's
    // value equal the elapsed seconds, as poseAt() expects.
    clock_.jumpTo(0);
    clock_.animateTo(duration, {Timed{TimingCurve::linear(), duration}});
}

MascotHop::Pose MascotHop::pose() const { return poseAt(clock_.value(), lift_); }

}  // namespace corvane

#include "moc_MascotHop.cpp"
