#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneApp/IslandController/DragHint.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Island/DropBoxValues.hpp"
#include "Island/IslandPresentation.hpp"

namespace corvane {

class DefaultsStore;
class FirstStepsModel;
class HoverTrace;
class IslandClock;
class IslandPanel;
class IslandShelf;
class IslandUiState;
class Moments;
class PanelWindowLayer;
class ScreenHub;

// The island as its pointer, hover and drops see it: what they read, and the few marks and
// actions they ask for. Every action that changes what the island shows ends in apply() or leaves
// the caller to call it. The island controller implements it; main thread only.
class IslandPointerHost {
public:
    virtual ~IslandPointerHost() = default;

    // What the pointer reads.
    virtual IslandClock& clock() = 0;
    // The island's trace; none traces nothing.
    virtual const HoverTrace* trace() const = 0;
    virtual std::optional<IslandPresentation> applied() const = 0;
    virtual std::vector<ScreenFacts> screens() const = 0;
    virtual IslandDisplaySettings displaySettings() const = 0;
    // The screen the island shows on; none when no screen hosts it.
    virtual std::optional<ScreenFacts> targetScreen() const = 0;
    virtual IslandUiState& uiState() = 0;
    // The panel presenter; none before it is built.
    virtual IslandPanel* panel() const = 0;
    // The neighbours and services the pointer reaches through the island; each may be none.
    virtual IslandShelf* shelf() const = 0;
    virtual Moments* moments() const = 0;
    virtual DefaultsStore* defaults() const = 0;
    virtual FirstStepsModel* firstSteps() const = 0;
    virtual PanelWindowLayer* layer() const = 0;
    virtual ScreenHub* screenHub() const = 0;
    // Whether hover may not reopen the island until the pointer leaves.
    virtual bool hoverSuppressed() const = 0;
    // Whether the pointer at the screen's top edge has revealed the island, and whether a hover
    // keeps the top edge open.
    virtual bool topEdgeRevealed() const = 0;
    virtual bool hoverKeepsTop() const = 0;

    // Without a reading of its own, the island asks `reading` whether the front fills the screen.
    virtual void readFullScreenFrom(std::function<bool()> reading) = 0;
    // Whether the island was given a drag hint; one without shows `hint`.
    virtual bool hasDragHint() const = 0;
    virtual void setDragHint(std::unique_ptr<DragHint> hint) = 0;

    // The marks the pointer leaves for the next recompute.
    virtual void noteHoverActed(bool acted) = 0;
    virtual void liftHoverSuppression() = 0;
    // The pointer came over the island while a hot key holds it open.
    virtual void noteHoveredDuringHotkey() = 0;
    virtual void setStickyExpand(bool sticky) = 0;
    virtual void setDropBox(std::optional<DropBox::Phase> phase) = 0;
    virtual void setTopEdgeRevealed(bool revealed) = 0;
    // Drops what the island knows of the pointer.
    virtual void forgetHover() = 0;

    // The actions, each ending in a recompute.
    virtual void apply() = 0;
    virtual void compactTapped() = 0;
    // The dwell has passed: the island peeks open as opened by hand.
    virtual void peekOpen() = 0;
    // The pointer left long enough: the hover's open ends, and a hot key's open with it once the
    // pointer has been over the island since.
    virtual void endHoverOpen() = 0;
    // A drag has settled: neither a pin nor a hover holds the island open.
    virtual void releaseAfterDrag() = 0;
    // The panel window's activation changed: the keyboard-held flag follows it.
    virtual void syncKeyboardHeld() = 0;
};

}  // namespace corvane
