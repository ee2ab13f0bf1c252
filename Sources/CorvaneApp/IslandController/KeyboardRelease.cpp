// Handing the keyboard back when the island no longer needs it, and the drag hint's rule.
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

namespace {

// How long the panel refuses the keyboard after giving it back.
constexpr double refusalSeconds = 0.05;

}  // namespace

bool IslandController::panelHoldsKeyboard() const {
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    if (!window) return false;
    // The window system knows at once; Qt hears of a focus change only when its events arrive.
    if (services_.layer) return services_.layer->activeWindow() == PanelWindowLayer::WindowId(window->winId());
    return window->isActiveWindow();
}

// X11 has no invisible window that could take key status quietly: the panel refuses the keyboard
// and gives it back to the window that was active before it (else to the pointer's window).
void IslandController::releaseKeyboard() {
    if (!panelHoldsKeyboard()) return;
    QPointer<PanelWindow> window = panel_->window();
    HoverTrace::note(trace(), [] { return std::string("releaseKeyboard via sink"); });
    panel_->handBackKeyboard();
    syncKeyboardHeld();
    QPointer<IslandController> self(this);
    later(refusalSeconds, [self, window] {
        if (!self || !window) return;
        window->setRefusesKeyStatus(false);
        if (self->panelHoldsKeyboard()) {
            HoverTrace::note(self->trace(),
                             [] { return std::string("releaseKeyboard sink BOUNCED — visible order-out fallback"); });
            // Unmapping drops the focus; the window manager gives it to the window below.
            window->hide();
            window->show();
            if (self->services_.layer) {
                self->services_.layer->prepare(window->winId());
                self->services_.layer->keepAbove(window->winId(), true);
            }
        }
        self->syncKeyboardHeld();
    });
}

// The one rule for the drag hint: it invites a drop while a file is held, the drop box is closed,
// the island is not open, nothing plays full screen in front, and the island's screen shows a top
// panel; it shows on the screen that catches drags. The phase is the controller's own: the drawn
// phase outlives a box that closed while the island was not open.
void IslandController::updateDragHint() {
    DragHint* hint = services_.dragHint.get();
    if (!hint) return;
    const auto screen = targetScreen();
    const bool frontIsFullScreen = fullScreenStandIn_ || (services_.frontIsFullScreen && services_.frontIsFullScreen());
    std::optional<ScreenFacts> catching;
    if (screen) {
        const std::vector<ScreenFacts> screens = services_.screens();
        if (const auto index = IslandScreenChoice::catching(screens, services_.displaySettings()))
            catching = screens[*index];
    }
    const bool shows = uiState_->drop().fileInHand() && !dropBox_ && applied_ != IslandPresentation::expanded &&
                       !frontIsFullScreen && screen && screen->frame.y < screen->visibleFrame.y && catching;
    if (shows) {
        hint->show(*catching);
    } else if (hint->isVisible()) {
        hint->hide();
    }
}

}  // namespace corvane
