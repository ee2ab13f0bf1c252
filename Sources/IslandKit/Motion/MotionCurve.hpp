#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

// A spring given as the designers give it: the time of one undamped swing and how much of the
// swing is damped away (1 settles without overshoot, less bounces).
struct Spring {
    double response = 0.5;
    double dampingFraction = 1.0;

    bool operator==(const Spring&) const = default;
};

// Where a spring is along its way from 0 (the start) to 1 (the target), and how fast it moves,
// in fractions of that way per second.
struct SpringState {
    double position = 0;
    double velocity = 0;

    bool operator==(const SpringState&) const = default;
};

// Springs are stepped, not solved: every step changes the velocity first, then the position
// with the new velocity, so that every spring of the island moves exactly alike.
inline constexpr double kSpringStep = 1.0 / 240.0;

// One step of `seconds` towards 1.
SpringState stepSpring(const Spring& spring, SpringState state, double seconds);
// The state `seconds` after starting at 0 with `initialVelocity`, in steps of kSpringStep, the last
// one shortened to what is left.
SpringState springState(const Spring& spring, double seconds, double initialVelocity = 0);
// How long the spring takes to come to rest: it counts in frames of two steps and stops after a
// frame that ends slow (|v| < 0.016) and close (|p − 1| < 0.002), or at 3 s; at least one frame.
double springSettlingDuration(const Spring& spring, double initialVelocity = 0);

// Ease-in-out cubic: 4x³ for the first half, 1 − (2 − 2x)³ / 2 for the second, x clamped to 0…1.
double easeInOutCubic(double x);

// A timing curve through (0,0), two control points and (1,1), as cubic Bézier timing functions
// are given: x is time, y is progress.
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    // Progress at a fraction of time (clamped to 0…1).
    double value(double time) const;

    static TimingCurve linear() { return {0, 0, 1, 1}; }
    static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }

    bool operator==(const TimingCurve&) const = default;
};

// A curve run over a duration in seconds.
struct Timed {
    TimingCurve curve;
    double duration = 0.35;

    bool operator==(const Timed&) const = default;
};

// The ease-in-out cubic over a duration: the island's reduce-motion curve.
struct CubicInOut {
    double duration = 0.3;

    bool operator==(const CubicInOut&) const = default;
};

// One stop of a keyframe track: the value reached at `time` seconds, coming from the stop before
// along `curve`.
struct Keyframe {
    double time = 0;
    double value = 0;
    TimingCurve curve = TimingCurve::linear();

    bool operator==(const Keyframe&) const = default;
};

// Keyframes in order of time; before the first stop the track holds the first value.
struct Keyframes {
    std::vector<Keyframe> stops;

    double value(double seconds) const;
    double duration() const;

    bool operator==(const Keyframes&) const = default;
};

// How an animation repeats: `count` runs (nullopt: for ever), every second run backwards when
// `reverses`.
struct Repeat {
    std::optional<int> count = 1;
    bool reverses = false;

    bool operator==(const Repeat&) const = default;
};

// Everything the motion module animates with. Progress runs from 0 (the start value) to 1 (the
// target); keyframes give their own values.
struct MotionCurve {
    using Shape = std::variant<Spring, Timed, CubicInOut, Keyframes>;

    MotionCurve() = default;
    MotionCurve(Shape shape, double delay = 0, Repeat repeat = {})
        : shape(std::move(shape)), delay(delay), repeat(repeat) {}

    Shape shape = Spring{};
    double delay = 0;
    Repeat repeat;

    // Progress `seconds` after the animation began (the delay included); a spring starting with
    // `initialVelocity` in fractions of its way per second.
    double progress(double seconds, double initialVelocity = 0) const;
    // Velocity at that time in fractions per second: what a spring hands on when it is retargeted.
    double velocity(double seconds, double initialVelocity = 0) const;
    // The length of one run without the delay.
    double runDuration(double initialVelocity = 0) const;
    // The whole length with delay and repeats; nullopt when it repeats for ever.
    std::optional<double> totalDuration(double initialVelocity = 0) const;

    bool operator==(const MotionCurve&) const = default;
};

}  // namespace corvane
