// The inputs that open the island on a chosen tab without the pointer: the clipboard hot key,
// dictation while it listens and the media widget's scrubbing; and the one way a hot key takes the
// keyboard.
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane {

void IslandController::wireInputs() {
    QPointer<IslandController> self(this);
    if (env_.clipboard) {
        env_.clipboard->onHotkey = [self] {
            if (self) self->toggleClipboard();
        };
        env_.clipboard->onNavigateAway = [self] {
            if (self) self->collapseExplicitly();
        };
        env_.clipboard->onTakeKeyboard = [self] {
            if (self) self->takeKeyboardForClipboard();
        };
    }
    if (env_.dictation) {
        env_.dictation->onListeningChanged = [self](bool listening) {
            if (self) self->showDictation(listening);
        };
        env_.dictation->holdsKeyboard = [self] { return self && self->panelHoldsKeyboard(); };
        env_.dictation->onReleaseKeyboard = [self] {
            if (self) self->releaseKeyboard();
        };
        // The compact side's listening face follows the indicator; the words themselves are the
        // overlay's, which observes them on its own.
        env_.dictation->observe(this, [self] {
            if (!self || !self->env_.dictation) return;
            const bool shows = self->env_.dictation->showsIndicator();
            if (shows == self->dictationIndicator_) return;
            self->dictationIndicator_ = shows;
            self->apply();
        });
    }
    observeLook();
}

void IslandController::unwireInputs() {
    if (env_.clipboard) {
        env_.clipboard->onHotkey = nullptr;
        env_.clipboard->onNavigateAway = nullptr;
        env_.clipboard->onTakeKeyboard = nullptr;
    }
    if (env_.dictation) {
        env_.dictation->onListeningChanged = nullptr;
        env_.dictation->holdsKeyboard = nullptr;
        env_.dictation->onReleaseKeyboard = nullptr;
    }
}

// On the open clipboard tab the key closes the island; anywhere else it opens that tab for the
// keyboard, and the pointer leaving after it came in lets the island go again.
void IslandController::toggleClipboard() {
    if (applied_ == IslandPresentation::expanded && uiState_->tab().selectedTab() == IslandTab::clipboard) {
        collapseExplicitly();
        return;
    }
    uiState_->tab().setSelectedTab(IslandTab::clipboard);
    if (env_.usageCounts) env_.usageCounts->record(UsageEvent::used(UsageEvent::Feature::clipboardOpened));
    hoverSuppressed_ = false;
    hotkeyExpand_ = true;
    hoveredSinceHotkey_ = false;
    wantsKeyboard_ = true;
    apply();
    takeKeyboardWhenSettled();
}

// A press in the open Clipboard tab: the panel takes the keyboard, as a gate card does, so typing
// reaches the search field; closing hands it back to the window active before.
void IslandController::takeKeyboardForClipboard() {
    if (applied_ != IslandPresentation::expanded || uiState_->tab().selectedTab() != IslandTab::clipboard || !panel_)
        return;
    PanelWindow* window = panel_->window();
    if (window && window->isActiveWindow()) return;
    if (window) window->setRefusesKeyStatus(false);
    panel_->takeKeyboard();
    syncKeyboardHeld();
}

// Listening keeps the island open; when it stops, the dictation view stays drawn while the island
// closes around it.
void IslandController::showDictation(bool listening) {
    dictationExpand_ = listening;
    uiState_->keyboard().setHoldDictationThroughCollapse(!listening);
    if (listening) hoverSuppressed_ = false;
    apply();
}

void IslandController::scrubbingChanged(bool scrubbing) {
    if (scrubExpand_ == scrubbing) return;
    scrubExpand_ = scrubbing;
    apply();
}

// A window that is still moving cannot be made key reliably: the move that ends expanded takes the
// keyboard when it settles (the transition reads `wantsKeyboard_`). Only an island that is already
// open and still takes it here.
void IslandController::takeKeyboardWhenSettled() {
    if (!wantsKeyboard_ || applied_ != IslandPresentation::expanded || movesPending() || !panel_) return;
    wantsKeyboard_ = false;
    if (PanelWindow* window = panel_->window()) window->setRefusesKeyStatus(false);
    panel_->takeKeyboard();
    syncKeyboardHeld();
}

}  // namespace corvane
