#pragma once

#include "IslandKit/Motion/MotionCurve.hpp"

class QWidget;

namespace corvane {

// The one motion of the settings look: a spring (response 0.3 s, no overshoot), or an ease-in-out
// over 0.2 s for people who asked for less motion.
MotionCurve lookMotion(bool reduceMotion);

// The desktop's reduce-motion wish as the settings window carries it: the window's owner puts it
// on the top-level window, and every view of the look reads it from there when it animates.
void setLookReduceMotion(QWidget* window, bool reduceMotion);
bool lookReduceMotion(const QWidget* view);

// A disabled control of the look is drawn at this opacity.
inline constexpr double kLookDisabledOpacity = 0.45;

}  // namespace corvane
