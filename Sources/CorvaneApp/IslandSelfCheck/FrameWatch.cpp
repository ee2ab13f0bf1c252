/*
 * Judges how the panel looks from its own pixels and widget tree. Pixels finds the box of what is
 * drawn and counts the content inside it, fadedLayers searches the tree, and both feed a Reading
 * that problems turns into faults. A move is judged apart, by motionProblems, from a series of
 * height samples collected in a FrameSampling, whose finish hands over to one waiting callback.
 * report sends faults to the log and the trace and raises a count shared by the whole process.
 * LayerProbe describes the same tree as text, with a stricter opacity limit.
 */
#include "CorvaneApp/IslandSelfCheck/FrameWatch.hpp"

#include <QBackingStore>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "Foundation/EnumNames.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// A pixel is drawn from this alpha on, and content differs from the ground by more than this.
constexpr int drawnAlpha = 13;
constexpr int contentDistance = 24;

// Both values last for the whole process and are not reset here, so a caller that wants the count
// for a period takes the difference. They are plain variables, in keeping with main-thread use.
int gProblemCount = 0;
double gSlowestMeasure = 0;

// Text beyond 511 characters is cut off. The arguments go through C varargs, so strings must be
// passed as c_str().
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

std::string className(const QWidget& widget) { return widget.metaObject()->className(); }

// Whether the layer itself is switched off; the window's own visibility is read apart. Only its
// own flag counts: what lies under a hidden layer is not hidden of its own, or every child of one
// small hidden layer would be reported in its place.
bool hiddenInWindow(const QWidget& widget) { return !widget.isWindow() && widget.isHidden(); }

// Looks through nested layouts too, since a widget placed in an inner layout is not an item of the
// outer one.
bool layoutHolds(const QLayout& layout, const QWidget& widget) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &widget) return true;
        if (const QLayout* inner = item->layout(); inner && layoutHolds(*inner, widget)) return true;
    }
    return false;
}

// A widget kept hidden outside its parent's layout until the program places it again (as the
// agents tab keeps its prompt bar, and the draft typed into it, while another tab shows) is no
// part of what is drawn, so no layer that should show and does not.
bool setAside(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return widget.isHidden() && parent && parent->layout() && !layoutHolds(*parent->layout(), widget);
}

// Copies the direct children only; the walks go deeper themselves and so can stop at a chosen
// depth or layer.
std::vector<QWidget*> childWidgets(const QWidget& widget) {
    const QList<QWidget*> children = widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return std::vector<QWidget*>(children.begin(), children.end());
}

// The widget's frame in its window's coordinates, as "x,y wxh".
std::string frameText(const QWidget& widget) {
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    return format("%d,%d %dx%d", origin.x(), origin.y(), widget.width(), widget.height());
}

// Draws without the window background flag onto a transparent image, so places the widgets leave
// unpainted keep alpha 0 and the alpha tests can find the panel's outline. An empty area gives a
// null image, which callers check for.
QImage render(QWidget& view, const QRect& area) {
    QImage image(area.size(), QImage::Format_ARGB32);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    view.render(&image, QPoint(0, 0), QRegion(area), QWidget::DrawChildren);
    return image;
}

}  // namespace

// Reads the widget's own effect only. A parent's fade is not multiplied in, so a faded parent does
// not make its children look faded as well.
double layerOpacity(const QWidget& widget) {
    if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget.graphicsEffect()))
        return effect->opacity();
    return 1;
}

// Null for no window and for a window without child widgets; callers check for both.
QWidget* panelContentView(QWidget* window) {
    if (!window) return nullptr;
    return window->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

namespace FrameWatch {

namespace {
constexpr EnumNames<Problem, 8> kProblemNames{{
    {Problem::kitDisagrees, "kitDisagrees"},
    {Problem::invisible, "invisible"},
    {Problem::wrongSize, "wrongSize"},
    {Problem::blackBox, "blackBox"},
    {Problem::clipped, "clipped"},
    {Problem::faded, "faded"},
    {Problem::jump, "jump"},
    {Problem::lateContent, "lateContent"},
}};
}  // namespace

// The table\'s texts are literals, so each one ends in a NUL.
const char* toString(Problem problem) { return enumName(kProblemNames, problem).value_or("invisible").data(); }

std::vector<Problem> problems(const Reading& r) {
    std::vector<Problem> found;
    if (!r.kitAgrees) found.push_back(Problem::kitDisagrees);
    // A hidden island is judged only on whether the kit agrees, since it has no picture to check.
    if (r.presentation == IslandPresentation::hidden) return found;
    // Written as "not at least 0.99" so that a NaN alpha also counts as invisible. The early
    // return matters: the tests below read the shape, which may be absent here.
    if (!r.windowPresent || !r.windowVisible || !(r.windowAlpha >= 0.99) || !r.shape) {
        found.push_back(Problem::invisible);
        return found;
    }
    const QRectF& shape = *r.shape;
    const bool compact = r.presentation == IslandPresentation::compact;
    const bool expanded = r.presentation == IslandPresentation::expanded;
    // With a notch 32 points high, a compact island taller than 44 is too large and an expanded
    // one lower than 56 is too small. Hovering lifts the compact limit.
    if ((compact && !r.hovering && shape.height() > r.notchSize.height() + 12) ||
        (expanded && shape.height() < r.notchSize.height() + 24))
        found.push_back(Problem::wrongSize);
    // An expanded panel needs content under the bar. A compact one may be empty while it is about
    // as wide as the notch: for a notch of 200 points, emptiness is a fault only above 230. A
    // glass ground is exempt from both.
    if (!r.glassGround && ((expanded && r.contentBelowBar == 0) ||
                           (compact && r.content == 0 && shape.width() > r.notchSize.width() + 30)))
        found.push_back(Problem::blackBox);
    // A shape within one point of the left, right or bottom window edge is taken as cut off there.
    // The top edge is not tested.
    if (r.overflow > 1 || shape.left() <= 1 || shape.right() >= r.windowSize.width() - 1 ||
        shape.bottom() >= r.windowSize.height() - 1)
        found.push_back(Problem::clipped);
    if (expanded && !r.fadedLayers.empty()) found.push_back(Problem::faded);
    return found;
}

// Looks for two faults: a height that leaps between two still stretches, and an expanded panel
// that reaches its final height while its content stays missing. Fewer than three samples yield no
// verdict.
std::vector<Problem> motionProblems(const std::vector<Sample>& samples, IslandPresentation presentation,
                                    bool glassGround, bool reduceMotion) {
    std::vector<Problem> found;
    if (samples.size() < 3) return found;
    if (!reduceMotion) {
        std::vector<Sample> series;
        // On a glass ground, samples without content are left out of the jump test, so their
        // heights cannot pass for movement.
        for (const Sample& sample : samples)
            if (!glassGround || sample.hasContent) series.push_back(sample);
        if (!series.empty()) {
            // Net travel between the first and last sample. Under 20 points there is no jump to
            // speak of, and a move that returns to its starting height is not judged.
            const double travel = std::abs(series.back().height - series.front().height);
            if (travel >= 20) {
                // The change still counted as calm: 5% of the travel, but at least 4 points. For a
                // move from 40 to 400 the travel is 360, the limit 18, and a leap must exceed 216.
                const double limit = std::max(0.05 * travel, 4.0);
                const std::size_t n = series.size();
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const Sample& a = series[i];
                    const Sample& b = series[i + 1];
                    // Samples further apart than 70 ms prove nothing, as frames may be missing
                    // between them.
                    const bool quick = b.time - a.time <= 0.07;
                    const bool leap = std::abs(b.height - a.height) > 0.6 * travel;
                    // At either end of the series there is no neighbour to compare, so that side
                    // counts as calm. Heights 40, 40, 400, 400 are a jump; 40, 160, 280, 400 are
                    // not, because no single step exceeds 216.
                    const bool calmBefore = i == 0 || std::abs(a.height - series[i - 1].height) <= limit;
                    const bool calmAfter = i + 1 == n - 1 || std::abs(b.height - series[i + 2].height) <= limit;
                    if (quick && leap && calmBefore && calmAfter) {
                        found.push_back(Problem::jump);
                        break;
                    }
                }
            }
        }
    }
    if (presentation == IslandPresentation::expanded) {
        const double last = samples.back().height;
        // Waiting for content starts at the first sample within 2 points of the final height: with
        // 40, 200, 399, 400 it starts at 399. Empty samples during the growth are not held against
        // the panel.
        auto first = std::find_if(samples.begin(), samples.end(),
                                  [last](const Sample& s) { return std::abs(s.height - last) <= 2; });
        int emptyRun = 0;
        for (auto it = first; it != samples.end(); ++it) {
            emptyRun = it->hasContent ? 0 : emptyRun + 1;
            // Three empty samples in a row are needed; one with content resets the run, so a
            // single missed frame is not reported.
            if (emptyRun == 3) {
                found.push_back(Problem::lateContent);
                break;
            }
        }
    }
    return found;
}

std::string describe(const Reading& r) {
    std::string shape = "none";
    if (r.shape) shape = format("%.0fx%.0f@%.0f,%.0f", r.shape->width(), r.shape->height(), r.shape->x(), r.shape->y());
    std::string faded;
    for (const std::string& layer : r.fadedLayers) faded += (faded.empty() ? "" : ",") + layer;
    if (faded.empty()) faded = "0";
    return format("shape=%s alpha=%.2f visible=%s content=%d below=%d faded=%s overflow=%.0f", shape.c_str(),
                  r.windowAlpha, r.windowVisible ? "yes" : "no", r.content, r.contentBelowBar, faded.c_str(),
                  r.overflow);
}

// Raises the count once per problem, so one reading with two faults adds two. An empty list writes
// nothing.
void report(const std::vector<Problem>& found, const std::string& context, const std::optional<Reading>& reading,
            const HoverTrace* trace) {
    for (Problem problem : found) {
        ++gProblemCount;
        const std::string details = reading ? describe(*reading) : std::string();
        Log::category("frame").error(std::string(toString(problem)) + " after " + context + " " + details);
        HoverTrace::note(trace, [&] {
            return std::string("frame \u26A0\uFE0E ") + toString(problem) + " after " + context + " " + details;
        });
    }
}

int problemCount() { return gProblemCount; }
double slowestMeasure() { return gSlowestMeasure; }
// Keeps the largest value seen since launch.
void noteMeasure(double milliseconds) { gSlowestMeasure = std::max(gSlowestMeasure, milliseconds); }

// The band shortens the height only. The image therefore has the view's full width and the scale
// comes out as 1 on any display. A view with no area gives nothing.
std::optional<Pixels> Pixels::of(QWidget& view, std::optional<double> band) {
    QRect area = view.rect();
    if (band && *band < area.height()) area.setHeight(int(*band));
    if (area.width() < 1 || area.height() < 1) return std::nullopt;
    QImage image = render(view, area);
    if (image.isNull() || view.width() == 0) return std::nullopt;
    return Pixels(std::move(image), double(image.width()) / view.width());
}

std::optional<Pixels> Pixels::shown(QWidget& view, std::optional<double> band) {
    QWidget* window = view.window();
    QBackingStore* store = window && window->isVisible() ? window->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    // Only a backing store that is a plain image can be read directly. A hidden window or another
    // kind of device leads to a fresh drawing.
    if (!device || device->devType() != QInternal::Image) return of(view, band);
    const QImage& painted = *static_cast<QImage*>(device);
    QRect area = view.rect();
    if (band && *band < area.height()) area.setHeight(int(*band));
    if (area.width() < 1 || area.height() < 1 || painted.isNull()) return std::nullopt;
    const double scale = window->devicePixelRatio();
    const QRect inWindow(view.mapTo(window, area.topLeft()), area.size());
    // Converts points to device pixels and cuts the result to the painted image, so the pointer
    // arithmetic below stays inside its memory. At scale 2 a view at (10, 5) starts at pixel (20,
    // 10).
    const QRect pixels =
        QRect(QPoint(int(std::lround(inWindow.left() * scale)), int(std::lround(inWindow.top() * scale))),
              QSize(int(std::lround(inWindow.width() * scale)), int(std::lround(inWindow.height() * scale))))
            .intersected(painted.rect());
    if (pixels.isEmpty()) return of(view, band);
    // The in-place read below steps 4 bytes per pixel, which holds only at 32 bits; other depths
    // are copied. That read keeps the store's own bytes per line, because the view's rows are
    // slices of wider ones, and the image it makes does not own the memory.
    if (painted.depth() != 32) return Pixels(painted.copy(pixels), scale);
    // Read where it stands: copying half a megapixel on every tick cost the sampler as much as the
    // frame it watched.
    const QImage inPlace(painted.constScanLine(pixels.top()) + pixels.left() * 4, pixels.width(), pixels.height(),
                         painted.bytesPerLine(), painted.format());
    return Pixels(inPlace, scale);
}

// Finds the drawn box at construction, so shape() costs nothing later. Both accepted formats keep
// alpha in the same place, which is all this scan reads; others are converted first.
Pixels::Pixels(QImage image, double scale) : image_(std::move(image)), scale_(scale) {
    // A window's backing store is premultiplied: it is read as it is, since converting half a
    // megapixel on every tick of a sampler cost more than the frame it watched.
    if (image_.format() != QImage::Format_ARGB32 && image_.format() != QImage::Format_ARGB32_Premultiplied)
        image_ = image_.convertToFormat(QImage::Format_ARGB32);
    // -1 means that nothing drawn has been found yet.
    int top = -1, bottom = -1, left = -1, right = -1;
    // QImage's size accessors are calls: read them once, not per pixel.
    const int width = image_.width(), height = image_.height();
    // The last even column, so the search from the right stays on the same grid as the one from
    // the left: width 101 gives 100, width 100 gives 98.
    const int lastColumn = (width - 1) & ~1;
    for (int row = 0; row < height; row += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(row));
        // A row counts by its first and last drawn pixel: each is sought from its own end.
        int first = 0;
        while (first < width && qAlpha(line[first]) < drawnAlpha) first += 2;
        if (first >= width) continue;
        if (top < 0) top = row;
        bottom = row;
        left = left < 0 ? first : std::min(left, first);
        // The search ends at the right edge found so far, since a pixel further in could not widen
        // the box. Most of a row's inside is thus never read.
        int last = lastColumn;
        while (last > std::max(first, right) && qAlpha(line[last]) < drawnAlpha) last -= 2;
        right = std::max(right, last);
    }
    // Nothing drawn leaves shape_ empty, which readers take as "no shape" and samplers as height
    // 0.
    if (top < 0) return;
    shapeStart_ = QPoint(left, top);
    shapeEnd_ = QPoint(right + 1, bottom + 1);
    // Each scanned pixel stands for a block of two by two, hence the 2 added. Columns 10 to 108 at
    // scale 2 give (108 - 10 + 2) / 2 = 50 points.
    shape_ = QRectF(left / scale_, top / scale_, (right - left + 2) / scale_, (bottom - top + 2) / scale_);
}

// Takes one pixel of the ground as reference, 4 points above the bottom middle of the rectangle,
// and counts drawn pixels that differ from it. Only every second row and column is read, so the
// counts are about a quarter of the real area and serve mainly to tell something from nothing.
Pixels::Counts Pixels::content(const QRectF& rect, double belowY) const {
    Counts counts;
    if (image_.isNull()) return counts;
    const int referenceColumn = int(rect.center().x() * scale_);
    const int referenceRow = int((rect.bottom() - 4) * scale_);
    // A rectangle too low or lying outside the image has no reference, so both counts stay 0.
    if (referenceColumn < 0 || referenceRow < 0 || referenceColumn >= image_.width() || referenceRow >= image_.height())
        return counts;
    // Colours are compared straight: a premultiplied reference and each pixel that counts are
    // unpremultiplied first.
    const bool premultiplied = image_.format() == QImage::Format_ARGB32_Premultiplied;
    QRgb reference = reinterpret_cast<const QRgb*>(image_.constScanLine(referenceRow))[referenceColumn];
    if (premultiplied) reference = qUnpremultiply(reference);
    const int line = int(belowY * scale_);
    // Nothing outside the drawn shape is drawn: the scan keeps to its rows and columns, on the same
    // even grid.
    const int width = shape_ ? std::min(image_.width(), shapeEnd_.x()) : image_.width();
    const int height = shape_ ? std::min(image_.height(), shapeEnd_.y()) : image_.height();
    for (int row = shape_ ? shapeStart_.y() : 0; row < height; row += 2) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image_.constScanLine(row));
        for (int column = shape_ ? shapeStart_.x() : 0; column < width; column += 2) {
            QRgb pixel = pixels[column];
            if (qAlpha(pixel) < drawnAlpha) continue;
            if (premultiplied) pixel = qUnpremultiply(pixel);
            // A pixel is ground only if all three channels are close. Against a ground of (20, 20,
            // 20), (44, 44, 44) is still ground while (45, 20, 20) is content.
            if (std::abs(qRed(pixel) - qRed(reference)) <= contentDistance &&
                std::abs(qGreen(pixel) - qGreen(reference)) <= contentDistance &&
                std::abs(qBlue(pixel) - qBlue(reference)) <= contentDistance)
                continue;
            ++counts.all;
            if (row > line) ++counts.below;
        }
    }
    return counts;
}

// Uses its own stack rather than recursion, and goes down at most 24 levels below the root.
std::vector<std::string> fadedLayers(QWidget& root) {
    std::vector<std::string> found;
    std::vector<std::pair<QWidget*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        // A copy, taken before the pop, because pushing the children may move the stack's storage.
        auto [layer, depth] = stack.back();
        stack.pop_back();
        const std::string name = className(*layer);
        // Drawn shapes of their own that fade by design.
        if (name.find("SDF") != std::string::npos) continue;
        if (setAside(*layer)) continue;
        const double opacity = layerOpacity(*layer);
        const bool hidden = hiddenInWindow(*layer);
        // Small layers are not reported, but the walk still goes through them, so a large faded
        // layer inside a small one is found.
        if ((opacity < 0.95 || hidden) && layer->width() >= 120 && layer->height() >= 40) {
            found.push_back(format("%s %.0fx%.0f %s", name.c_str(), double(layer->width()), double(layer->height()),
                                   hidden ? "hidden" : format("%.2f", opacity).c_str()));
            continue;
        }
        if (depth <= 23)
            for (QWidget* child : childWidgets(*layer)) stack.emplace_back(child, depth + 1);
    }
    return found;
}

}  // namespace FrameWatch

// Holds one callback: setting another before the end replaces the first.
void FrameSampling::whenFinished(std::function<void()> callback) {
    if (finished) {
        if (callback) callback();
        return;
    }
    whenFinished_ = std::move(callback);
}

void FrameSampling::finish() {
    if (finished) return;
    // Set before the callback runs, so a second finish does nothing and a whenFinished called from
    // inside the callback runs at once.
    finished = true;
    // Moved out before the call, so the callback may set or release things on this object without
    // destroying the function being run.
    auto callback = std::move(whenFinished_);
    whenFinished_ = nullptr;
    if (callback) callback();
}

namespace LayerProbe {

namespace {

struct Walk {
    int walked = 0;
    std::vector<std::string> abnormal;
    std::vector<std::string> masks;
};

// Adds a line for each layer below full opacity or hidden. The path gives child positions, so
// "L.0.2" is the third child of the root's first child. The walk ends at 24 levels below the root
// or 32 abnormal layers, which keeps the trace short.
void walk(QWidget& layer, const std::string& path, int depth, Walk& state) {
    if (depth > 23 || state.abnormal.size() >= 32) return;
    ++state.walked;
    const double opacity = layerOpacity(layer);
    const bool hidden = hiddenInWindow(layer);
    if (opacity < 0.999 || hidden)
        state.abnormal.push_back(format("%s %s o=%.3f%s f=%s", path.c_str(), className(layer).c_str(), opacity,
                                        hidden ? " HIDDEN" : "", frameText(layer).c_str()));
    const QRegion mask = layer.mask();
    // An empty region means that no mask is set. The box is moved to window coordinates to match
    // the frames of the other entries.
    if (!mask.isEmpty()) {
        const QRect box = mask.boundingRect().translated(layer.mapTo(layer.window(), QPoint(0, 0)));
        state.masks.push_back(
            format("%s mask f=%d,%d %dx%d o=%.2f", path.c_str(), box.x(), box.y(), box.width(), box.height(), 1.0));
    }
    const auto children = childWidgets(layer);
    for (std::size_t i = 0; i < children.size(); ++i)
        walk(*children[i], path + "." + std::to_string(i), depth + 1, state);
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

// Looks at every third row and column, about one pixel in nine, which is what the "/9" in the text
// stands for: a 300 by 90 view gives at most 3000. "lit" counts drawn pixels that are not nearly
// black, so many opaque and none lit means a dark, empty panel.
std::string pixels(QWidget& view) {
    const QImage image = render(view, view.rect());
    if (image.isNull()) return "pixels: no rep";
    int opaque = 0, lit = 0;
    for (int row = 0; row < image.height(); row += 3) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int column = 0; column < image.width(); column += 3) {
            const QRgb pixel = line[column];
            if (qAlpha(pixel) < 13) continue;
            ++opaque;
            if (qRed(pixel) > 20 || qGreen(pixel) > 20 || qBlue(pixel) > 20) ++lit;
        }
    }
    return format("pixels opaque=%d lit=%d of %dx%d/9", opaque, lit, image.width(), image.height());
}

// Returns at least one line in each case, so a trace shows that the probe ran. Masks are listed
// whether or not a layer is abnormal.
std::vector<std::string> report(QWidget* window) {
    QWidget* content = panelContentView(window);
    if (!content) return {"probe: no contentView"};
    std::vector<std::string> lines{pixels(*content)};
    Walk state;
    walk(*content, "L", 0, state);
    if (!state.abnormal.empty()) {
        for (const std::string& entry : state.abnormal) lines.push_back("layer " + entry);
        if (!state.masks.empty()) lines.push_back("masks: " + joined(state.masks, " | "));
    } else {
        lines.push_back("layers ok, walked " + std::to_string(state.walked) +
                        ", masks: " + (state.masks.empty() ? std::string("none") : joined(state.masks, " | ")));
    }
    return lines;
}

}  // namespace LayerProbe

}  // namespace corvane
