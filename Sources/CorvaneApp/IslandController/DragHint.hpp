#pragma once

namespace corvane {

struct ScreenFacts;

// The small capsule that invites the person to drop a dragged file on the island. The controller
// decides when it shows; the window behind it is made on the first show and only hidden after.
class DragHint {
public:
    DragHint() = default;
    virtual ~DragHint() = default;
    DragHint(const DragHint&) = delete;
    DragHint& operator=(const DragHint&) = delete;

    // Shows the hint under the island on `screen`.
    virtual void show(const ScreenFacts& screen) = 0;
    // Whether the hint's window exists and is on screen.
    virtual bool isVisible() const = 0;
    // Takes the window off screen and leaves it fully transparent.
    virtual void hide() = 0;
};

}  // namespace corvane
