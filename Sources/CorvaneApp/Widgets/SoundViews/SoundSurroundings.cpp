/*
 * Forwards row filling, reduced motion, the layout curve and the home card frame to the expanded
 * island's own helpers, adding no logic; the frame is a new widget on each call.
 */
#include "CorvaneApp/Widgets/SoundViews/SoundSurroundings.hpp"

#include "CorvaneApp/ExpandedIsland/IslandCommon.hpp"

namespace corvane::SoundSurroundings {

bool fillsRow(const QWidget* view) { return IslandEnvironment::fillsPairedRow(view); }
bool reducesMotion(const QWidget* view) { return IslandEnvironment::reducesMotion(view); }
MotionCurve chooserCurve(bool reduceMotion) { return islandLayoutCurve(reduceMotion); }
QWidget* homeCard(QWidget* content, QWidget* parent) { return new HomeCardBackground(content, parent); }

}  // namespace corvane::SoundSurroundings
