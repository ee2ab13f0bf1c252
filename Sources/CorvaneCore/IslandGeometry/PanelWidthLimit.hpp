#pragma once

namespace corvane {

// Clamps the chosen panel width to what the screen's panel window can draw.
struct PanelWidthLimit {
    static constexpr double hostWindowFraction = 0.5;
    static constexpr double edgeMargin = 8;
    // The island's chrome around the panel.
    static constexpr double islandChrome = 60;

    struct Range {
        double lower = 0;
        double upper = 0;
        bool operator==(const Range&) const = default;
    };

    double screenWidth = 0;
    Range requested;

    double hostWindowWidth() const;
    double drawableWidth() const;
    double maximum() const;
    Range range() const { return {requested.lower, maximum()}; }
    bool isScreenLimited() const { return maximum() < requested.upper; }
    double clamped(double width) const;

    bool operator==(const PanelWidthLimit&) const = default;
};

}  // namespace corvane
