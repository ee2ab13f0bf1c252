// The frame-loop diagnostic: many opens, closes, tab walks and full-screen changes in a row, each
// move sampled frame by frame, with the problems counted at the end.
#include <QString>
#include <cstdio>
#include <deque>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandSelfCheck/IslandSelfCheck.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// Used when --frame-loop has no number after it. A number that is given replaces it, and
// runFrameLoop raises anything below 1 to 1.
constexpr int64_t defaultCycles = 200;
constexpr double toggleWait = 0.6;
constexpr double tabWait = 0.8;
constexpr double fullScreenWait = 0.6;
// A step that asks for no wait lets the next one run at once.
constexpr double noWait = -1;

const Logger& loopLog() { return Log::category("frame-loop"); }

}  // namespace

// State of one run, shared by the steps that need it. Steps form a queue that is refilled one
// cycle at a time, so the queue is empty only between cycles and at the end.
struct IslandSelfCheck::FrameLoop {
    // A step acts and says how long to wait after it.
    using Step = std::function<double()>;
    int64_t total = 1;
    int64_t cycle = 0;
    // Counts only the full-screen switches, two per cycle: 200 cycles give 400. Toggles and tab
    // choices are not in it.
    int64_t changes = 0;
    // The problem count runs for the whole process, so the run's own problems are the difference
    // from this value.
    int problemsAtStart = 0;
    std::deque<Step> steps;
    std::function<void()> done;
};

// Returns nothing when the flag is absent, which is how a caller tells "no loop" from a loop of
// the default length. Text after the flag that is no decimal number, such as another option, also
// gives 200 cycles.
std::optional<int64_t> IslandSelfCheck::frameLoopCycles(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--frame-loop"));
    if (at < 0) return std::nullopt;
    if (at + 1 < arguments.size()) {
        bool ok = false;
        const qlonglong count = arguments[at + 1].toLongLong(&ok, 10);
        if (ok) return int64_t(count);
    }
    return defaultCycles;
}

void IslandSelfCheck::runFrameLoop(int64_t cycles, std::function<void()> done) {
    loopLog().notice("frame loop: " + std::to_string(cycles) + " cycles starting");
    frameLoop_ = std::make_shared<FrameLoop>();
    frameLoop_->problemsAtStart = FrameWatch::problemCount();
    frameLoop_->total = std::max<int64_t>(cycles, 1);
    frameLoop_->done = std::move(done);
    // From here on each move to a visible state is sampled frame by frame, and so is every second
    // tab change on the open panel; the last step switches this off.
    watchesEveryFrame_ = true;
    nextFrameLoopStep();
}

void IslandSelfCheck::nextFrameLoopStep() {
    // This copy keeps the state alive through the finishing branch, which clears frameLoop_ and
    // then still reads the totals and calls done.
    const std::shared_ptr<FrameLoop> loop = frameLoop_;
    if (!loop) return;
    IslandMoveSource* island = &island_;
    const auto toggle = [island] { island->togglePanel(); };
    // Queues one cycle: close if open, open, walk the tabs, close, enter and leave full screen,
    // then log progress.
    if (loop->steps.empty() && loop->cycle < loop->total) {
        const int64_t cycle = ++loop->cycle;
        // The toggles only flip the panel, so a cycle has to start from a panel that is not
        // expanded. Without this step an open panel would be closed by the next toggle and the tab
        // walk would run on a closed one.
        loop->steps.push_back([island, toggle] {
            if (island->applied() != IslandPresentation::expanded) return noWait;
            toggle();
            return toggleWait;
        });
        loop->steps.push_back([toggle] {
            toggle();
            return toggleWait;
        });
        // The tabs as they are when the walk begins, each selected in turn unless it already is.
        loop->steps.push_back([island, loop] {
            const std::vector<IslandTab> tabs = island->tabsShown();
            // Walked backwards because each step goes to the front of the queue: tabs A, B, C are
            // pushed as C, B, A and run as A, B, C, ahead of the closing toggle already queued.
            for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab)
                loop->steps.push_front([island, tab = *tab] {
                    if (island->uiState().tab().selectedTab() == tab) return noWait;
                    island->uiState().tab().setSelectedTab(tab);
                    return tabWait;
                });
            return noWait;
        });
        loop->steps.push_back([toggle] {
            toggle();
            return toggleWait;
        });
        for (const bool fullScreen : {true, false})
            loop->steps.push_back([island, loop, fullScreen] {
                island->standInFullScreen(fullScreen);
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
    // Still empty after the refill above means that all cycles have run.
    if (loop->steps.empty()) {
        frameLoop_.reset();
        island_.standInFullScreen(false);
        const int problems = FrameWatch::problemCount() - loop->problemsAtStart;
        loopLog().notice("frame loop done: " + std::to_string(loop->total) + " cycles, " +
                         std::to_string(loop->changes) + " changes, " + std::to_string(problems) +
                         " problems, slowest look " + std::to_string(int64_t(FrameWatch::slowestMeasure())) + "ms");
        HoverTrace::note(island_.trace(), [&] {
            return "frame loop done: " + std::to_string(loop->total) + " cycles, " + std::to_string(loop->changes) +
                   " changes, " + std::to_string(problems) + " problems";
        });
        watchesEveryFrame_ = false;
        if (loop->done) loop->done();
        return;
    }
    // Taken off the queue before it runs, because the tab walk pushes to the front: popping
    // afterwards would remove the first tab's step instead of the walk itself.
    const FrameLoop::Step step = std::move(loop->steps.front());
    loop->steps.pop_front();
    const double wait = step();
    // A step without a wait goes straight on by recursion. The depth stays small, since each cycle
    // holds toggles that wait and so return to the event loop.
    if (wait < 0) {
        nextFrameLoopStep();
        return;
    }
    // The wait starts once the moves have settled, so a slow move lengthens the cycle instead of
    // running into the next step.
    island_.whenMovesSettle([this, wait] { later(wait, [this] { nextFrameLoopStep(); }); });
}

}  // namespace corvane
