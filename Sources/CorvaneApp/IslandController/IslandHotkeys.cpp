// The inputs that open the island on a chosen tab without the pointer: the clipboard hot key,
// dictation while it listens and the media widget's scrubbing; and the one way a hot key takes the
// keyboard.
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/ShellRules/ConsentServices.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane {

void IslandController::wireInputs() {
    QPointer<IslandController> self(this);
    if (env_.clipboard)
        env_.clipboard->onHotkey = [self] {
            if (self) self->toggleClipboard();
        };
    if (env_.dictation)
        env_.dictation->onListeningChanged = [self](bool listening) {
            if (self) self->showDictation(listening);
        };
    observeLook();
}

void IslandController::unwireInputs() {
    if (env_.clipboard) env_.clipboard->onHotkey = nullptr;
    if (env_.dictation) env_.dictation->onListeningChanged = nullptr;
}

// On the open clipboard tab the key closes the island; anywhere else it opens that tab for the
// keyboard, and the pointer leaving after it came in lets the island go again.
void IslandController::toggleClipboard() {
    if (applied_ == IslandPresentation::expanded && uiState_->selectedTab() == IslandTab::clipboard) {
        collapseExplicitly();
        return;
    }
    uiState_->setSelectedTab(IslandTab::clipboard);
    if (env_.usageCounts) env_.usageCounts->record(UsageEvent::used(UsageEvent::Feature::clipboardOpened));
    hoverSuppressed_ = false;
    hotkeyExpand_ = true;
    hoveredSinceHotkey_ = false;
    wantsKeyboard_ = true;
    apply();
    takeKeyboardWhenSettled();
}

// Listening keeps the island open; when it stops, the dictation view stays drawn while the island
// closes around it.
void IslandController::showDictation(bool listening) {
    dictationExpand_ = listening;
    uiState_->setHoldDictationThroughCollapse(!listening);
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
    if (!wantsKeyboard_ || applied_ != IslandPresentation::expanded || movesPending() || !notch_) return;
    wantsKeyboard_ = false;
    if (PanelWindow* window = notch_->window()) window->setRefusesKeyStatus(false);
    notch_->takeKeyboard();
    syncKeyboardHeld();
}

}  // namespace corvane
