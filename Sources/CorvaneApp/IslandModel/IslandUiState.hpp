#pragma once

#include <QObject>

#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/IslandModel/IslandKeyboardState.hpp"
#include "CorvaneApp/IslandModel/IslandSetupState.hpp"
#include "CorvaneApp/IslandModel/IslandTabState.hpp"

namespace corvane {

// What the island shows and what the person is doing with it, in four parts that each signal only
// their own changes: the tab and cards, the drag and drop, the keyboard and focus, and the setup.
// The island's views read and write the part they use and call back into the controller through
// its callbacks, so they never hold the controller. Main thread only.
class IslandUiState final : public QObject {
    Q_OBJECT
public:
    explicit IslandUiState(QObject* parent = nullptr) : QObject(parent) {}

    IslandTabState& tab() { return tab_; }
    const IslandTabState& tab() const { return tab_; }
    IslandDropState& drop() { return drop_; }
    const IslandDropState& drop() const { return drop_; }
    IslandKeyboardState& keyboard() { return keyboard_; }
    const IslandKeyboardState& keyboard() const { return keyboard_; }
    IslandSetupState& setup() { return setup_; }
    const IslandSetupState& setup() const { return setup_; }

    // A one-off card or the setup (shown or still leaving) occupies the panel.
    bool panelIsTaken() const { return tab_.cardIsShown() || setup_.isShown(); }

private:
    IslandTabState tab_;
    IslandDropState drop_;
    IslandKeyboardState keyboard_;
    IslandSetupState setup_;
};

}  // namespace corvane
