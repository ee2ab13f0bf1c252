/*
 * Moves one top-of-screen window between hidden, compact and expanded. expand() and compact() go
 * through move(), which converts the window already on that screen or builds a new one; hide()
 * ends in a delayed close that a later move can cancel. State changes pass through setState(),
 * which refreshes the outline before it tells listeners. Waits run on timers_, and callbacks that
 * touch the presenter or its window check the shared alive_ flag or a QPointer first. The outline
 * reaches the window system from the root view, or is computed here when there is none.
 */
#include "IslandKit/Panel/IslandPanel.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "IslandKit/Panel/DeviceOutline.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

IslandPanel::IslandPanel(PanelHoverBehavior hoverBehavior, PanelStyle style, QWidget* expanded, QWidget* compactLeading,
                         QWidget* compactTrailing, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer)
    : hoverBehavior_(hoverBehavior),
      style_(style),
      expanded_(expanded),
      compactLeading_(compactLeading),
      compactTrailing_(compactTrailing),
      timers_(std::move(timers)),
      layer_(layer) {}

// Timer callbacks hold their own reference to the alive_ flag, so clearing it first turns those
// still waiting into no-ops. The contents are QPointers: one that was destroyed along with the
// window reads null here and is not deleted twice.
IslandPanel::~IslandPanel() {
    *alive_ = false;
    deinitializeWindow();
    delete expanded_.data();
    delete compactLeading_.data();
    delete compactTrailing_.data();
}

void IslandPanel::setDisableCompactLeading(bool off) {
    if (off == disableCompactLeading_) return;
    disableCompactLeading_ = off;
    emit disableCompactLeadingChanged(off);
}

void IslandPanel::setDisableCompactTrailing(bool off) {
    if (off == disableCompactTrailing_) return;
    disableCompactTrailing_ = off;
    emit disableCompactTrailingChanged(off);
}

// Emits on every call, even for an equal brush, unlike the setters that compare first.
void IslandPanel::setBackgroundStyle(const QBrush& brush) {
    backgroundStyle_ = brush;
    emit backgroundStyleChanged();
}

void IslandPanel::setContentTransition(std::optional<ContentTransition> transition) {
    contentTransition_ = transition;
    emit contentTransitionChanged();
}

void IslandPanel::setContentMoving(bool moving) {
    if (moving == contentMoving_) return;
    contentMoving_ = moving;
    emit contentMovingChanged(moving);
}

bool IslandPanel::compositorRuns() const { return layer_ && layer_->compositorRuns(); }

// The outline is stored even without a window, because islandContains() and a later hand-over read
// it. A window not yet on screen gets it directly, so it is already shaped when it appears.
void IslandPanel::setIslandOutline(const QPainterPath& outline) {
    islandOutline_ = outline;
    if (!window_ || !layer_) return;
    if (!window_->isVisible()) {
        handOverIslandOutline();
        return;
    }
    // On screen the window takes the outline once per turn of the event loop, and before its next
    // frame: a move changes the island's values one after the other on every frame, and each new
    // shape is a request the window manager copies onto its frame and a compositor then works
    // through while the next frame waits.
    if (islandOutlinePending_) return;
    islandOutlinePending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { handOverIslandOutline(); }, Qt::QueuedConnection);
}

// An UpdateRequest comes just before the window repaints, so a waiting outline goes out ahead of
// that frame. The event itself is passed on, as the window still has to paint.
bool IslandPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::UpdateRequest && islandOutlinePending_) handOverIslandOutline();
    return QObject::eventFilter(watched, event);
}

void IslandPanel::handOverIslandOutline() {
    // Cleared before the checks, so that a window lost since the call was queued does not block
    // later outlines.
    islandOutlinePending_ = false;
    if (!window_ || !layer_) return;
    layer_->setOutline(window_->winId(), deviceOutline(islandOutline_, window_->devicePixelRatioF()));
}

// Turns the screen point into window coordinates first: with the window at (700, 0), the point
// (1000, 10) is tested as (300, 10). With a root view its reported outline counts, otherwise the
// one from updateOutline().
bool IslandPanel::islandContains(QPoint screenPoint) const {
    if (!window_ || !window_->isVisible()) return false;
    const QPoint local = screenPoint - window_->geometry().topLeft();
    return rootView_ ? islandOutline_.contains(QPointF(local)) : window_->outline().contains(local);
}

PanelAnimation IslandPanel::effectiveOpeningAnimation() const {
    // The configured style decides, not the resolved one: `auto` opens softly on a notch too.
    return transitionConfiguration.openingAnimation.value_or(
        PanelAnimation::spring(0.4, style_.isNotch() ? 0.7 : 0.85));
}

PanelAnimation IslandPanel::effectiveClosingAnimation() const {
    return transitionConfiguration.closingAnimation.value_or(PanelAnimation::spring(0.4, 1.0));
}

PanelAnimation IslandPanel::effectiveConversionAnimation() const {
    return transitionConfiguration.conversionAnimation.value_or(PanelAnimation::spring(0.4, 0.85));
}

// Only an automatic style depends on the screen: a real notch comes first, then a cutout named by
// notchlessCutout, and the floating card is what remains.
PanelStyle IslandPanel::effectiveStyle(const PanelScreen& screen) const {
    if (!style_.isAuto()) return style_;
    if (screen.hasNotch()) return PanelStyle::notch(15, 20);
    if (notchlessCutout && notchlessCutout(screen)) return PanelStyle::notch(15, 20);
    return PanelStyle::floating(20);
}

void IslandPanel::expand(const PanelScreen& screen, Completion done, std::optional<bool> skipHide) {
    if (state_ == PanelState::expanded) return finish(done);
    move(PanelState::expanded, screen, skipHide.value_or(transitionConfiguration.skipIntermediateHides),
         std::move(done));
}

void IslandPanel::compact(const PanelScreen& screen, Completion done, std::optional<bool> skipHide) {
    if (state_ == PanelState::compact) return finish(done);
    // The floating card has no compact form, and neither has a panel with both sides off.
    if (effectiveStyle(screen).isFloating() || (disableCompactLeading_ && disableCompactTrailing_))
        return hide(std::move(done));
    move(PanelState::compact, screen, skipHide.value_or(transitionConfiguration.skipIntermediateHides),
         std::move(done));
}

// The window is kept only when the panel is not hidden and the screen's name matches. After a
// cancelled close the state is already hidden, so the fading window is replaced instead of reused.
void IslandPanel::move(PanelState target, const PanelScreen& screen, bool skipHide, Completion done) {
    cancelClose();
    if (state_ != PanelState::hidden && window_ && windowScreen_ && windowScreen_->name == screen.name) {
        convert(target, skipHide);
    } else {
        initializeWindow(screen, false);
        // The state is set before the window is shown, so its first frame already belongs to the
        // target.
        setState(target, effectiveOpeningAnimation());
        showWindow();
    }
    // The settled state comes with a frame: painted between two, it would hold up the next.
    timers_->afterOnFrame(settleSeconds, [done = std::move(done)] { finish(done); });
}

// The hide in between changes the state alone: the window stays and no close task is made. The
// settle time in move() runs from the start, so with the 0.25 s hide the completion comes 0.15 s
// after the second change.
void IslandPanel::convert(PanelState target, bool skipHide) {
    if (skipHide) return setState(target, effectiveConversionAnimation());
    setState(PanelState::hidden, effectiveClosingAnimation());
    auto alive = alive_;
    timers_->after(conversionHideSeconds, [this, alive, target] {
        if (!*alive) return;
        // Towards compact the move yields to any operation that came meanwhile; towards expanded
        // it always lands.
        if (target == PanelState::compact && state_ != PanelState::hidden) return;
        setState(target, effectiveConversionAnimation());
    });
}

void IslandPanel::hide(Completion done) {
    if (state_ == PanelState::hidden) return finish(done);
    // While the pointer rests on a panel that stays visible under it, the hide asks again every
    // 0.1 s and carries its completion along.
    if (hoverBehavior_.contains(PanelHoverBehavior::keepVisible()) && isHovering_) {
        auto alive = alive_;
        timers_->after(hoverRetrySeconds, [this, alive, done = std::move(done)]() mutable {
            if (*alive) hide(std::move(done));
        });
        return;
    }
    setState(PanelState::hidden, effectiveClosingAnimation());
    // Set directly, because updateHoverState() ignores everything once the state is hidden.
    setHovering(false);
    cancelClose();
    auto task = std::make_shared<CloseTask>();
    task->completion = std::move(done);
    close_ = task;
    auto alive = alive_;
    // The window goes after 0.25 s of delay and 0.15 s of fade, 0.4 s in all. Cancellation is
    // checked after both waits, since a move may come during either.
    timers_->after(closeDelaySeconds, [this, alive, task] {
        if (!*alive || task->cancelled) return;
        fade(1, 0, [this, alive, task] {
            if (!*alive || task->cancelled) return;
            deinitializeWindow();
            // close_ still points to this task afterwards. Emptying its completion keeps a later
            // cancelClose() from calling it a second time.
            Completion completion = std::move(task->completion);
            task->completion = nullptr;
            finish(completion);
        });
    });
}

// A later move cancels the close: the window stays for the move to replace, and the hide's caller
// hears at once that its hide is over, so a chain that awaits every hide goes on.
void IslandPanel::cancelClose() {
    if (!close_ || close_->cancelled) return;
    // Marked before the completion runs, so a completion that starts another operation finds this
    // close already cancelled.
    close_->cancelled = true;
    Completion completion = std::move(close_->completion);
    close_->completion = nullptr;
    finish(completion);
}

void IslandPanel::updateHoverState(bool hovering) {
    if (state_ == PanelState::hidden || hovering == isHovering_) return;
    // Haptics: Linux has no trackpad tick, so `hapticFeedback` asks for nothing.
    setHovering(hovering);
}

// The animation is stored before stateChanged goes out, so listeners that read lastAnimation() get
// the one for this change. It is stored even when the state stays the same.
void IslandPanel::setState(PanelState state, const PanelAnimation& animation) {
    lastAnimation_ = animation;
    if (state == state_) return;
    state_ = state;
    updateOutline();
    emit stateChanged(state);
}

void IslandPanel::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    emit isHoveringChanged(hovering);
}

PanelStyle::Notch IslandPanel::notchRadii(const PanelStyle& style) {
    if (const auto* notch = std::get_if<PanelStyle::Notch>(&style.value)) return *notch;
    return {};
}

// Replaces any window with a new one for this screen; state_ is left as it is. Sizes and style are
// settled before the root view is made, because the maker receives the resolved style and may read
// them from the presenter.
void IslandPanel::initializeWindow(const PanelScreen& screen, bool orderFront) {
    deinitializeWindow();
    QSizeF size;
    double menubar = screen.topPanelHeight();
    const std::optional<QSizeF> cutout =
        !screen.hasNotch() && notchlessCutout ? notchlessCutout(screen) : std::optional<QSizeF>();
    if (screen.hasNotch()) {
        size = screen.notchFrameWithMenubarAsBackup().size();
    } else if (cutout) {
        // A cutout without a real notch gives both the notch size and the menu bar height.
        size = *cutout;
        menubar = cutout->height();
    } else {
        size = screen.notchFrameWithMenubarAsBackup().size();
    }
    if (size != notchSize_) {
        notchSize_ = size;
        emit notchSizeChanged(size);
    }
    if (menubar != menubarHeight_) {
        menubarHeight_ = menubar;
        emit menubarHeightChanged(menubar);
    }
    windowStyle_ = effectiveStyle(screen);
    const bool overrideRedirect = layer_ && layer_->mode() == PanelWindowLayer::Mode::overrideRedirect;
    window_ = new PanelWindow(overrideRedirect);
    window_->installEventFilter(this);
    PanelEnvironment::setNotchStyle(window_, windowStyle_);
    window_->setGeometry(PanelOverlay::windowFrame(screen.frame));
    windowScreen_ = screen;
    // Called for its effect: it creates the native window, which the layer needs before the window
    // is shown and which windowHandle() relies on later.
    window_->winId();
    if (layer_) layer_->prepare(window_->winId());
    if (rootViewMaker) {
        rootView_ = rootViewMaker(*this, windowStyle_);
        rootView_->setParent(window_);
        rootView_->setGeometry(window_->rect());
        rootView_->show();
    }
    updateOutline();
    if (orderFront) {
        window_->show();
        if (layer_) {
            layer_->prepare(window_->winId());
            layer_->keepAbove(window_->winId(), true);
        }
    }
    if (onWindowChanged) onWindowChanged();
}

// The layer is told first, while the window id still exists. Deleting the window also deletes the
// root view, its child, and clearing windowScreen_ leaves move() nothing to convert.
void IslandPanel::deinitializeWindow() {
    if (!window_) return;
    if (layer_) layer_->keepAbove(window_->winId(), false);
    delete window_.data();
    window_ = nullptr;
    windowScreen_.reset();
}

void IslandPanel::showWindow() {
    if (!window_) return;
    // Fully transparent before it is shown, so the window does not flash up ahead of the fade.
    window_->windowHandle()->setOpacity(0);
    window_->show();
    if (layer_) {
        layer_->prepare(window_->winId());
        layer_->keepAbove(window_->winId(), true);
    }
    fade(0, 1, {});
}

// Opacity in steps on the presenter's timers: seen only with a compositor, always read back.
void IslandPanel::fade(double from, double to, Completion done) {
    if (!window_) return finish(done);
    constexpr int steps = 9;
    QPointer<PanelWindow> window = window_;
    window->windowHandle()->setOpacity(from);
    for (int step = 1; step <= steps; ++step) {
        const double fraction = double(step) / steps;
        const bool last = step == steps;
        timers_->after(fadeSeconds * fraction, [window, from, to, fraction, last, done] {
            if (window) window->windowHandle()->setOpacity(from + (to - from) * fraction);
            if (last) finish(done);
        });
    }
}

// Does nothing with a root view, which reports its own outline.
void IslandPanel::updateOutline() {
    if (!window_ || rootView_) return;
    const QRect frame = window_->geometry();
    QRect outline;
    double radius = 0;
    const int midX = frame.width() / 2;
    if (state_ == PanelState::compact) {
        const int leading = compactLeading_ && !disableCompactLeading_ ? compactLeading_->sizeHint().width() : 0;
        const int trailing = compactTrailing_ && !disableCompactTrailing_ ? compactTrailing_->sizeHint().width() : 0;
        const int width = int(notchSize_.width()) + leading + trailing;
        // The notch stays centred however unequal the sides are. With a frame 1000 wide, a notch
        // of 200, leading 40 and trailing 30, the outline starts at 500 - 100 - 40 = 360 and is
        // 270 wide, ending at 630.
        outline = QRect(midX - int(notchSize_.width() / 2) - leading, 0, width, int(notchSize_.height()));
        radius = notchRadii(windowStyle_).bottomCornerRadius / 2;
    } else if (state_ == PanelState::expanded) {
        // The content gets at least 360 by 120, below the notch. A hint of 500 by 80 becomes 500
        // by 120, and a notch 32 high makes the outline 152 high.
        const QSize wanted = expanded_ ? expanded_->sizeHint().expandedTo(QSize(360, 120)) : QSize(360, 120);
        const int width = std::min(wanted.width(), frame.width());
        outline = QRect(midX - width / 2, 0, width, int(notchSize_.height()) + wanted.height());
        radius = windowStyle_.isFloating() ? std::get<PanelStyle::Floating>(windowStyle_.value).cornerRadius
                                           : notchRadii(windowStyle_).bottomCornerRadius;
    } else {
        // Hidden: the island has shrunk into the housing; nothing takes input.
        outline = QRect(midX - int(notchSize_.width() / 2), 0, int(notchSize_.width()), 0);
    }
    window_->setOutline(outline, radius);
    if (layer_) layer_->setOutline(window_->winId(), deviceOutline(outline, window_->devicePixelRatioF()));
}

void IslandPanel::makeRoom(int width) {
    if (!window_ || !windowScreen_ || width <= window_->width()) return;
    const QRect& screen = windowScreen_->frame;
    if (window_->width() >= screen.width()) return;
    const QRect frame = PanelOverlay::windowFrame(screen, width);
    window_->setGeometry(frame);
    if (rootView_) rootView_->setGeometry(window_->rect());
    // The plain outline is placed around the window's middle, which widening from 600 to 800 moves
    // from 300 to 400.
    updateOutline();
    if (onWindowChanged) onWindowChanged();
}

void IslandPanel::screenParametersChanged() {
    std::optional<PanelScreen> screen;
    if (screenProvider) {
        screen = screenProvider();
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen = PanelScreen{primary->name().toStdString(), primary->geometry(), primary->availableGeometry(), {}, {}};
    }
    // A provider that answers with no screen leaves the present window alone; the primary screen
    // is used only when no provider is set.
    if (!screen) return;
    initializeWindow(*screen, true);
}

void IslandPanel::takeKeyboard() {
    if (!window_) return;
    // Lifted before the requests below, so the window already accepts focus when it is offered.
    window_->setRefusesKeyStatus(false);
    if (layer_) layer_->takeKeyboard(window_->winId());
    // Qt sends the new input hint on its own connection: asking there too puts the request after
    // the hint, which a window manager reads before it hands out focus.
    if (!layer_ || layer_->mode() == PanelWindowLayer::Mode::managed) window_->windowHandle()->requestActivate();
}

void IslandPanel::handBackKeyboard() {
    if (window_) window_->setRefusesKeyStatus(true);
    if (layer_) layer_->handBackKeyboard();
}

}  // namespace corvane

#include "moc_IslandPanel.cpp"
