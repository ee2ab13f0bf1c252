#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"

namespace corvane {

// The answer-gate hot key. On the open agents tab it closes the island; anywhere else it opens the
// agents tab and keeps it open until closed by hand, and while a request waits it also focuses the
// questions and takes the keyboard, so the answer can be given without reaching for the pointer.
void IslandController::focusPendingGate() {
    if (applied_ == IslandPresentation::expanded && uiState_->tab().selectedTab() == IslandTab::agents) {
        collapseExplicitly();
        return;
    }
    uiState_->tab().setSelectedTab(IslandTab::agents);
    const int64_t attention = env_.model ? env_.model->order().attentionCount() : 0;
    hoverSuppressed_ = false;
    if (attention < 1) {
        stickyExpand_ = true;
        apply();
        return;
    }
    wantsKeyboard_ = true;
    gateHoldsKeyboard_ = true;
    uiState_->tab().setAskingYou(true);
    stickyExpand_ = true;
    apply();
    // Taken once the island has settled open; the apply cycle hands it back once the last request
    // is settled.
    takeKeyboardWhenSettled();
}

}  // namespace corvane
