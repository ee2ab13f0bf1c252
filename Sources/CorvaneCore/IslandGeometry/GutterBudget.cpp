/*
 * Computes the equal gutters on both sides of the notch, flooring them at 0.
 */
#include "IslandGeometry/GutterBudget.hpp"

#include <algorithm>

namespace corvane {

GutterBudget::GutterBudget(double panelWidth, double notchWidth, double tightening)
    : panelWidth_(panelWidth), notchWidth_(notchWidth), tightening_(std::max(0.0, tightening)) {}

double GutterBudget::reservedCentre() const { return std::max(0.0, notchWidth_ - tightening_); }

double GutterBudget::layoutGutter() const { return std::max(0.0, (panelWidth_ - reservedCentre()) * 0.5); }

double GutterBudget::clearGutter() const { return std::max(0.0, (panelWidth_ - notchWidth_) * 0.5); }

double GutterBudget::widthNeeded(double width) const {
    const double clear = clearGutter();
    // Both sides grow together, hence the doubling: with panel 300 and notch 200 the clear gutter
    // is 50, so a width of 70 needs 340.
    return width > clear ? panelWidth_ + 2 * (width - clear) : panelWidth_;
}

}  // namespace corvane
