#pragma once

namespace corvane {

// How much room the compact island's two sides have beside the housing.
class GutterBudget {
public:
    GutterBudget(double panelWidth, double notchWidth, double tightening);

    double panelWidth() const { return panelWidth_; }
    double notchWidth() const { return notchWidth_; }
    double tightening() const { return tightening_; }

    double reservedCentre() const;
    double layoutGutter() const;
    double clearGutter() const;
    bool fits(double width) const { return width <= clearGutter(); }
    double widthNeeded(double width) const;

    bool operator==(const GutterBudget&) const = default;

private:
    double panelWidth_;
    double notchWidth_;
    double tightening_;
};

}  // namespace corvane
