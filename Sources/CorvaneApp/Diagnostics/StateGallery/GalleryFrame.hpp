#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

// The frame's own ground colour, which also fills every exported picture to its edges.
QColor galleryFrameColour();

// Waiting clocks inside a gallery drawing read this many seconds instead of the live time since
// their wait began, so that pictures do not change from run to run. Absent outside the gallery.
std::optional<double> waitElapsedOverride(const QWidget* view);
void setWaitElapsedOverride(QWidget* view, std::optional<double> seconds);

// One state drawn on its ground, 18 points in from every edge over the frame colour, optionally
// with its id and name above it. The drawing takes no input and is drawn in the dark scheme.
class GalleryFrame final : public QWidget {
public:
    GalleryFrame(const GalleryState& state, bool showsLabel, QWidget* parent = nullptr);

    // The drawing on its ground (the black panel, the compact bar or the window page).
    QWidget* grounded() const { return grounded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* grounded_ = nullptr;
};

// The drawing of a state the gallery cannot draw yet: a hammer, "Not drawable yet" and the reason.
class GalleryPlaceholder final : public QWidget {
public:
    explicit GalleryPlaceholder(const std::string& why, QWidget* parent = nullptr);
};

}  // namespace corvane
