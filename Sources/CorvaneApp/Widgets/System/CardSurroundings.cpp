#include "CorvaneApp/Widgets/System/CardSurroundings.hpp"

#include "CorvaneApp/ExpandedIsland/IslandCommon.hpp"

namespace corvane::CardSurroundings {

double yieldingRoom(const QWidget* view) { return IslandEnvironment::yieldingContentRoom(view); }
bool reducesMotion(const QWidget* view) { return IslandEnvironment::reducesMotion(view); }
QWidget* homeCard(QWidget* content) { return new HomeCardBackground(content); }

}  // namespace corvane::CardSurroundings
