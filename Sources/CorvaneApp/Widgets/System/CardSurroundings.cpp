/*
 * Forwards to the island's helpers unchanged; homeCard makes a new frame without naming a parent,
 * so the caller has to place it in a layout.
 */
#include "CorvaneApp/Widgets/System/CardSurroundings.hpp"

#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"

namespace corvane::CardSurroundings {

double yieldingRoom(const QWidget* view) { return IslandWidgetProps::yieldingContentRoom(view); }
bool reducesMotion(const QWidget* view) { return IslandWidgetProps::reducesMotion(view); }
QWidget* homeCard(QWidget* content) { return new HomeCardBackground(content); }

}  // namespace corvane::CardSurroundings
