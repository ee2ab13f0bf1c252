/*
 * Forwards each question the sound card has about its surroundings to the shared island code, so
 * the card's views need no include of IslandCommon themselves.
 */
#include "CorvaneApp/Widgets/Sound/Views/SoundSurroundings.hpp"

#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"

namespace corvane::SoundSurroundings {

bool fillsRow(const QWidget* view) { return IslandWidgetProps::fillsPairedRow(view); }
bool reducesMotion(const QWidget* view) { return IslandWidgetProps::reducesMotion(view); }
MotionCurve chooserCurve(bool reduceMotion) { return islandLayoutCurve(reduceMotion); }
QWidget* homeCard(QWidget* content, QWidget* parent) { return new HomeCardBackground(content, parent); }

}  // namespace corvane::SoundSurroundings
