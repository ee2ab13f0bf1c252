#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <filesystem>
#include <optional>

#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane::test {

// The application for pictures: the pinned fonts, then the offscreen application. Call it before
// anything else makes the application.
void ensurePictureApplication();

// A 1920 × 1080 screen without a housing whose top panel is `menuBar` high.
PanelScreen pictureScreen(int menuBar = 24);

// A presenter over three contents, every window carrying the kit's root view, on timers that never
// fire (pictures settle every motion themselves).
std::unique_ptr<IslandPanel> picturePresenter(PanelHoverBehavior hover, PanelStyle style, QWidget* expanded,
                                              QWidget* compactLeading, QWidget* compactTrailing);

struct PictureOptions {
    double scale = 2;  // device pixels per point
    ColorScheme scheme = ColorScheme::dark;
    // The area drawn, in window points; none means the island's outline with `margin` around it.
    std::optional<QRectF> area;
    double margin = 0;
};

struct IslandPicture {
    QImage image;   // transparent where nothing is drawn
    QRectF island;  // the island's rectangle before the outline's inset, in window points
    QRectF area;    // what the image shows, in window points
    // The pixel at a point of the window, in points.
    QColor at(double x, double y) const;
};

// Moves `presenter` to `state` on `screen`, lets every motion end, and draws its window's root view
// offscreen. Hidden is reached through compact (or expanded, when compact would hide) and a hide.
IslandPicture pictureOf(IslandPanel& presenter, const PanelScreen& screen, PanelState state,
                        const PictureOptions& options = {});

// Saves a picture under the test's output folder (or $CORVANE_PICTURES when set) and returns the path.
std::filesystem::path savePicture(const IslandPicture& picture, const std::string& name);

// How many pixels of `image` are a focus ring's `colour`: within 40 of it on each channel and more
// than 100 of 255 opaque, so a ring's smoothed edge counts and the faint glow around it does not.
int ringPixels(const QImage& image, const QColor& colour);

// A widget of one colour that asks for `size`.
QWidget* solidWidget(const QColor& colour, QSize size);

}  // namespace corvane::test
