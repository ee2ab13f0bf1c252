#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// The island's five named motions, each with a gentler form for people who asked the desktop for
// less motion.
enum class Motion { open, close, swap, confirm, nudge };

std::span<const Motion> allMotions();
std::string_view toString(Motion motion);
std::optional<Motion> parseMotion(std::string_view text);

// Position `seconds` after the motion began: 0 at rest, 1 at the target (the confirm spring passes
// 1); for the nudge, how far the view leans out.
double motionProgress(Motion motion, double seconds, bool reduceMotion);
// How long the motion runs: springs until they settle, the rest by their constants.
double motionDuration(Motion motion, bool reduceMotion);
// The spring of a spring motion under full motion; nullopt for the nudge.
std::optional<Spring> motionSpring(Motion motion);
// The nudge: three beats of 0.32 s up, 0.32 s down and 0.28 s rest, or one half-sine bump.
double nudgeLean(double seconds, bool reduceMotion);

// The shared view animations many views use, as curves for MotionAnimation.
namespace MotionEffect {
MotionCurve pointer();
MotionCurve meter();
MotionCurve playhead();
MotionCurve pulse();
MotionCurve breathe();
MotionCurve notesBreath();
MotionCurve ringGlide();
MotionCurve twinkleUp();
MotionCurve twinkleDown();
}  // namespace MotionEffect

}  // namespace corvane
