// The frame-loop diagnostic: many opens, closes, tab walks and full-screen changes in a row, each
// move sampled frame by frame, with the problems counted at the end.
#include <QString>
#include <cstdio>
#include <deque>

#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// Used when the flag stands alone or is followed by a word that is not a number.
constexpr int64_t defaultCycles = 200;
// These waits start once the panel's moves have settled, not when the step acts, because
// nextFrameLoopStep() arms them inside whenMovesSettle().
constexpr double toggleWait = 0.6;
constexpr double tabWait = 0.8;
constexpr double fullScreenWait = 0.6;
// A step that asks for no wait lets the next one run at once.
constexpr double noWait = -1;

const Logger& loopLog() { return Log::category("frame-loop"); }

}  // namespace

// One run's state, shared by the controller and the queued steps. The cycle number advances when a
// batch of steps is queued, not when the batch has finished.
struct IslandController::FrameLoop {
    // A step acts and says how long to wait after it.
    using Step = std::function<double()>;
    int64_t total = 1;
    int64_t cycle = 0;
    int64_t changes = 0;
    // FrameWatch's count is not reset for a run, so the reports subtract this starting value.
    int problemsAtStart = 0;
    // Holds the steps of one cycle at most, and is refilled when it runs empty.
    std::deque<Step> steps;
    std::function<void()> done;
};

// "--frame-loop 50" gives 50, while "--frame-loop" and "--frame-loop fast" give 200. Without the
// flag the result is nullopt. Zero and negative numbers are returned as they are; runFrameLoop()
// raises them to 1.
std::optional<int64_t> IslandController::frameLoopCycles(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--frame-loop"));
    if (at < 0) return std::nullopt;
    if (at + 1 < arguments.size()) {
        bool ok = false;
        const qlonglong count = arguments[at + 1].toLongLong(&ok, 10);
        if (ok) return int64_t(count);
    }
    return defaultCycles;
}

void IslandController::runFrameLoop(int64_t cycles, std::function<void()> done) {
    loopLog().notice("frame loop: " + std::to_string(cycles) + " cycles starting");
    frameLoop_ = std::make_shared<FrameLoop>();
    frameLoop_->problemsAtStart = FrameWatch::problemCount();
    frameLoop_->total = std::max<int64_t>(cycles, 1);
    frameLoop_->done = std::move(done);
    watchesEveryFrame_ = true;
    nextFrameLoopStep();
}

// Runs one step and arranges the next, refilling the queue at the start of a cycle. A cycle closes
// an open island, opens it, walks the tabs, closes it, then enters and leaves full screen.
void IslandController::nextFrameLoopStep() {
    const std::shared_ptr<FrameLoop> loop = frameLoop_;
    if (!loop) return;
    QPointer<IslandController> self(this);
    const auto toggle = [self] {
        if (!self) return;
        if (self->applied_ == IslandPresentation::expanded) {
            self->collapseExplicitly();
        } else {
            self->stickyExpand_ = true;
            self->apply();
        }
    };
    if (loop->steps.empty() && loop->cycle < loop->total) {
        const int64_t cycle = ++loop->cycle;
        // The toggles below assume a closed island, so one left open is closed first.
        loop->steps.push_back([self, toggle] {
            if (!self || self->applied_ != IslandPresentation::expanded) return noWait;
            toggle();
            return toggleWait;
        });
        loop->steps.push_back([toggle] {
            toggle();
            return toggleWait;
        });
        // The tabs as they are when the walk begins, each selected in turn unless it already is.
        loop->steps.push_back([self, loop] {
            if (!self) return noWait;
            bool known = false;
            const std::vector<IslandTab> tabs = self->visibleTabs(known);
            // Pushing to the front in reverse keeps the order: for tabs A, B, C the pushes are C,
            // B, A and A runs first. The walk thus comes before the closing toggle already queued
            // behind it.
            for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab)
                loop->steps.push_front([self, tab = *tab] {
                    if (!self || self->uiState_->selectedTab() == tab) return noWait;
                    self->uiState_->setSelectedTab(tab);
                    return tabWait;
                });
            return noWait;
        });
        loop->steps.push_back([toggle] {
            toggle();
            return toggleWait;
        });
        for (const bool fullScreen : {true, false})
            loop->steps.push_back([self, loop, fullScreen] {
                if (!self) return noWait;
                self->frameLoopFullScreen_ = fullScreen;
                self->apply();
                ++loop->changes;
                return fullScreenWait;
            });
        loop->steps.push_back([loop, cycle] {
            if (cycle % 25 == 0)
                loopLog().notice("frame loop: " + std::to_string(cycle) + "/" + std::to_string(loop->total) +
                                 ", problems " + std::to_string(FrameWatch::problemCount() - loop->problemsAtStart));
            return noWait;
        });
    }
    if (loop->steps.empty()) {
        // Cleared before done() is called, so done() may start another run; the local pointer
        // keeps this one's numbers readable.
        frameLoop_.reset();
        frameLoopFullScreen_ = false;
        apply();
        const int problems = FrameWatch::problemCount() - loop->problemsAtStart;
        loopLog().notice("frame loop done: " + std::to_string(loop->total) + " cycles, " +
                         std::to_string(loop->changes) + " changes, " + std::to_string(problems) +
                         " problems, slowest look " + std::to_string(int64_t(FrameWatch::slowestMeasure())) + "ms");
        HoverTrace::note([&] {
            return "frame loop done: " + std::to_string(loop->total) + " cycles, " + std::to_string(loop->changes) +
                   " changes, " + std::to_string(problems) + " problems";
        });
        watchesEveryFrame_ = false;
        if (loop->done) loop->done();
        return;
    }
    // Taken off the queue before it runs, because the tab step pushes new steps to the front and a
    // later pop would remove one of those.
    const FrameLoop::Step step = std::move(loop->steps.front());
    loop->steps.pop_front();
    const double wait = step();
    // The step may have led to the controller's destruction.
    if (!self) return;
    if (wait < 0) {
        nextFrameLoopStep();
        return;
    }
    whenMovesSettle([self, wait] {
        if (self)
            self->later(wait, [self] {
                if (self) self->nextFrameLoopStep();
            });
    });
}

}  // namespace corvane
