/*
 * Follows a left-button drag on the desktop, opens the layout strip when a moving window is
 * brought to the island and places the window on release. A press clears the old state and takes a
 * first look; drag reports and a timer then share one step, which first finds out whether a window
 * is moving and after that drives the strip and the preview. The release schedules the placement
 * and clears the state again.
 */
#include "CorvaneApp/WindowLayouts/WindowDragToIsland.hpp"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

WindowDragToIsland::WindowDragToIsland(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      strip_(services_.layer, services_.reduceMotion),
      outline_(services_.layer) {
    // The default clock counts in seconds, the unit of kLookInterval, and is steady, so setting
    // the system time cannot disturb the intervals.
    if (!services_.now)
        services_.now = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    lookAgain_.setSingleShot(true);
    connect(&lookAgain_, &QTimer::timeout, this, [this] {
        // Counts looks made without pointer motion. dragged() sets it back to 0, so a resting
        // pointer is looked at a limited number of times.
        ++quietLooks_;
        follow();
    });
}

void WindowDragToIsland::start() {
    // A second start would connect the signals twice and handle each press, motion and release
    // twice.
    if (started_ || !services_.desktop) return;
    started_ = true;
    connect(services_.desktop, &DesktopPointer::leftPressed, this, &WindowDragToIsland::pressed);
    connect(services_.desktop, &DesktopPointer::leftDragged, this, &WindowDragToIsland::dragged);
    connect(services_.desktop, &DesktopPointer::leftReleased, this, &WindowDragToIsland::released);
}

LayoutPoint WindowDragToIsland::pointer() const { return WindowMover::screenPoint(services_.desktop->position()); }

void WindowDragToIsland::pressed() {
    // Runs before the checks, so a press that is then ignored still clears what an earlier drag
    // left behind.
    reset();
    if (!services_.model->isEnabled() || !services_.model->mover().isTrusted()) return;
    drag_.pressed();
    // The first look, where the press is still on the title bar: the first motion the desktop
    // reports may already have carried the window, and the pointer with it, past that.
    follow();
    // The first look may have scheduled another; stopping it means a plain click without motion
    // causes no further looks.
    lookAgain_.stop();
}

// Stopping the timer matters as much as clearing the fields: a pending look would otherwise run
// follow() after the drag has ended.
void WindowDragToIsland::reset() {
    closeStrip();
    drag_ = WindowDrag{};
    lastLook_.reset();
    lookAgain_.stop();
    quietLooks_ = 0;
    window_.reset();
}

void WindowDragToIsland::closeStrip() {
    picker_.reset();
    strip_.hide();
    outline_.hide();
}

void WindowDragToIsland::dragged() {
    quietLooks_ = 0;
    follow();
}

void WindowDragToIsland::follow() {
    const LayoutPoint p = pointer();
    WindowMover& mover = services_.model->mover();
    if (!drag_.isMovingWindow) {
        const double now = services_.now();
        // Limits how often the window is queried. With an interval of 0.1 s, a motion 0.03 s after
        // the last look is put off to the timer instead of being dropped.
        if (lastLook_ && now - *lastLook_ < kLookInterval) return lookLater();
        lastLook_ = now;
        auto front = mover.frontWindow();
        // The tests run left to right: the frame needs a front window, and full screen is asked
        // about only once the sample has passed.
        if (!front || !drag_.sample(p, mover.frame(*front)) || mover.isFullScreen(*front)) return lookLater();
        // Moving: a pointer already resting on the island opens the strip at once.
        window_ = front;
    }
    // Without a window taken over above, for instance because it was full screen, no strip opens.
    if (!window_) return;
    auto island = services_.islandScreen ? services_.islandScreen() : std::nullopt;
    if (!island) return;
    // An open strip keeps the picker it was shown with; a fresh one is built from the island's
    // current geometry while the strip is closed.
    WindowLayoutPicker picker = picker_ ? *picker_ : WindowLayoutPicker(island->screen.frame, island->notchHeight);
    if (picker_) {
        // Opening asks reaches() and staying open asks holds(). Leaving closes the strip but keeps
        // window_, so coming back in the same drag opens it again.
        if (!picker.holds(p)) {
            closeStrip();
            HoverTrace::note(services_.trace, [] { return "layout strip: closed without a drop"; });
            return;
        }
    } else {
        if (!picker.reaches(p)) return;
        picker_ = picker;
        strip_.show(picker);
    }
    const auto layout = picker.layout(p);
    strip_.hover(layout);
    // Between tiles the strip stays open and only the preview goes.
    if (!layout) {
        outline_.hide();
        return;
    }
    outline_.show(WindowLayouts::frame(*layout, island->screen.visible),
                  QString::fromStdString(WindowLayouts::name(*layout)));
    // The strip stays above the preview that may reach under it.
    if (strip_.view()) strip_.view()->raise();
}

void WindowDragToIsland::lookLater() {
    if (!drag_.isPressed || drag_.isMovingWindow || lookAgain_.isActive() || quietLooks_ >= kQuietLooks) return;
    const double since = lastLook_ ? services_.now() - *lastLook_ : 0;
    // Waits out the rest of the interval: 0.03 s into an interval of 0.1 s gives 70 ms. The clamp
    // keeps the wait within one interval, and it lasts at least 1 ms.
    lookAgain_.start(std::max(1, int(std::lround((kLookInterval - std::clamp(since, 0.0, kLookInterval)) * 1000))));
}

void WindowDragToIsland::released() {
    auto island = services_.islandScreen ? services_.islandScreen() : std::nullopt;
    if (window_ && picker_ && island) {
        if (auto layout = picker_->layout(pointer())) {
            // The window manager ends its move on the same release: place the window once it has.
            QPointer<WindowLayoutModel> model(services_.model);
            // The delayed drop does not use this object, so it takes the pointer along; the trace
            // has to live until the drop has run.
            const HoverTrace* trace = services_.trace;
            const std::string name = WindowLayouts::toString(*layout);
            HoverTrace::note(trace, [&name] { return "layout strip: dropping on " + name; });
            // Window, layout and screen are copied into the call because reset() clears the drag's
            // state before the delay ends. With the model as context, the call is dropped if the
            // model is destroyed first.
            QTimer::singleShot(kDropDelayMilliseconds, services_.model,
                               [model, trace, name, window = *window_, layout = *layout, screen = island->screen] {
                                   if (!model) return;
                                   const auto notPlaced = [trace](const char* why) {
                                       HoverTrace::note(
                                           trace, [why] { return std::string("layout strip: not dropped, ") + why; });
                                   };
                                   WindowMover& mover = model->mover();
                                   // Asked again here, since the window may have gone full screen
                                   // or closed during the delay.
                                   if (mover.isFullScreen(window)) return notPlaced("the window is full screen");
                                   // The old frame has to be read before the move, as remember()
                                   // needs both.
                                   auto was = mover.frame(window);
                                   if (!was) return notPlaced("the window is gone");
                                   const LayoutRect target = WindowLayouts::frame(layout, screen.visible);
                                   auto now = mover.move(window, target, screen.visible);
                                   if (!now) return notPlaced("the window did not move");
                                   // Records the frame that move() returned, not the target that
                                   // was asked for.
                                   model->remember(window, *was, *now);
                                   HoverTrace::note(trace, [&name] { return "layout strip: dropped on " + name; });
                               });
        } else {
            HoverTrace::note(services_.trace, [] { return "layout strip: released off the tiles, no drop"; });
        }
    }
    // Runs with or without a drop, so the strip and the preview never outlast the button.
    reset();
}

}  // namespace corvane

#include "moc_WindowDragToIsland.cpp"
