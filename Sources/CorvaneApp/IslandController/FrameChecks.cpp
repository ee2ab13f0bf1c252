// The island's looks at its own window after a move or a tab change: readings judged by
// FrameWatch, the move's height samples, the geometry dump and the layer probe. They only read.
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandController/NotchGeometryProbe.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"

namespace corvane {

namespace {

// A frame check's second look comes this long after the check began.
constexpr double secondLook = 1.2;
constexpr double tabSettle = 0.6;
// How long a sampled tab change is followed, in place of the duration FrameSampling starts with.
constexpr double tabSampling = 0.6;
// On a tab change that is not sampled, one reading this early decides whether the content is late,
// well before the settled look at 0.6 s.
constexpr double lateContentLook = 0.3;
// Content counts from this far below the notch bar.
constexpr double belowBar = 6;

}  // namespace

// The screen to measure against: the target screen if there is one, otherwise the choice made from
// the current screens and display settings. Empty when neither gives a screen, so callers must
// handle that.
std::optional<ScreenFacts> IslandController::measuredScreen() const {
    if (auto screen = targetScreen()) return screen;
    const std::vector<ScreenFacts> screens = services_.screens();
    const auto index =
        IslandScreenChoice::notched(screens, services_.displaySettings(), ScreenFacts::mainIndex(screens));
    if (!index) return std::nullopt;
    return screens[*index];
}

// Takes one reading of the window as it is now, judged against the presentation the caller
// expects. Besides returning the reading it replaces lastShapeHeight_, which the next sampled tab
// change uses as its starting height.
FrameWatch::Reading IslandController::readFrame(IslandPresentation presentation) {
    FrameWatch::Reading reading;
    reading.presentation = presentation;
    PanelWindow* window = notch_ ? notch_->window() : nullptr;
    // The two states are compared by their names, with "none" standing in when there is no notch.
    reading.kitAgrees = std::string(notch_ ? toString(notch_->state()) : "none") == std::string(toString(presentation));
    const auto screen = measuredScreen();
    if (screen) {
        const NotchMetrics metrics = screen->islandMetrics();
        reading.notchSize = QSizeF(metrics.notchWidth, metrics.notchHeight);
    }
    const bool expanded = presentation == IslandPresentation::expanded;
    reading.overflow = expanded ? uiState_->panelOverflow() : 0;
    reading.glassGround = expanded && env_.appearance && env_.appearance->surface() != IslandSurface::black;
    reading.hovering = notch_ && notch_->isHovering();
    const auto started = std::chrono::steady_clock::now();
    if (window) {
        reading.windowPresent = true;
        reading.windowVisible = window->isVisible();
        // The native window handle can still be null before the platform window is created; the
        // widget's own opacity is used then.
        reading.windowAlpha = window->windowHandle() ? window->windowHandle()->opacity() : window->windowOpacity();
        reading.windowSize = QSizeF(window->size());
    }
    QWidget* content = panelContentView(window);
    // A hidden island is not measured for pixels, so shape and content counts keep their defaults
    // and the remembered height is cleared below.
    if (presentation != IslandPresentation::hidden && content) {
        if (const auto pixels = FrameWatch::Pixels::of(*content)) {
            reading.shape = pixels->shape();
            if (reading.shape) {
                // Only content lower than the notch height plus 6 counts as below the bar: with a
                // notch 32 high, from 38 down.
                const auto counts = pixels->content(*reading.shape, reading.notchSize.height() + belowBar);
                reading.content = counts.all;
                reading.contentBelowBar = counts.below;
            }
        }
        reading.fadedLayers = FrameWatch::fadedLayers(*content);
    }
    FrameWatch::noteMeasure(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    lastShapeHeight_ = reading.shape ? std::optional<double>(reading.shape->height()) : std::nullopt;
    return reading;
}

// Looks twice at the settled frame, at settle and at 1.2 s after the call, so settle has to stay
// below 1.2. Each call raises the generation, and a pending look whose generation is no longer
// current returns without reading; a quick second change therefore cancels the looks of the first.
void IslandController::watchFrame(const std::string& label, IslandPresentation presentation, double settle) {
    const int generation = ++frameCheckGeneration_;
    QPointer<IslandController> self(this);
    later(settle, [self, generation, label, presentation, settle] {
        if (!self || self->frameCheckGeneration_ != generation) return;
        const FrameWatch::Reading first = self->readFrame(presentation);
        const std::vector<FrameWatch::Problem> seen = FrameWatch::problems(first);
        FrameWatch::report(seen, label, first);
        self->later(secondLook - settle, [self, generation, label, presentation, seen] {
            if (!self || self->frameCheckGeneration_ != generation) return;
            const FrameWatch::Reading second = self->readFrame(presentation);
            std::vector<FrameWatch::Problem> late;
            // Only problems absent from the first look count as late, so one that lasts through
            // both looks is not reported twice.
            for (FrameWatch::Problem problem : FrameWatch::problems(second))
                if (std::find(seen.begin(), seen.end(), problem) == seen.end()) late.push_back(problem);
            FrameWatch::report(late, label + " (late)", second);
        });
    });
}

// Judges a finished series of samples as motion and leaves its last height as the start for the
// next tab change. An empty series clears that height.
void IslandController::reportFrames(const std::vector<FrameWatch::Sample>& samples, IslandPresentation presentation,
                                    const std::string& label, bool timingElsewhere) {
    lastShapeHeight_ = samples.empty() ? std::nullopt : std::optional<double>(samples.back().height);
    HoverTrace::note([&] {
        // The widest gap shows where drawing stalled: samples at 0, 16 and 50 ms give 34. Fewer
        // than two samples give 0.
        double widest = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            widest = std::max(widest, samples[i].time - samples[i - 1].time);
        char head[64];
        std::snprintf(head, sizeof head, "frames, widest gap %.0fms, ", widest * 1000);
        std::string line = head + label + ": ";
        for (std::size_t i = 0; i < samples.size(); ++i) {
            char sample[64];
            // Each sample reads height@milliseconds, with a middle dot after the height when
            // nothing was drawn below the bar: height 38 without content at 0.05 s becomes 38·@50.
            std::snprintf(sample, sizeof sample, "%.0f%s@%.0f", samples[i].height,
                          samples[i].hasContent ? "" : "\u00B7", samples[i].time * 1000);
            line += (i ? " " : "") + std::string(sample);
        }
        return line;
    });
    const bool glassGround = presentation == IslandPresentation::expanded && env_.appearance &&
                             env_.appearance->surface() != IslandSurface::black;
    const bool reduceMotion = services_.reduceMotion && services_.reduceMotion();
    std::vector<FrameWatch::Problem> found =
        FrameWatch::motionProblems(samples, presentation, glassGround, reduceMotion);
    // The caller sets this when late content is judged by a separate reading, so the same finding
    // must not come from the samples too.
    if (timingElsewhere)
        found.erase(std::remove(found.begin(), found.end(), FrameWatch::Problem::lateContent), found.end());
    FrameWatch::report(found, label + " (frames)", std::nullopt);
}

// Starts a series and hands it back while it runs. The first step is taken before this returns;
// the duration is read again at every step, so a change to it still takes effect.
std::shared_ptr<FrameSampling> IslandController::startFrameSampler() {
    auto sampling = std::make_shared<FrameSampling>();
    const auto screen = measuredScreen();
    const double notchHeight = screen ? screen->islandMetrics().notchHeight : 0;
    sampleFrames(sampling, services_.clock->now(), notchHeight);
    return sampling;
}

// Takes one sample and schedules the next until the duration has passed. Times are measured from
// start rather than counted in steps, so a slow step appears as a wider gap. The pending step
// holds the shared pointer and keeps the series alive; if the controller goes away, the chain
// stops without calling finish().
void IslandController::sampleFrames(std::shared_ptr<FrameSampling> sampling, Date start, double notchHeight) {
    if (services_.clock->now().secondsSince(start) >= sampling->duration) {
        sampling->finish();
        return;
    }
    QWidget* content = panelContentView(notch_ ? notch_->window() : nullptr);
    // A step without a content view or readable pixels adds no sample. Readable pixels without a
    // shape still add one, with the default height.
    if (content)
        if (const auto pixels = FrameWatch::Pixels::of(*content, FrameSampling::band)) {
            FrameWatch::Sample sample;
            sample.time = services_.clock->now().secondsSince(start);
            if (const auto& shape = pixels->shape()) {
                sample.height = shape->height();
                sample.hasContent = pixels->content(*shape, notchHeight + belowBar).below > 0;
            }
            sampling->samples.push_back(sample);
        }
    QPointer<IslandController> self(this);
    later(FrameSampling::step, [self, sampling, start, notchHeight] {
        if (self) self->sampleFrames(sampling, start, notchHeight);
    });
}

// Runs only when CORVANE_DEBUG is set, whatever its value. The screen is fixed now, but the window
// is looked up half a second later, because it may have been replaced or gone by then.
void IslandController::probeGeometry(IslandPresentation presentation) {
    if (!std::getenv("CORVANE_DEBUG")) return;
    const auto screen = measuredScreen();
    if (!screen) return;
    QPointer<IslandController> self(this);
    const std::string label = std::string(toString(presentation));
    later(0.5, [self, label, screen] {
        NotchGeometryProbe::dump(label, *screen, self && self->notch_ ? self->notch_->window() : nullptr);
    });
}

void IslandController::probeLayers(const std::string&) {
    QPointer<IslandController> self(this);
    later(secondLook, [self] {
        if (!self) return;
        // The +1.2s in the text is written out by hand and has to follow secondLook if that
        // changes.
        for (const std::string& line : LayerProbe::report(self->notch_ ? self->notch_->window() : nullptr))
            HoverTrace::note([&line] { return "probe(+1.2s) " + line; });
    });
}

void IslandController::startSelfChecks() {
    QPointer<IslandController> self(this);
    // The guarded pointer turns the callback into a no-op once the controller is gone.
    uiState_->setTabChanged([self] {
        if (self) self->watchTab();
    });
}

// Does nothing until a presentation has been applied. Every later tab change gets the two settled
// looks; an expanded island under full watching also gets either a sampled series or one early
// reading, in turn.
void IslandController::watchTab() {
    if (!applied_) return;
    const std::string label = "tab " + std::string(toString(uiState_->selectedTab()));
    watchFrame(label, *applied_, tabSettle);
    if (!watchesEveryFrame_ || applied_ != IslandPresentation::expanded) return;
    // The turn flips only on changes that reach this point, so tab changes while the island is not
    // expanded do not disturb the alternation.
    const bool sampleThisTime = !tabFramesTurn_;
    tabFramesTurn_ = !tabFramesTurn_;
    QPointer<IslandController> self(this);
    if (sampleThisTime) {
        auto sampling = std::make_shared<FrameSampling>();
        sampling->duration = tabSampling;
        // The last known height goes in one step before zero, so a jump between the old tab's
        // height and the first real sample is part of the series.
        if (lastShapeHeight_) sampling->samples.push_back({-FrameSampling::step, *lastShapeHeight_, true});
        // The callback is stored inside the series itself; a shared pointer captured here would
        // form a cycle and never be freed. The lock succeeds at the end because the running step
        // still holds the series.
        std::weak_ptr<FrameSampling> weak = sampling;
        sampling->whenFinished([self, weak, label] {
            const auto done = weak.lock();
            if (self && done) self->reportFrames(done->samples, IslandPresentation::expanded, label, true);
        });
        const auto screen = measuredScreen();
        sampleFrames(sampling, services_.clock->now(), screen ? screen->islandMetrics().notchHeight : 0);
        return;
    }
    later(lateContentLook, [self, label] {
        // The island may have left the expanded state within the 0.3 s, and an empty lower part
        // would then mean nothing.
        if (!self || self->applied_ != IslandPresentation::expanded) return;
        const FrameWatch::Reading reading = self->readFrame(IslandPresentation::expanded);
        if (reading.contentBelowBar == 0) FrameWatch::report({FrameWatch::Problem::lateContent}, label, reading);
    });
}

}  // namespace corvane
