/*
 * Carries the typist's key work onto an X display through a shared XTest connection: it finds
 * keycodes for keysyms, rewrites spare keycodes and issues fake key events, which `flush` pushes
 * to the server. `KeyDisplay::over` chooses once, at creation, between the working display and an
 * inert one, so the working class calls Xlib without testing `display_` each time.
 */
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Platform/SyntheticKeys/TypeService.hpp"
#include "Platform/SyntheticKeys/XTestConnection.hpp"

namespace corvane {
namespace {

class X11KeyDisplay final : public KeyDisplay {
public:
    // `display_` is read through `connection_`, as the parameter has been moved from by then; this
    // relies on `connection_` being declared first.
    explicit X11KeyDisplay(std::shared_ptr<XTestConnection> connection)
        : connection_(std::move(connection)), display_(connection_->display()) {
        if (display_) XDisplayKeycodes(display_, &minCode_, &maxCode_);
    }

    bool canSend() override { return connection_->canSend(); }

    std::optional<Key> keyFor(unsigned long keysym) override {
        // The code found may carry the keysym on any level, so the first group's two levels are
        // checked: for `A` (0x41) on a usual layout, level 0 holds `a`, level 1 matches, and the
        // key is shifted.
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0) return std::nullopt;
        if (XkbKeycodeToKeysym(display_, code, 0, 0) == keysym) return Key{code, false};
        if (XkbKeycodeToKeysym(display_, code, 0, 1) == keysym) return Key{code, true};
        return std::nullopt;  // on a level we do not reach with Shift alone
    }

    unsigned shiftCode() override { return XKeysymToKeycode(display_, XK_Shift_L); }

    std::vector<unsigned> spareCodes() override {
        std::vector<unsigned> out;
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display_, KeyCode(minCode_), maxCode_ - minCode_ + 1, &perCode);
        if (!map) return out;
        for (int code = minCode_; code <= maxCode_; ++code) {
            bool empty = true;
            // With `minCode_` 8 and 7 keysyms per code, the row of code 10 starts at entry 14; one
            // keysym in it makes the code taken.
            for (int k = 0; k < perCode; ++k)
                if (map[(code - minCode_) * perCode + k] != NoSymbol) empty = false;
            if (empty) out.push_back(unsigned(code));
        }
        XFree(map);
        return out;
    }

    void setKeysym(unsigned code, unsigned long keysym) override {
        // Both levels get the same keysym, so Shift does not change it; 0 is NoSymbol, which makes
        // the code spare again.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display_, int(code), 2, both, 1);
    }

    bool anyModifierDown() override { return !connection_->heldModifiers().empty(); }

    void sendKey(unsigned code, bool down) override {
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    }

    void flush() override { XSync(display_, False); }

    std::optional<int32_t> activeWindowProcess() override { return connection_->activeWindowProcess(); }

private:
    std::shared_ptr<XTestConnection> connection_;
    Display* display_ = nullptr;
    int minCode_ = 8;
    int maxCode_ = 255;
};

// With `canSend` false, `TypeService::type` reports failure before it asks for any key.
class NoKeyDisplay final : public KeyDisplay {
public:
    bool canSend() override { return false; }
    std::optional<Key> keyFor(unsigned long) override { return std::nullopt; }
    unsigned shiftCode() override { return 0; }
    std::vector<unsigned> spareCodes() override { return {}; }
    void setKeysym(unsigned, unsigned long) override {}
    bool anyModifierDown() override { return false; }
    void sendKey(unsigned, bool) override {}
    void flush() override {}
    std::optional<int32_t> activeWindowProcess() override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<KeyDisplay> KeyDisplay::open(const std::string& displayName) {
    return over(std::make_shared<XTestConnection>(displayName));
}

std::unique_ptr<KeyDisplay> KeyDisplay::over(std::shared_ptr<XTestConnection> connection) {
    if (connection && connection->canSend()) return std::make_unique<X11KeyDisplay>(std::move(connection));
    return std::make_unique<NoKeyDisplay>();
}

}  // namespace corvane
