/*
 * Computes where a motion is after a given time, for springs, Bézier and cubic eases and
 * keyframes. Springs are simulated in small steps rather than solved, and both their position and
 * their length come from stepSpring(). MotionCurve adds delay, repeats and reversal on top:
 * progress() maps the total time to a time within one run and passes that to the shape. Nothing is
 * kept between calls, so a spring is simulated afresh from its start each time.
 */
#include "IslandKit/Motion/MotionCurve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr double kSettleVelocity = 0.016;
constexpr double kSettleDistance = 0.002;
constexpr double kSettleLimit = 3.0;
constexpr double kFrame = 2 * kSpringStep;

double bezierCoordinate(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

// The target is always 1 and the position a fraction of the way there. Velocity is updated first
// and the position uses the new value; with the two lines swapped the steps would add energy, and
// a lightly damped spring could swing ever wider.
SpringState stepSpring(const Spring& spring, SpringState state, double seconds) {
    const double omega = 2 * std::numbers::pi / spring.response;
    const double damping = 4 * std::numbers::pi * spring.dampingFraction / spring.response;
    state.velocity += seconds * (-omega * omega * (state.position - 1) - damping * state.velocity);
    state.position += seconds * state.velocity;
    return state;
}

SpringState springState(const Spring& spring, double seconds, double initialVelocity) {
    SpringState state{0, initialVelocity};
    if (!(seconds > 0)) return state;
    double left = seconds;
    // Whole steps, then one shorter last step: a time of 2.5 steps takes two whole ones and a
    // half.
    while (left > 0) {
        const double step = std::min(kSpringStep, left);
        state = stepSpring(spring, state, step);
        left -= step;
        // Rounding must not leave a sliver of a step behind.
        if (left < 1e-12) break;
    }
    return state;
}

double springSettlingDuration(const Spring& spring, double initialVelocity) {
    SpringState state{0, initialVelocity};
    double elapsed = 0;
    // Frames are counted, not summed, so that 73 frames are exactly 73/120 s.
    for (int frames = 1;; ++frames) {
        state = stepSpring(spring, stepSpring(spring, state, kSpringStep), kSpringStep);
        elapsed = frames * kFrame;
        // Both tests are needed: a bouncing spring passes its target at speed and stands almost
        // still at the peak of each swing.
        const bool resting =
            std::abs(state.velocity) < kSettleVelocity && std::abs(state.position - 1) < kSettleDistance;
        // The limit ends the loop for a spring that never comes to rest, such as one without
        // damping.
        if (resting || elapsed >= kSettleLimit) break;
    }
    return std::max(elapsed, kFrame);
}

double easeInOutCubic(double x) {
    if (!(x > 0)) return 0;
    x = std::min(x, 1.0);
    if (x < 0.5) return 4 * x * x * x;
    // The second half mirrors the first: 0.25 gives 0.0625 and 0.75 gives 0.9375.
    const double rest = 2 - 2 * x;
    return 1 - rest * rest * rest / 2;
}

double TimingCurve::value(double time) const {
    if (!(time > 0)) return 0;
    if (time >= 1) return 1;
    // Find the curve parameter whose x is the time: Newton first, halving where it stalls.
    double t = time;
    for (int i = 0; i < 16; ++i) {
        const double error = bezierCoordinate(t, x1, x2) - time;
        if (std::abs(error) < 1e-12) return bezierCoordinate(t, y1, y2);
        const double slope = bezierSlope(t, x1, x2);
        // Where x is nearly flat the next Newton step would shoot far off, so bisection takes
        // over.
        if (std::abs(slope) < 1e-6) break;
        t -= error / slope;
    }
    // Halving relies on x rising with t, which holds while x1 and x2 lie within 0 … 1.
    double low = 0, high = 1;
    t = time;
    for (int i = 0; i < 60; ++i) {
        const double x = bezierCoordinate(t, x1, x2);
        if (std::abs(x - time) < 1e-12) break;
        (x < time ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezierCoordinate(t, y1, y2);
}

double Keyframes::value(double seconds) const {
    if (stops.empty()) return 0;
    if (seconds <= stops.front().time) return stops.front().value;
    for (size_t i = 1; i < stops.size(); ++i) {
        const Keyframe& from = stops[i - 1];
        const Keyframe& to = stops[i];
        // Stops must be in time order. The strict comparison moves past a stop whose time is
        // reached, so two later stops at the same time make a jump. The curve used is that of the
        // stop being approached.
        if (seconds < to.time) {
            const double span = to.time - from.time;
            const double fraction = span > 0 ? (seconds - from.time) / span : 1;
            return from.value + (to.value - from.value) * to.curve.value(fraction);
        }
    }
    return stops.back().value;
}

double Keyframes::duration() const { return stops.empty() ? 0 : stops.back().time; }

double MotionCurve::runDuration(double initialVelocity) const {
    struct Visitor {
        double initialVelocity;
        double operator()(const Spring& spring) const { return springSettlingDuration(spring, initialVelocity); }
        double operator()(const Timed& timed) const { return timed.duration; }
        double operator()(const CubicInOut& cubic) const { return cubic.duration; }
        double operator()(const Keyframes& keyframes) const { return keyframes.duration(); }
    };
    return std::visit(Visitor{initialVelocity}, shape);
}

std::optional<double> MotionCurve::totalDuration(double initialVelocity) const {
    if (!repeat.count) return std::nullopt;
    // The delay counts once, not per run, and a count below 1 still plays once.
    return delay + runDuration(initialVelocity) * std::max(1, *repeat.count);
}

double MotionCurve::progress(double seconds, double initialVelocity) const {
    auto run = [&](double local) {
        struct Visitor {
            double local, initialVelocity;
            double operator()(const Spring& spring) const {
                return springState(spring, local, initialVelocity).position;
            }
            double operator()(const Timed& timed) const {
                return timed.duration > 0 ? timed.curve.value(local / timed.duration) : 1;
            }
            double operator()(const CubicInOut& cubic) const {
                return cubic.duration > 0 ? easeInOutCubic(local / cubic.duration) : 1;
            }
            double operator()(const Keyframes& keyframes) const { return keyframes.value(local); }
        };
        return std::visit(Visitor{local, initialVelocity}, shape);
    };
    const double elapsed = seconds - delay;
    if (!(elapsed > 0)) return run(0);
    const double length = runDuration(initialVelocity);
    // 0 stands for repeating without end.
    const int runs = repeat.count ? std::max(1, *repeat.count) : 0;
    // A run of no length is over as soon as it starts.
    if (!(length > 0)) return std::holds_alternative<Keyframes>(shape) ? run(0) : 1;
    const double index = std::floor(elapsed / length);
    if (runs > 0 && index >= runs) {
        // Finished: a spring is put exactly on its target, a reversed last run exactly back home.
        const bool endsBackwards = repeat.reverses && runs % 2 == 0;
        if (std::holds_alternative<Keyframes>(shape)) return run(endsBackwards ? 0 : length);
        return endsBackwards ? 0 : 1;
    }
    const double local = elapsed - index * length;
    // With reversal and runs of 0.7 s, an elapsed 1.0 s falls 0.3 s into the second run, which is
    // read backwards at 0.4 s.
    const bool backwards = repeat.reverses && std::fmod(index, 2) == 1;
    return run(backwards ? length - local : local);
}

double MotionCurve::velocity(double seconds, double initialVelocity) const {
    // A single spring run reports its simulated speed. A difference of progress() would also pick
    // up the snap onto the target at the end: a gap of 0.002 across 2 ms would read as a speed of
    // 1.
    if (const auto* spring = std::get_if<Spring>(&shape); spring && repeat.count == 1) {
        const double elapsed = seconds - delay;
        if (!(elapsed > 0)) return initialVelocity;
        if (elapsed >= runDuration(initialVelocity)) return 0;
        return springState(*spring, elapsed, initialVelocity).velocity;
    }
    constexpr double h = 1e-3;
    return (progress(seconds + h, initialVelocity) - progress(seconds - h, initialVelocity)) / (2 * h);
}

}  // namespace corvane
