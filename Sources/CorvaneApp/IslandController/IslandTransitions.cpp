// How a resolved presentation reaches the panel: the side effects that happen at once, the queue
// of panel moves (one in flight at a time, a superseded one skipped), the conversion gate around
// each move and the follow-up checks after it.
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <utility>

#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Island/CompactIsland.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// How long the panel counts as converting after the kit has settled, so outgoing content stays.
constexpr double conversionSettleSeconds = 0.25;

const char* flagText(bool value) { return value ? "true" : "false"; }

}  // namespace

void IslandController::later(double seconds, std::function<void()> callback) {
    auto slot = pending_.emplace(pending_.end());
    QPointer<IslandController> self(this);
    *slot = services_.clock->after(seconds, [self, slot, callback = std::move(callback)] {
        if (!self) return;
        // The task is done: drop its handle (cancelling a finished task does nothing).
        std::unique_ptr<IslandClock::Task> done = std::move(*slot);
        self->pending_.erase(slot);
        callback();
    });
}

std::optional<Date> IslandController::callNotesReadyAt() const {
    if (!env_.callNotes) return std::nullopt;
    if (services_.defaults) {
        const auto enabled = services_.defaults->value("meetings.enabled");
        if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return std::nullopt;
    }
    const auto glance = env_.callNotes->glance();
    if (!glance || glance->isWriting()) return std::nullopt;
    return env_.callNotes->glanceAt();
}

// Drops what the island knows of the pointer; the callers recompute.
void IslandController::forgetHover() {
    hoverLastActed_ = false;
    hoverExpand_ = false;
}

void IslandController::transition(IslandPresentation target) {
    if (applied_ == target || !panel_) {
        clearLeavingStates();
        return;
    }
    const std::optional<IslandPresentation> previous = applied_;
    if (target == IslandPresentation::hidden) forgetHover();
    applied_ = target;
    transitionSideEffects(previous, target);
    moves_.push_back(target);
    if (!moving_) runNextMove();
}

void IslandController::transitionSideEffects(std::optional<IslandPresentation> previous, IslandPresentation target) {
    const bool expanded = target == IslandPresentation::expanded;
    const bool wasExpanded = previous == IslandPresentation::expanded;
    if (services_.moments) {
        const Date now = services_.clock->now();
        // An island that opens for a drag into the drop box plays nothing.
        if (expanded && !wasExpanded && !uiState_->drop().dropBox())
            services_.moments->announce(Moment::islandOpened, std::nullopt, now);
        if (wasExpanded && !expanded) services_.moments->announce(Moment::islandClosed, std::nullopt, now);
    }
    if (previous && target < *previous) {
        if (env_.calendar) env_.calendar->clearPickedDay();
        uiState_->tab().setAskingYou(false);
    }
    if (env_.systemStats) env_.systemStats->setPanelVisible(expanded);
    if (env_.sound) {
        int64_t count = 0;
        if (expanded) {
            count = env_.appVolume ? env_.appVolume->shownSlots(4) : 0;
            if (env_.audioOutput && env_.audioOutput->volume()) ++count;
        }
        env_.sound->setPanelVisible(expanded, count);
    }
}

void IslandController::warmUpTabs() {
    if (!expanded_) return;
    expanded_->warmUpTabs();
    warmUpWhenStill();
}

// One tab per turn of the event loop, each only while the island stands still out of sight:
// drawing a tab takes a few milliseconds, which the frames of a move have no room for. While the
// island is open, or its panel holds something else, the tabs wait for the next move to settle.
void IslandController::warmUpWhenStill() {
    QPointer<IslandController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->expanded_ || !self->expanded_->tabsToWarmUp()) return;
        if (self->movesPending() || !self->expanded_->canWarmUp()) {
            self->settleWaiters_.push_back([self] {
                if (self) self->warmUpWhenStill();
            });
            return;
        }
        if (self->expanded_->warmUpNextTab()) self->warmUpWhenStill();
    });
}

std::shared_ptr<void> IslandController::clearScreen(std::function<void()> ready) {
    ++screenHolds_;
    HoverTrace::note(trace(), [] { return std::string("screen clear for a picture: closing"); });
    collapseExplicitly();
    auto pending = std::make_shared<std::function<void()>>(std::move(ready));
    // Whichever comes first, the settled close or the second's grace, starts the picture.
    const auto fire = [pending] {
        if (auto run = std::exchange(*pending, nullptr)) QTimer::singleShot(0, std::move(run));
    };
    later(1.0, fire);
    QPointer<IslandController> self(this);
    whenMovesSettle([self, fire] {
        if (self) HoverTrace::note(self->trace(), [] { return std::string("screen clear for a picture: closed"); });
        fire();
    });
    return std::shared_ptr<void>(nullptr, [self](void*) {
        if (!self || self->screenHolds_ == 0) return;
        --self->screenHolds_;
        HoverTrace::note(self->trace(), [] { return std::string("screen clear for a picture: released"); });
    });
}

void IslandController::whenMovesSettle(std::function<void()> done) {
    if (!movesPending()) {
        if (done) done();
        return;
    }
    settleWaiters_.push_back(std::move(done));
}

void IslandController::runNextMove() {
    while (!moves_.empty()) {
        const IslandPresentation target = moves_.front();
        moves_.pop_front();
        if (applied_ != target) {
            HoverTrace::note(trace(), [&] {
                return std::string("kit → ") + std::string(toString(target)) + " SKIPPED, superseded by " +
                       (applied_ ? std::string(toString(*applied_)) : "none");
            });
            continue;
        }
        moving_ = true;
        pinPanelAppearance(target);
        const Date began = services_.clock->now();
        const auto screen = targetPanelScreen();
        HoverTrace::note(trace(), [&] {
            return std::string("kit → ") + std::string(toString(target)) +
                   " begins  kitWas=" + toString(panel_->state()) +
                   "  screen=" + (screen ? screen->name : std::string("NONE")) +
                   " notched=" + flagText(screen && screen->hasNotch());
        });
        beginConversionGate();
        syncPanelMotion(target == IslandPresentation::expanded);
        if (moveListener_) moveListener_->moveBegan(target);
        QPointer<IslandController> self(this);
        const auto done = [self, target, began] {
            if (self) self->finishMove(target, began);
        };
        if (target == IslandPresentation::hidden)
            panel_->hide(done);
        else if (!screen)
            done();
        else if (target == IslandPresentation::compact)
            panel_->compact(*screen, done);
        else
            panel_->expand(*screen, done);
        return;
    }
    // Nothing more to move: whoever waits for the queue goes on.
    auto waiters = std::move(settleWaiters_);
    settleWaiters_.clear();
    for (auto& waiter : waiters)
        if (waiter) waiter();
}

void IslandController::finishMove(IslandPresentation target, Date began) {
    endConversionGateSoon();
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    if (target != IslandPresentation::hidden && window && window->windowHandle()) {
        const double alpha = window->windowHandle()->opacity();
        if (alpha < 1) {
            HoverTrace::note(trace(), [alpha] {
                char line[64];
                std::snprintf(line, sizeof line, "repairing stranded alpha %.2f → 1", alpha);
                return std::string(line);
            });
            window->windowHandle()->setOpacity(1);
        }
    }
    HoverTrace::note(trace(), [&] {
        const char* kit = toString(panel_->state());
        char timing[64];
        std::snprintf(timing, sizeof timing, " done in %.2fs", services_.clock->now().secondsSince(began));
        return std::string("kit → ") + std::string(toString(target)) + timing + "  kitNow=" + kit +
               (std::string(kit) != std::string(toString(target)) ? "  \u26A0\uFE0E DISAGREES" : "") + "  " +
               describePanelWindow();
    });
    adoptRebuiltPanel(target);
    if (target == IslandPresentation::expanded && wantsKeyboard_) {
        wantsKeyboard_ = false;
        if (window) window->setRefusesKeyStatus(false);
        if (panel_) panel_->takeKeyboard();
        syncKeyboardHeld();
    }
    if (!moveListener_) {
        afterMove(target);
        return;
    }
    QPointer<IslandController> self(this);
    moveListener_->moveSettled(target, [self, target] {
        if (self) self->afterMove(target);
    });
}

void IslandController::afterMove(IslandPresentation) {
    moving_ = false;
    runNextMove();
}

// Opening springs out a little slower than closing; a change between compact and expanded goes
// straight across with the motion of where it is heading, and the content only fades.
void IslandController::syncPanelMotion(bool growing) {
    if (!panel_) return;
    const bool reduce = services_.reduceMotion && services_.reduceMotion();
    const PanelAnimation opening = reduce ? PanelAnimation::easeInOut(0.3) : PanelAnimation::spring(0.4, 1.0);
    const PanelAnimation closing = reduce ? PanelAnimation::easeInOut(0.25) : PanelAnimation::spring(0.32, 1.0);
    panel_->transitionConfiguration = {opening, closing, growing ? opening : closing, true};
    panel_->setContentTransition(ContentTransition{});
}

void IslandController::beginConversionGate() {
    convertingSettleTask_.reset();
    uiState_->keyboard().setPanelConverting(true);
}

void IslandController::endConversionGateSoon() {
    QPointer<IslandController> self(this);
    convertingSettleTask_ = services_.clock->after(conversionSettleSeconds, [self] {
        if (!self) return;
        self->uiState_->keyboard().setPanelConverting(false);
        self->clearLeavingStates();
    });
}

}  // namespace corvane
