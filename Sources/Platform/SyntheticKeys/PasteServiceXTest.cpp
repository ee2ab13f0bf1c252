#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <vector>

#include "Foundation/Log.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"
#include "Platform/SyntheticKeys/XTestConnection.hpp"

namespace corvane {
namespace {

class XTestPasteService final : public PasteService {
public:
    explicit XTestPasteService(std::shared_ptr<XTestConnection> connection)
        : connection_(std::move(connection)), display_(connection_->display()) {}

    bool canPaste() override { return connection_->canSend(); }

    bool frontIsOwnWindow() override {
        if (!display_) return false;
        const unsigned long active =
            connection_->property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active == 0) return false;
        return connection_->property(active, "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(getpid());
    }

    bool paste() override {
        if (!canPaste()) return false;
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode v = XKeysymToKeycode(display_, XK_v);
        if (control == 0 || v == 0) return false;
        const std::vector<unsigned> held = connection_->heldModifiers();
        synthetickeys::noteSent(unsigned(held.size() * 2 + 4));
        for (unsigned key : held) XTestFakeKeyEvent(display_, key, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, v, True, CurrentTime);
        XTestFakeKeyEvent(display_, v, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        for (unsigned key : held) XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XSync(display_, False);
        Log::app().debug("synthetic paste sent, " + std::to_string(held.size()) + " modifier(s) held");
        return true;
    }

private:
    std::shared_ptr<XTestConnection> connection_;
    Display* display_ = nullptr;
};

}  // namespace

std::unique_ptr<PasteService> PasteService::forDisplay(const std::string& displayName) {
    return over(std::make_shared<XTestConnection>(displayName));
}

std::unique_ptr<PasteService> PasteService::over(std::shared_ptr<XTestConnection> connection) {
    if (!connection) connection = std::make_shared<XTestConnection>();
    return std::make_unique<XTestPasteService>(std::move(connection));
}

}  // namespace corvane
