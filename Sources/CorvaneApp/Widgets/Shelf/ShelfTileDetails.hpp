#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// The texts of a shelf tile: its size and date parts, the subtitle under its name and its tooltip.
// Sizes are written by the shelf's one byte format; dates in the current locale.
struct ShelfTileDetails {
    // The size part (when known; "empty" for an empty folder) and the date part (when readable).
    static std::vector<std::string> parts(const ShelfItem& item);
    // "PDF · 1.2 MB" for a file, "Folder · 3 MB", "Folder · Empty" or "Folder" for a folder.
    static std::string subtitle(const ShelfItem& item);
    static std::string help(const ShelfItem& item);
    // The subtitle of a name still being added.
    static std::string arrivingSubtitle();
    // The shelf's byte format: decimal units, zero written as a digit.
    static std::string bytes(int64_t count);
};

// The tile grid: as many columns of 76 to 96 pt, 8 pt apart, as fit `width` (at least one), each
// as wide as they share, at most 96.
struct ShelfGridColumns {
    static constexpr double spacing = 8;
    static constexpr double minimum = 76;
    static constexpr double maximum = 96;
    int count = 1;
    double width = 0;
    static ShelfGridColumns fitting(double width);
};

}  // namespace corvane
