#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Island/IslandPresentation.hpp"

class QWidget;

namespace corvane {

class HoverTrace;

// The island looks at its own window after it moves and names each visible fault in one word: the
// window missing or faded out, a wrong size, a black box where content belongs, a clipped or faded
// layer, a height that jumps instead of moving, content that comes late. It only observes: each
// fault goes to the "frame" log at error level and to the island's trace. Main thread only.
namespace FrameWatch {

// What the island controller saw of its window at one moment.
struct Reading {
    IslandPresentation presentation = IslandPresentation::hidden;
    bool kitAgrees = false;
    bool windowPresent = false;
    bool windowVisible = false;
    double windowAlpha = 0;
    std::optional<QRectF> shape;  // the bounding box of what is drawn, in window points
    QSizeF windowSize;
    QSizeF notchSize;
    int contentBelowBar = 0;
    int content = 0;
    std::vector<std::string> fadedLayers;
    double overflow = 0;
    bool glassGround = false;
    bool hovering = false;
};

enum class Problem { kitDisagrees, invisible, wrongSize, blackBox, clipped, faded, jump, lateContent };
const char* toString(Problem problem);

// One height sample of a move: seconds since sampling began, the drawn height in points (0 when
// nothing is drawn) and whether content shows below the notch bar.
struct Sample {
    double time = 0;
    double height = 0;
    bool hasContent = false;
    bool operator==(const Sample&) const = default;
};

// The problems of one reading, in the order of Problem.
std::vector<Problem> problems(const Reading& reading);
// The problems of a move's height samples, in time order.
std::vector<Problem> motionProblems(const std::vector<Sample>& samples, IslandPresentation presentation,
                                    bool glassGround, bool reduceMotion);
// One line for a reading: its shape, alpha, visibility, content counts, faded layers and overflow.
std::string describe(const Reading& reading);
// Logs and traces each problem with its context and, when given, the reading; counts them.
// Each problem goes to the frame log and to `trace` (none traces nothing).
void report(const std::vector<Problem>& problems, const std::string& context, const std::optional<Reading>& reading,
            const HoverTrace* trace);

// Problems reported since launch, and the slowest reading in milliseconds (readers raise it).
int problemCount();
double slowestMeasure();
void noteMeasure(double milliseconds);

// A widget's own rendering at one pixel per point, so a compositor never changes what is read.
class Pixels {
public:
    // The whole widget, or only its top `band` points; none for a rectangle under a point.
    static std::optional<Pixels> of(QWidget& view, std::optional<double> band = std::nullopt);
    // The same as the window last painted it, read from the window's backing store without drawing
    // anything again (a sampler taking a frame every tick would otherwise double the painting it
    // watches); drawn as `of` does where the window has no painted image to read. The pixels are
    // read in place: use them before the window paints again, or copy the image to keep it.
    static std::optional<Pixels> shown(QWidget& view, std::optional<double> band = std::nullopt);
    // Straight from an image taken at `scale` pixels per point (tests draw their own).
    Pixels(QImage image, double scale);

    const QImage& image() const { return image_; }
    double scale() const { return scale_; }
    // The bounding box of the drawn pixels (alpha 13 or more) on every second row and column.
    const std::optional<QRectF>& shape() const { return shape_; }

    struct Counts {
        int all = 0;
        int below = 0;
        bool operator==(const Counts&) const = default;
    };
    // Content pixels: drawn and differing by more than 24 in a colour from the pixel near the
    // bottom middle of `rect`; `below` counts those under the line `belowY`.
    Counts content(const QRectF& rect, double belowY) const;

private:
    QImage image_;
    double scale_ = 1;
    std::optional<QRectF> shape_;
    // The drawn pixels' first and one-past-last pixel on the scanned grid, while there are any.
    QPoint shapeStart_, shapeEnd_;
};

// The large layers under `root` that are faded (opacity under 0.95) or hidden, as
// "<class> <w>x<h> <hidden|opacity>"; the walk goes no deeper below a recorded one. A hidden
// widget its parent's layout does not hold is kept aside for later, and left out with all under it.
std::vector<std::string> fadedLayers(QWidget& root);

}  // namespace FrameWatch

// The samples of one move, taken once a frame for `window` seconds over the panel's top `band`
// points; `whenFinished` runs once the window has passed (at once if it already has).
struct FrameSampling {
    static constexpr double window = 0.8;
    static constexpr double band = 520;

    double duration = window;
    std::vector<FrameWatch::Sample> samples;
    // The island's height when the sampling began, where it is known without a frame of its own.
    std::optional<double> heightBefore;
    bool finished = false;
    void whenFinished(std::function<void()> callback);
    void finish();

private:
    std::function<void()> whenFinished_;
};

// The trace's probe of a window: its pixels, and every layer that is faded, hidden or masked.
namespace LayerProbe {
std::vector<std::string> report(QWidget* window);
std::string pixels(QWidget& view);
}  // namespace LayerProbe

// A widget's opacity as the checks read it: its QGraphicsOpacityEffect, else 1.
double layerOpacity(const QWidget& widget);
// The panel window's content view: its first child widget, which the kit's root view is.
QWidget* panelContentView(QWidget* window);

}  // namespace corvane
