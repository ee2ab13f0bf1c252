#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Island/IslandNeighbours.hpp"
#include "Island/IslandPresentation.hpp"

namespace corvane {

class HoverTrace;
class IslandClock;
class IslandPanel;
class IslandUiState;

// Hears the island's panel moves: one begins toward `target`, and the panel has settled there.
// A listener that still samples the settled move calls `next` once it is done; the controller's
// next move waits for it. Main thread only.
class IslandMoveListener {
public:
    virtual ~IslandMoveListener() = default;
    virtual void moveBegan(IslandPresentation target) = 0;
    virtual void moveSettled(IslandPresentation target, std::function<void()> next) = 0;
};

// The island as a move listener sees it: the panel frame it reads, what was applied and the screen
// it is measured on, and the few things the frame-loop diagnostic asks of it.
class IslandMoveSource {
public:
    virtual ~IslandMoveSource() = default;

    // The panel presenter whose window is read; none before it is built.
    virtual IslandPanel* panel() const = 0;
    // The island's trace; none traces nothing.
    virtual const HoverTrace* trace() const = 0;
    virtual std::optional<IslandPresentation> applied() const = 0;
    // The screen the island's measures come from: its target, else any screen.
    virtual std::optional<ScreenFacts> measuredScreen() const = 0;
    virtual IslandUiState& uiState() = 0;
    // Whether the open island stands on glass rather than on black.
    virtual bool glassGround() const = 0;
    virtual bool reducesMotion() const = 0;
    virtual IslandClock& clock() = 0;
    // The open island's tabs as they show now.
    virtual std::vector<IslandTab> tabsShown() const = 0;

    // Closes an expanded island, else pins it open.
    virtual void togglePanel() = 0;
    // Treats the front application as full screen (or not) and recomputes.
    virtual void standInFullScreen(bool fullScreen) = 0;
    // `done` runs once no move runs or waits (at once when none does).
    virtual void whenMovesSettle(std::function<void()> done) = 0;
};

}  // namespace corvane
