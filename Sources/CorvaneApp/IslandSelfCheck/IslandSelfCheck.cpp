/*
 * Follows the island's moves and tab changes and checks what the panel shows afterwards. After a
 * move or tab change it takes a full reading, then a second one later that reports only new
 * faults. While each frame is watched, a sampler also records the panel's height on the animation
 * beat, and the next move is held back until that series is reported. Two pieces of state tie this
 * together: frameCheckGeneration_ makes older looks give way to newer ones, and samplersRunning_
 * keeps the costly readings waiting until sampling ends.
 */
#include "CorvaneApp/IslandSelfCheck/IslandSelfCheck.hpp"

#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandSelfCheck/IslandGeometryProbe.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"

namespace corvane {

namespace {

// A frame check's second look comes this long after the check began.
constexpr double secondLook = 1.2;
// Tab changes have timings of their own: the first look, the length of a sampling, and the single
// late content look, each counted in seconds from the change.
constexpr double tabSettle = 0.6;
constexpr double tabSampling = 0.6;
constexpr double lateContentLook = 0.3;
// Content counts from this far below the notch bar.
constexpr double belowBar = 6;
// The settle time of the frame watch after a move.
constexpr double moveWatchSettle = 0.35;

}  // namespace

// The tab state keeps a callback that holds this object's address, so the destructor has to take
// it back before the object goes.
IslandSelfCheck::IslandSelfCheck(IslandMoveSource& island) : island_(island) {
    island_.uiState().tab().setTabChanged([this] { watchTab(); });
}

IslandSelfCheck::~IslandSelfCheck() { island_.uiState().tab().setTabChanged(nullptr); }

// The returned pointer owns the check. `made`, if given, receives a plain pointer to it, and must
// itself still be valid when the factory is called.
std::function<std::unique_ptr<IslandMoveListener>(IslandMoveSource&)> IslandSelfCheck::factory(IslandSelfCheck** made) {
    return [made](IslandMoveSource& island) {
        auto check = std::make_unique<IslandSelfCheck>(island);
        if (made) *made = check.get();
        return std::unique_ptr<IslandMoveListener>(std::move(check));
    };
}

void IslandSelfCheck::later(double seconds, std::function<void()> callback) {
    // The place in the list is made first, so the callback knows which entry to remove. This
    // relies on slot staying valid while other entries come and go.
    auto slot = pending_.emplace(pending_.end());
    *slot = island_.clock().after(seconds, [this, slot, callback = std::move(callback)] {
        // The task is done: drop its handle (cancelling a finished task does nothing).
        std::unique_ptr<IslandClock::Task> done = std::move(*slot);
        // Removed before the callback runs, so the callback can schedule more work through this
        // same method.
        pending_.erase(slot);
        callback();
    });
}

// Keeps work that draws the whole panel out of the frames a sampler is timing, where it would show
// up as a gap. Queued callbacks run in order when the last sampler ends.
void IslandSelfCheck::quietly(std::function<void()> callback) {
    if (samplersRunning_ > 0) {
        afterSampling_.push_back(std::move(callback));
        return;
    }
    callback();
}

// Whether a sampler runs is asked when the delay is over, not when the call is made, so the
// callback may come later than `seconds` but not earlier.
void IslandSelfCheck::laterQuietly(double seconds, std::function<void()> callback) {
    later(seconds, [this, callback = std::move(callback)]() mutable { quietly(std::move(callback)); });
}

QWidget* IslandSelfCheck::panelWindow() const {
    IslandPanel* panel = island_.panel();
    return panel ? panel->window() : nullptr;
}

void IslandSelfCheck::moveBegan(IslandPresentation target) {
    // Looks still waiting from an earlier move or tab carry an older number and drop out, so they
    // do not judge the new move by the old target.
    ++frameCheckGeneration_;
    moveSamples_.reset();
    // A move to hidden is not sampled, and then moveSettled calls next without waiting.
    if (target != IslandPresentation::hidden && watchesEveryFrame_) moveSamples_ = startFrameSampler();
}

// Starts the checks of a finished move and decides when the next may begin: at once without a
// sampler, otherwise after its report.
void IslandSelfCheck::moveSettled(IslandPresentation target, std::function<void()> next) {
    if (HoverTrace::isEnabled(island_.trace())) {
        quietly([this] {
            for (const std::string& line : LayerProbe::report(panelWindow()))
                HoverTrace::note(island_.trace(), [&line] { return "probe(done) " + line; });
        });
        probeLayers();
    }
    probeGeometry(target);
    watchFrame(std::string(toString(target)), target, moveWatchSettle);
    // Taken out of the member, so this sampling is reported once and is not mistaken for the next
    // move's.
    const std::shared_ptr<FrameSampling> samples = std::move(moveSamples_);
    if (!samples) {
        next();
        return;
    }
    // The sampler ends 0.8 s after the move began; the next move waits for its report.
    std::weak_ptr<FrameSampling> weak = samples;
    // The callback is stored inside the sampling, so it holds only a weak pointer; a shared one
    // would make the sampling keep itself alive. If the sampling has already ended, this runs at
    // once.
    samples->whenFinished([this, target, weak, next = std::move(next)] {
        const auto sampling = weak.lock();
        if (!sampling) return;
        reportFrames(*sampling, target, std::string(toString(target)), false);
        next();
    });
}

// Draws the panel afresh and walks its widgets, which is why the callers here go through
// laterQuietly. It also updates lastShapeHeight_.
FrameWatch::Reading IslandSelfCheck::readFrame(IslandPresentation presentation) {
    FrameWatch::Reading reading;
    reading.presentation = presentation;
    IslandPanel* notch = island_.panel();
    PanelWindow* window = notch ? notch->window() : nullptr;
    // The panel's state and the presentation are compared by name. Without a panel the name is
    // "none".
    reading.kitAgrees = std::string(notch ? toString(notch->state()) : "none") == std::string(toString(presentation));
    const auto screen = island_.measuredScreen();
    if (screen) {
        const NotchMetrics metrics = screen->islandMetrics();
        reading.notchSize = QSizeF(metrics.notchWidth, metrics.notchHeight);
    }
    const bool expanded = presentation == IslandPresentation::expanded;
    reading.overflow = expanded ? island_.uiState().tab().panelOverflow() : 0;
    reading.glassGround = expanded && island_.glassGround();
    reading.hovering = notch && notch->isHovering();
    const auto started = std::chrono::steady_clock::now();
    if (window) {
        reading.windowPresent = true;
        reading.windowVisible = window->isVisible();
        // The native window's opacity is preferred; the widget's own value serves while there is
        // no native window.
        reading.windowAlpha = window->windowHandle() ? window->windowHandle()->opacity() : window->windowOpacity();
        reading.windowSize = QSizeF(window->size());
    }
    QWidget* content = panelContentView(window);
    // Nothing is drawn or walked for a hidden island, so the shape and the counts keep their empty
    // defaults.
    if (presentation != IslandPresentation::hidden && content) {
        if (const auto pixels = FrameWatch::Pixels::of(*content)) {
            reading.shape = pixels->shape();
            if (reading.shape) {
                // The line lies 6 points under the notch: for a notch of 32, content counts as
                // below the bar from under 38.
                const auto counts = pixels->content(*reading.shape, reading.notchSize.height() + belowBar);
                reading.content = counts.all;
                reading.contentBelowBar = counts.below;
            }
        }
        reading.fadedLayers = FrameWatch::fadedLayers(*content);
    }
    FrameWatch::noteMeasure(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    // Kept for the next tab change, whose sampling uses it as the height before. It is cleared
    // when nothing was drawn.
    lastShapeHeight_ = reading.shape ? std::optional<double>(reading.shape->height()) : std::nullopt;
    return reading;
}

// Takes two looks at the same state. After a move the first comes at 0.35 s and the second 0.85 s
// after it, 1.2 s in all, or later if a sampler holds them back. Starting a new watch cancels the
// looks of the one before.
void IslandSelfCheck::watchFrame(const std::string& label, IslandPresentation presentation, double settle) {
    const int generation = ++frameCheckGeneration_;
    laterQuietly(settle, [this, generation, label, presentation, settle] {
        if (frameCheckGeneration_ != generation) return;
        const FrameWatch::Reading first = readFrame(presentation);
        const std::vector<FrameWatch::Problem> seen = FrameWatch::problems(first);
        FrameWatch::report(seen, label, first, island_.trace());
        laterQuietly(secondLook - settle, [this, generation, label, presentation, seen] {
            // Asked again, because a move or tab change may have begun between the two looks.
            if (frameCheckGeneration_ != generation) return;
            const FrameWatch::Reading second = readFrame(presentation);
            // Only faults absent from the first look are reported, so a lasting fault is counted
            // once.
            std::vector<FrameWatch::Problem> late;
            for (FrameWatch::Problem problem : FrameWatch::problems(second))
                if (std::find(seen.begin(), seen.end(), problem) == seen.end()) late.push_back(problem);
            FrameWatch::report(late, label + " (late)", second, island_.trace());
        });
    });
}

void IslandSelfCheck::reportFrames(const FrameSampling& sampling, IslandPresentation presentation,
                                   const std::string& label, bool timingElsewhere) {
    const std::vector<FrameWatch::Sample>& samples = sampling.samples;
    // The last sampled height becomes the height before for the next tab change.
    lastShapeHeight_ = samples.empty() ? std::nullopt : std::optional<double>(samples.back().height);
    // The window's own paints since the sampling began.
    std::optional<PanelWindow::PaintTimes> paint;
    if (IslandPanel* panel = island_.panel())
        if (PanelWindow* window = panel->window()) paint = window->takePaintTimes();
    HoverTrace::note(island_.trace(), [&] {
        double widest = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            widest = std::max(widest, samples[i].time - samples[i - 1].time);
        char head[160];
        std::snprintf(head, sizeof head, "frames, widest gap %.0fms, ", widest * 1000);
        std::string line = head;
        if (paint) {
            std::snprintf(head, sizeof head, "painted %d, paint %.1fms each, widest %.1fms, apart up to %.0fms, ",
                          paint->frames, paint->frames ? paint->totalMilliseconds / paint->frames : 0.0,
                          paint->widestMilliseconds, paint->widestGapMilliseconds);
            line += head;
        }
        line += label;
        // The height before is no frame of the move: it opens the series and takes no part in the gaps.
        if (sampling.heightBefore) {
            std::snprintf(head, sizeof head, " from %.0f", *sampling.heightBefore);
            line += head;
        }
        line += ": ";
        // A sample reads as height@milliseconds, with a dot when no content shows: 412 points at
        // 0.033 s is "412@33", or "412·@33" while empty.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            char sample[64];
            std::snprintf(sample, sizeof sample, "%.0f%s@%.0f", samples[i].height,
                          samples[i].hasContent ? "" : "\u00B7", samples[i].time * 1000);
            line += (i ? " " : "") + std::string(sample);
        }
        return line;
    });
    const bool glassGround = presentation == IslandPresentation::expanded && island_.glassGround();
    const bool reduceMotion = island_.reducesMotion();
    std::vector<FrameWatch::Sample> series;
    // Placed at time 0 and marked as having content, so the glass filter keeps it and it cannot
    // add to a run of empty samples. It lets a leap between the old height and the first frame be
    // seen.
    if (sampling.heightBefore) series.push_back({0, *sampling.heightBefore, true});
    series.insert(series.end(), samples.begin(), samples.end());
    std::vector<FrameWatch::Problem> found =
        FrameWatch::motionProblems(series, presentation, glassGround, reduceMotion);
    // For a sampled tab change the late content verdict is dropped; watchTab tests for that on the
    // changes it does not sample.
    if (timingElsewhere)
        found.erase(std::remove(found.begin(), found.end(), FrameWatch::Problem::lateContent), found.end());
    FrameWatch::report(found, label + " (frames)", std::nullopt, island_.trace());
}

void IslandSelfCheck::startPaintTimes() {
    IslandPanel* panel = island_.panel();
    PanelWindow* window = panel ? panel->window() : nullptr;
    if (!window) return;
    window->setTimesPaints(true);
    // The result is dropped here; reportFrames makes the same call at the end of the sampling and
    // prints what it gets.
    window->takePaintTimes();
}

std::shared_ptr<FrameSampling> IslandSelfCheck::startFrameSampler() {
    startPaintTimes();
    auto sampling = std::make_shared<FrameSampling>();
    const auto screen = island_.measuredScreen();
    const double notchHeight = screen ? screen->islandMetrics().notchHeight : 0;
    // Raised before sampling starts and lowered once in sampleFrames when the time is up. Whoever
    // calls sampleFrames must raise it, or queued work would run too early or not at all.
    ++samplersRunning_;
    sampleFrames(sampling, island_.clock().now(), notchHeight);
    return sampling;
}

void IslandSelfCheck::sampleFrames(std::shared_ptr<FrameSampling> sampling, Date start, double notchHeight) {
    // The samples come on the animations' frame beat, from the first of the move on: what the panel
    // shows between two frames, never a frame half painted nor a sample held up by one.
    auto slot = pending_.emplace(pending_.end());
    *slot = island_.clock().everyFrame([this, slot, sampling, start, notchHeight] {
        // Samples until the duration has passed; the first beat after that ends the sampling and
        // takes no sample.
        if (island_.clock().now().secondsSince(start) < sampling->duration) {
            takeSample(*sampling, start, notchHeight);
            return;
        }
        // The handle leaves the list before any callback runs, since those may add entries; `done`
        // holds it until this function returns.
        std::unique_ptr<IslandClock::Task> done = std::move(*slot);
        pending_.erase(slot);
        // What waited runs before the report, which may begin the next move and its sampler.
        if (--samplersRunning_ == 0) {
            // Moved to a local list first, so a callback that queues more work does not change the
            // list being walked.
            std::vector<std::function<void()>> waiting = std::move(afterSampling_);
            afterSampling_.clear();
            for (auto& callback : waiting) callback();
        }
        // Comes even while another sampler still runs; only the queued readings wait for all of
        // them.
        sampling->finish();
    });
}

// A missing panel or unreadable picture adds no sample and leaves a gap in the series, whereas a
// panel with nothing drawn adds one of height 0. Only the top 520 points are read, so anything
// taller shows as about 520.
void IslandSelfCheck::takeSample(FrameSampling& sampling, Date start, double notchHeight) {
    QWidget* content = panelContentView(panelWindow());
    if (!content) return;
    const auto pixels = FrameWatch::Pixels::shown(*content, FrameSampling::band);
    if (!pixels) return;
    FrameWatch::Sample sample;
    sample.time = island_.clock().now().secondsSince(start);
    if (const auto& shape = pixels->shape()) {
        sample.height = shape->height();
        sample.hasContent = pixels->content(*shape, notchHeight + belowBar).below > 0;
    }
    sampling.samples.push_back(sample);
}

void IslandSelfCheck::probeGeometry(IslandPresentation presentation) {
    if (!std::getenv("CORVANE_DEBUG")) return;
    const auto screen = island_.measuredScreen();
    if (!screen) return;
    const std::string label = std::string(toString(presentation));
    // The screen is the one measured when the move settled, while the panel is looked up when the
    // delay is over, as it may have gone by then.
    laterQuietly(0.5, [this, label, screen] {
        IslandPanel* panel = island_.panel();
        IslandGeometryProbe::dump(label, *screen, panel ? panel->window() : nullptr);
    });
}

// Repeats the probe that moveSettled takes at once, so the trace shows whether an abnormal layer
// was passing or stayed. Later moves do not cancel it.
void IslandSelfCheck::probeLayers() {
    laterQuietly(secondLook, [this] {
        for (const std::string& line : LayerProbe::report(panelWindow()))
            HoverTrace::note(island_.trace(), [&line] { return "probe(+1.2s) " + line; });
    });
}

// Runs on each tab change. Every change gets the two looks of watchFrame; while every frame is
// watched and the panel is expanded, it also gets either a sampling or a single early look for
// content.
void IslandSelfCheck::watchTab() {
    const auto applied = island_.applied();
    if (!applied) return;
    const std::string label = "tab " + std::string(toString(island_.uiState().tab().selectedTab()));
    watchFrame(label, *applied, tabSettle);
    if (!watchesEveryFrame_ || applied != IslandPresentation::expanded) return;
    // The flag flips each time, so sampled and unsampled changes alternate. The early look draws
    // the whole panel and would disturb a sampling, so one change does not get both.
    const bool sampleThisTime = !tabFramesTurn_;
    tabFramesTurn_ = !tabFramesTurn_;
    if (sampleThisTime) {
        auto sampling = std::make_shared<FrameSampling>();
        sampling->duration = tabSampling;
        // A tab change has no frame from before it, so the height last read or sampled stands in
        // for one.
        sampling->heightBefore = lastShapeHeight_;
        std::weak_ptr<FrameSampling> weak = sampling;
        sampling->whenFinished([this, weak, label] {
            const auto done = weak.lock();
            if (done) reportFrames(*done, IslandPresentation::expanded, label, true);
        });
        const auto screen = island_.measuredScreen();
        startPaintTimes();
        // Counted here because this path does not go through startFrameSampler. The first look
        // above, due at 0.6 s, waits if the sampling is still going.
        ++samplersRunning_;
        sampleFrames(sampling, island_.clock().now(), screen ? screen->islandMetrics().notchHeight : 0);
        return;
    }
    laterQuietly(lateContentLook, [this, label] {
        // The panel may have closed during the delay, and an absent panel is no late content.
        if (island_.applied() != IslandPresentation::expanded) return;
        const FrameWatch::Reading reading = readFrame(IslandPresentation::expanded);
        // One empty reading is enough here, unlike the three empty samples in a row that
        // motionProblems asks for.
        if (reading.contentBelowBar == 0)
            FrameWatch::report({FrameWatch::Problem::lateContent}, label, reading, island_.trace());
    });
}

}  // namespace corvane
