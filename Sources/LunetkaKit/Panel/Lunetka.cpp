/*
 * Runs one island panel through three states, hidden, compact and expanded, and makes and removes
 * its window along the way. Expand and compact go through move, which converts a window already
 * open on the same screen or else builds a new one and fades it in. Hide changes the state first,
 * then waits, fades and deletes the window, unless a later move cancels that close. Delayed steps
 * run on the presenter's timers; those that touch the presenter hold a shared alive flag and check
 * it first. State changes pass through setState, which records the animation, refreshes the
 * outline and tells listeners.
 */
#include "LunetkaKit/Panel/Lunetka.hpp"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

// Takes over the three content widgets and the timers; the layer is only borrowed and may be null.
// No window exists until a state or a screen change asks for one.
Lunetka::Lunetka(LunetkaHoverBehavior hoverBehavior, LunetkaStyle style, QWidget* expanded, QWidget* compactLeading,
                 QWidget* compactTrailing, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer)
    : hoverBehavior_(hoverBehavior),
      style_(style),
      expanded_(expanded),
      compactLeading_(compactLeading),
      compactTrailing_(compactTrailing),
      timers_(std::move(timers)),
      layer_(layer) {}

Lunetka::~Lunetka() {
    *alive_ = false;
    // Contents that are children of the window are deleted with it. Their guarded pointers then
    // read null, and the deletes below do nothing for them.
    deinitializeWindow();
    delete expanded_.data();
    delete compactLeading_.data();
    delete compactTrailing_.data();
}

void Lunetka::setDisableCompactLeading(bool off) {
    if (off == disableCompactLeading_) return;
    disableCompactLeading_ = off;
    emit disableCompactLeadingChanged(off);
}

void Lunetka::setDisableCompactTrailing(bool off) {
    if (off == disableCompactTrailing_) return;
    disableCompactTrailing_ = off;
    emit disableCompactTrailingChanged(off);
}

void Lunetka::setBackgroundStyle(const QBrush& brush) {
    backgroundStyle_ = brush;
    emit backgroundStyleChanged();
}

void Lunetka::setContentTransition(std::optional<ContentTransition> transition) {
    contentTransition_ = transition;
    emit contentTransitionChanged();
}

bool Lunetka::compositorRuns() const { return layer_ && layer_->compositorRuns(); }

// Hands the layer an arbitrary shape as whole-pixel rectangles. updateOutline stands back while a
// root view exists, so it does not replace such a shape with its plain rectangle.
void Lunetka::setIslandOutline(const QPainterPath& outline) {
    if (!window_ || !layer_) return;
    std::vector<PanelWindowLayer::Rect> rects;
    const QRegion region(outline.toFillPolygon().toPolygon());
    for (const QRect& rect : region) rects.push_back({rect.x(), rect.y(), rect.width(), rect.height()});
    layer_->setOutline(window_->winId(), rects);
}

LunetkaAnimation Lunetka::effectiveOpeningAnimation() const {
    // The configured style decides, not the resolved one: `auto` opens softly on a notch too.
    return transitionConfiguration.openingAnimation.value_or(
        LunetkaAnimation::spring(0.4, style_.isNotch() ? 0.7 : 0.85));
}

LunetkaAnimation Lunetka::effectiveClosingAnimation() const {
    return transitionConfiguration.closingAnimation.value_or(LunetkaAnimation::spring(0.4, 1.0));
}

LunetkaAnimation Lunetka::effectiveConversionAnimation() const {
    return transitionConfiguration.conversionAnimation.value_or(LunetkaAnimation::spring(0.4, 0.85));
}

// A fixed style is returned as it is. Auto picks the notch with radii 15 and 20 for a real notch
// or a cutout reported by notchlessCutout, and otherwise a floating card with radius 20.
LunetkaStyle Lunetka::effectiveStyle(const LunetkaScreen& screen) const {
    if (!style_.isAuto()) return style_;
    if (screen.hasNotch()) return LunetkaStyle::notch(15, 20);
    if (notchlessCutout && notchlessCutout(screen)) return LunetkaStyle::notch(15, 20);
    return LunetkaStyle::floating(20);
}

void Lunetka::expand(const LunetkaScreen& screen, Completion done, std::optional<bool> skipHide) {
    // A panel already expanded reports done at once and stays where it is, whatever screen was
    // passed.
    if (state_ == LunetkaState::expanded) return finish(done);
    move(LunetkaState::expanded, screen, skipHide.value_or(transitionConfiguration.skipIntermediateHides),
         std::move(done));
}

void Lunetka::compact(const LunetkaScreen& screen, Completion done, std::optional<bool> skipHide) {
    if (state_ == LunetkaState::compact) return finish(done);
    // The floating card has no compact form, and neither has a panel with both sides off.
    if (effectiveStyle(screen).isFloating() || (disableCompactLeading_ && disableCompactTrailing_))
        return hide(std::move(done));
    move(LunetkaState::compact, screen, skipHide.value_or(transitionConfiguration.skipIntermediateHides),
         std::move(done));
}

void Lunetka::move(LunetkaState target, const LunetkaScreen& screen, bool skipHide, Completion done) {
    // Must come before the window is reused or replaced, or the pending close would later delete
    // the window this move works with.
    cancelClose();
    // Only a visible state on the same screen, compared by name, can be converted. From hidden, a
    // window still waiting to close is replaced by a new one.
    if (state_ != LunetkaState::hidden && window_ && windowScreen_ && windowScreen_->name == screen.name) {
        convert(target, skipHide);
    } else {
        initializeWindow(screen, false);
        // The state follows the window because its outline needs the window and the notch size.
        // Showing comes last, so the outline is already set when the window appears.
        setState(target, effectiveOpeningAnimation());
        showWindow();
    }
    // Done comes a fixed time after the move began and does not follow the animation itself. The
    // callback holds only the completion, so it needs no alive check.
    timers_->after(settleSeconds, [done = std::move(done)] { finish(done); });
}

void Lunetka::convert(LunetkaState target, bool skipHide) {
    if (skipHide) return setState(target, effectiveConversionAnimation());
    // Passes through hidden without starting a close, so the window survives for the target state.
    setState(LunetkaState::hidden, effectiveClosingAnimation());
    auto alive = alive_;
    timers_->after(conversionHideSeconds, [this, alive, target] {
        if (!*alive) return;
        // Towards compact the move yields to any operation that came meanwhile; towards expanded
        // it always lands.
        if (target == LunetkaState::compact && state_ != LunetkaState::hidden) return;
        setState(target, effectiveConversionAnimation());
    });
}

void Lunetka::hide(Completion done) {
    if (state_ == LunetkaState::hidden) return finish(done);
    // While the pointer keeps the panel open, the hide tries again after each hoverRetrySeconds
    // and carries its completion along, so the caller hears only when a hide is really over.
    if (hoverBehavior_.contains(LunetkaHoverBehavior::keepVisible()) && isHovering_) {
        auto alive = alive_;
        timers_->after(hoverRetrySeconds, [this, alive, done = std::move(done)]() mutable {
            if (*alive) hide(std::move(done));
        });
        return;
    }
    setState(LunetkaState::hidden, effectiveClosingAnimation());
    // Once hidden, updateHoverState ignores the pointer, so a hover left set here would stay set
    // into the next opening.
    setHovering(false);
    // The state can become visible again while a close is pending, when a delayed conversion
    // lands. The earlier close then ends here and its caller is told.
    cancelClose();
    auto task = std::make_shared<CloseTask>();
    task->completion = std::move(done);
    close_ = task;
    auto alive = alive_;
    timers_->after(closeDelaySeconds, [this, alive, task] {
        // Checked here and again after the fade, since a move or the destructor can come during
        // either wait.
        if (!*alive || task->cancelled) return;
        fade(1, 0, [this, alive, task] {
            if (!*alive || task->cancelled) return;
            deinitializeWindow();
            // Taken out before the call, so a cancelClose made from inside the callback finds no
            // completion to run a second time.
            Completion completion = std::move(task->completion);
            task->completion = nullptr;
            finish(completion);
        });
    });
}

// A later move cancels the close: the window stays for the move to replace, and the hide's caller
// hears at once that its hide is over, so a chain that awaits every hide goes on.
void Lunetka::cancelClose() {
    if (!close_ || close_->cancelled) return;
    // Marked and emptied before the callback runs: if that callback starts another move, the check
    // at the top returns and nothing is reported twice.
    close_->cancelled = true;
    Completion completion = std::move(close_->completion);
    close_->completion = nullptr;
    finish(completion);
}

void Lunetka::updateHoverState(bool hovering) {
    if (state_ == LunetkaState::hidden || hovering == isHovering_) return;
    // Haptics: Linux has no trackpad tick, so `hapticFeedback` asks for nothing.
    setHovering(hovering);
}

void Lunetka::setState(LunetkaState state, const LunetkaAnimation& animation) {
    // Stored before the signal, so a listener to stateChanged can read the animation that belongs
    // to the change. It is replaced even when the state stays the same.
    lastAnimation_ = animation;
    if (state == state_) return;
    state_ = state;
    updateOutline();
    emit stateChanged(state);
}

void Lunetka::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    emit isHoveringChanged(hovering);
}

LunetkaStyle::Notch Lunetka::notchRadii(const LunetkaStyle& style) {
    if (const auto* notch = std::get_if<LunetkaStyle::Notch>(&style.value)) return *notch;
    return {};
}

// Replaces any window with a hidden one fitted to the screen. With orderFront it is shown at once
// without a fade; otherwise showWindow has to follow.
void Lunetka::initializeWindow(const LunetkaScreen& screen, bool orderFront) {
    deinitializeWindow();
    QSizeF size;
    double menubar = screen.menuBarHeight();
    // Asked only on a screen without a real notch. A cutout gives both the notch size and the menu
    // bar height, so the two agree.
    const std::optional<QSizeF> cutout =
        !screen.hasNotch() && notchlessCutout ? notchlessCutout(screen) : std::optional<QSizeF>();
    if (screen.hasNotch()) {
        size = screen.notchFrameWithMenubarAsBackup().size();
    } else if (cutout) {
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
    window_ = new LunetkaPanel(overrideRedirect);
    // Set before the root view is added, so widgets below the window find the resolved style when
    // they look up through their parents.
    LunetkaEnvironment::setNotchStyle(window_, windowStyle_);
    window_->setGeometry(LunetkaOverlay::windowFrame(screen.frame));
    windowScreen_ = screen;
    // Asking for the id makes Qt create the native window now. The layer can then prepare it
    // before it is first shown, and showWindow finds a window handle to set the opacity on.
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

void Lunetka::deinitializeWindow() {
    if (!window_) return;
    // The layer needs the window's id, so it has to let go before the delete.
    if (layer_) layer_->keepAbove(window_->winId(), false);
    delete window_.data();
    window_ = nullptr;
    windowScreen_.reset();
}

void Lunetka::showWindow() {
    if (!window_) return;
    // Transparent before it is shown, so the window does not flash at full opacity before the fade
    // begins.
    window_->windowHandle()->setOpacity(0);
    window_->show();
    if (layer_) {
        layer_->prepare(window_->winId());
        layer_->keepAbove(window_->winId(), true);
    }
    fade(0, 1, {});
}

// Opacity in steps on the presenter's timers: seen only with a compositor, always read back.
void Lunetka::fade(double from, double to, Completion done) {
    if (!window_) return finish(done);
    constexpr int steps = 9;
    // The steps hold the window and not the presenter. If a move replaces the window halfway, the
    // remaining steps find null and leave the new window's opacity alone.
    QPointer<LunetkaPanel> window = window_;
    window->windowHandle()->setOpacity(from);
    for (int step = 1; step <= steps; ++step) {
        // All nine steps are scheduled now: step 3 fires after a third of fadeSeconds and, going
        // from 0 to 1, sets the opacity to 1/3.
        const double fraction = double(step) / steps;
        const bool last = step == steps;
        timers_->after(fadeSeconds * fraction, [window, from, to, fraction, last, done] {
            if (window) window->windowHandle()->setOpacity(from + (to - from) * fraction);
            // Called even if the window is gone, so whoever waits for the fade is not left
            // hanging.
            if (last) finish(done);
        });
    }
}

void Lunetka::updateOutline() {
    if (!window_ || rootView_) return;
    const QRect frame = window_->geometry();
    QRect outline;
    double radius = 0;
    const int midX = frame.width() / 2;
    if (state_ == LunetkaState::compact) {
        const int leading = compactLeading_ && !disableCompactLeading_ ? compactLeading_->sizeHint().width() : 0;
        const int trailing = compactTrailing_ && !disableCompactTrailing_ ? compactTrailing_->sizeHint().width() : 0;
        const int width = int(notchSize_.width()) + leading + trailing;
        // The housing stays centred even with uneven sides. In a window 1000 wide, with a notch of
        // 200 and labels of 30 and 20, the outline starts at 500 - 100 - 30 = 370 and is 250 wide,
        // which leaves the notch at 400 to 600.
        outline = QRect(midX - int(notchSize_.width() / 2) - leading, 0, width, int(notchSize_.height()));
        radius = notchRadii(windowStyle_).bottomCornerRadius / 2;
    } else if (state_ == LunetkaState::expanded) {
        // The content gets at least 360 by 120, and the window's width caps it. A hint of 300 by
        // 150 under a notch 32 high gives an outline 360 wide and 182 high.
        const QSize wanted = expanded_ ? expanded_->sizeHint().expandedTo(QSize(360, 120)) : QSize(360, 120);
        const int width = std::min(wanted.width(), frame.width());
        outline = QRect(midX - width / 2, 0, width, int(notchSize_.height()) + wanted.height());
        radius = windowStyle_.isFloating() ? std::get<LunetkaStyle::Floating>(windowStyle_.value).cornerRadius
                                           : notchRadii(windowStyle_).bottomCornerRadius;
    } else {
        // Hidden: the island has shrunk into the housing; nothing takes input.
        outline = QRect(midX - int(notchSize_.width() / 2), 0, int(notchSize_.width()), 0);
    }
    window_->setOutline(outline, radius);
    if (layer_) {
        std::vector<PanelWindowLayer::Rect> rects;
        // The hidden outline has no height and counts as empty, so the layer receives an empty
        // list.
        if (!outline.isEmpty()) rects.push_back({outline.x(), outline.y(), outline.width(), outline.height()});
        layer_->setOutline(window_->winId(), rects);
    }
}

// Rebuilds the window for the current screen and keeps the state. A screenProvider, when set, has
// the last word: if it returns no screen, the primary one is not tried and the old window stays.
void Lunetka::screenParametersChanged() {
    std::optional<LunetkaScreen> screen;
    if (screenProvider) {
        screen = screenProvider();
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen =
            LunetkaScreen{primary->name().toStdString(), primary->geometry(), primary->availableGeometry(), {}, {}};
    }
    if (!screen) return;
    initializeWindow(*screen, true);
}

void Lunetka::takeKeyboard() {
    if (!window_) return;
    // The refusal is lifted before focus is asked for, because the request is for a window that
    // accepts the keyboard.
    window_->setRefusesKeyStatus(false);
    if (layer_) layer_->takeKeyboard(window_->winId());
    // Qt sends the new input hint on its own connection: asking there too puts the request after
    // the hint, which a window manager reads before it hands out focus.
    if (!layer_ || layer_->mode() == PanelWindowLayer::Mode::managed) window_->windowHandle()->requestActivate();
}

void Lunetka::handBackKeyboard() {
    // The layer is told even when the window is already gone, so the keyboard does not depend on
    // the window to be handed back.
    if (window_) window_->setRefusesKeyStatus(true);
    if (layer_) layer_->handBackKeyboard();
}

}  // namespace corvane
