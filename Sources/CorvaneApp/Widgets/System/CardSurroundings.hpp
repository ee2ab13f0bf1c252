#pragma once

class QWidget;

namespace corvane::CardSurroundings {

// What the open island hands down to the stats card: the room it yields to content that shrinks to
// fit, and the desktop's wish for less motion; and the home cards' frame around the card's content.
double yieldingRoom(const QWidget* view);
bool reducesMotion(const QWidget* view);
QWidget* homeCard(QWidget* content);

}  // namespace corvane::CardSurroundings
