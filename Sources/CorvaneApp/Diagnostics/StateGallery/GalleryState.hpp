#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace corvane {

// One canned look of the interface: an id such as "I13d", the area it belongs to, a plain name, and
// a drawing made afresh on every call, set on one of three grounds. Main thread only: the drawing
// closures build widgets.
struct GalleryState {
    // What the drawing stands on: the open island hanging from the top edge, the closed island
    // around the camera housing, or a page of an ordinary window.
    enum class Ground { panel, compact, window };

    using Draw = std::function<QWidget*()>;

    GalleryState(std::string id, std::string area, std::string name, Ground ground, int width, Draw draw);

    // A state the gallery cannot draw yet: the placeholder with `why` (shown verbatim), on the
    // panel ground, 640 points wide.
    static GalleryState notYet(std::string id, std::string area, std::string name, std::string why);

    std::string id;
    std::string area;
    std::string name;
    Ground ground = Ground::panel;
    int width = 640;
    Draw draw;
    // Only for the compact ground: what stands left of the camera housing; absent means the
    // mascot.
    Draw leading;
    // The picture is taken after one second of running the event loop, so that it can settle.
    bool settles = false;
    // Set on placeholders; empty for real drawings.
    std::string placeholderReason;
};

}  // namespace corvane
