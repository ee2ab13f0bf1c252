/*
 * Picks the curve the look animates with and keeps the reduce-motion wish as a dynamic property on
 * the top-level window, where lookReduceMotion finds it from a view at any depth.
 */
#include "CorvaneApp/Settings/Look/LookMotion.hpp"

#include <QVariant>
#include <QWidget>

namespace corvane {

namespace {
constexpr const char* kReduceMotionProperty = "corvaneReduceMotion";
}  // namespace

MotionCurve lookMotion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

void setLookReduceMotion(QWidget* window, bool reduceMotion) {
    if (window) window->setProperty(kReduceMotionProperty, reduceMotion);
}

bool lookReduceMotion(const QWidget* view) {
    if (!view) return false;
    const QWidget* window = view->window();
    // Until the property is set it reads as an invalid QVariant, which toBool turns into false:
    // full motion.
    return window && window->property(kReduceMotionProperty).toBool();
}

}  // namespace corvane
