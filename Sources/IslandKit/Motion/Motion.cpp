/*
 * Holds the numbers behind the named motions and answers where a motion is at a given time and how
 * long it lasts. Four motions run on springs, while the nudge is a computed lean without one, so
 * motionProgress() and motionDuration() take it aside before they dereference motionSpring().
 * Under reduced motion the springs give way to a cubic ease of fixed length. The MotionEffect
 * curves stand apart from the named motions.
 */
#include "IslandKit/Motion/Motion.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

// parseMotion() searches this list, so a motion missing here could be named by toString() but not
// parsed back.
constexpr std::array kMotions{Motion::open, Motion::close, Motion::swap, Motion::confirm, Motion::nudge};

constexpr double kNudgeBeat = 0.92;
constexpr double kNudgeStep = 0.32;
// Three beats of kNudgeBeat, 3 * 0.92 = 2.76, to be kept in step with it.
constexpr double kNudgeDuration = 2.76;
constexpr double kReducedNudge = 0.6;

double reducedDuration(Motion motion) {
    switch (motion) {
        case Motion::open:
            return 0.30;
        case Motion::close:
            return 0.25;
        case Motion::swap:
            return 0.20;
        case Motion::confirm:
            return 0.30;
        case Motion::nudge:
            return kReducedNudge;
    }
    return 0.30;
}

// Repeats without a count and runs backwards every second time, so `duration` is one way only:
// pulse() at 0.7 s needs 1.4 s to come back to its start.
MotionCurve forever(double duration) {
    return MotionCurve{Timed{TimingCurve::easeInOut(), duration}, 0, Repeat{std::nullopt, true}};
}

}  // namespace

std::span<const Motion> allMotions() { return kMotions; }

std::string_view toString(Motion motion) {
    switch (motion) {
        case Motion::open:
            return "open";
        case Motion::close:
            return "close";
        case Motion::swap:
            return "swap";
        case Motion::confirm:
            return "confirm";
        case Motion::nudge:
            return "nudge";
    }
    return "open";
}

std::optional<Motion> parseMotion(std::string_view text) {
    for (Motion motion : kMotions)
        if (toString(motion) == text) return motion;
    return std::nullopt;
}

std::optional<Spring> motionSpring(Motion motion) {
    switch (motion) {
        case Motion::open:
            return Spring{0.40, 1.0};
        case Motion::close:
            return Spring{0.32, 1.0};
        case Motion::swap:
            return Spring{0.30, 1.0};
        case Motion::confirm:
            return Spring{0.35, 0.55};
        case Motion::nudge:
            return std::nullopt;
    }
    return std::nullopt;
}

double nudgeLean(double seconds, bool reduceMotion) {
    if (!(seconds > 0)) return 0;
    if (reduceMotion) return seconds < kReducedNudge ? std::sin(std::numbers::pi * seconds / kReducedNudge) : 0;
    if (seconds >= kNudgeDuration) return 0;
    // At 1.08 s the second beat is 0.16 s old, half of its way up, so the lean is 0.5; at 1.40 s
    // it is 0.5 again on the way down.
    const double phase = std::fmod(seconds, kNudgeBeat);
    if (phase < kNudgeStep) return easeInOutCubic(phase / kNudgeStep);
    if (phase < 2 * kNudgeStep) return 1 - easeInOutCubic((phase - kNudgeStep) / kNudgeStep);
    return 0;
}

double motionProgress(Motion motion, double seconds, bool reduceMotion) {
    if (motion == Motion::nudge) return nudgeLean(seconds, reduceMotion);
    if (!(seconds > 0)) return 0;
    // easeInOutCubic() clamps its input, so a time past the end stays at 1.
    if (reduceMotion) return easeInOutCubic(seconds / reducedDuration(motion));
    return springState(*motionSpring(motion), seconds).position;
}

double motionDuration(Motion motion, bool reduceMotion) {
    if (reduceMotion) return reducedDuration(motion);
    if (motion == Motion::nudge) return kNudgeDuration;
    return springSettlingDuration(*motionSpring(motion));
}

namespace MotionEffect {
MotionCurve pointer() { return {Timed{TimingCurve::easeOut(), 0.15}}; }
MotionCurve meter() { return {Timed{TimingCurve::linear(), 0.05}}; }
MotionCurve playhead() { return {Timed{TimingCurve::linear(), 1.0}}; }
MotionCurve pulse() { return forever(0.7); }
MotionCurve breathe() { return forever(1.5); }
MotionCurve notesBreath() { return forever(1.0); }
MotionCurve ringGlide() { return {Spring{0.7, 1.0}}; }
MotionCurve twinkleUp() { return {Timed{TimingCurve::easeInOut(), 0.28}}; }
MotionCurve twinkleDown() { return {Timed{TimingCurve::easeInOut(), 0.34}}; }
}  // namespace MotionEffect

}  // namespace corvane
