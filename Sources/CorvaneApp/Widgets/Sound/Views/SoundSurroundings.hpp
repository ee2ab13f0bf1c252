#pragma once

class QWidget;

namespace corvane {

class MotionCurve;

// What the open island hands down to the sound card, kept apart from the sound models' headers:
// whether the card fills a shared row, the desktop's wish for less motion, the chooser's motion and
// the home cards' frame around the card's content.
namespace SoundSurroundings {
bool fillsRow(const QWidget* view);
bool reducesMotion(const QWidget* view);
MotionCurve chooserCurve(bool reduceMotion);
QWidget* homeCard(QWidget* content, QWidget* parent);
}  // namespace SoundSurroundings

}  // namespace corvane
