#pragma once

#include <optional>

#include "Foundation/Date.hpp"

namespace corvane {

// Guards the remove buttons against a burst of presses: a press on (nearly) the same spot as the
// last one let through, within the double-click interval, is refused, so a grid that closes up
// under the pointer never loses a second item. One guard serves the whole shelf.
struct ShelfRemoveGuard {
    struct Press {
        Date at;
        double x = 0, y = 0;
    };
    std::optional<Press> last;

    // Whether a press at the global point (x, y) on `date` may remove; records it when it may.
    bool allowsRemoval(double x, double y, Date date, double within);
};

}  // namespace corvane
