#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Platform/SyntheticKeys/TypeService.hpp"

namespace corvane {
namespace {

class X11KeyDisplay final : public KeyDisplay {
public:
    explicit X11KeyDisplay(const std::string& name) {
        display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!display_) return;
        int event = 0, error = 0, major = 0, minor = 0;
        hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
        XDisplayKeycodes(display_, &minCode_, &maxCode_);
    }
    ~X11KeyDisplay() override {
        if (display_) XCloseDisplay(display_);
    }

    bool canSend() override { return display_ && hasXTest_; }

    std::optional<Key> keyFor(unsigned long keysym) override {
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
            for (int k = 0; k < perCode; ++k)
                if (map[(code - minCode_) * perCode + k] != NoSymbol) empty = false;
            if (empty) out.push_back(unsigned(code));
        }
        XFree(map);
        return out;
    }

    void setKeysym(unsigned code, unsigned long keysym) override {
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display_, int(code), 2, both, 1);
    }

    bool anyModifierDown() override {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (!map) return false;
        bool down = false;
        for (int modifier = 0; modifier < 8 && !down; ++modifier) {
            if (modifier == LockMapIndex) continue;
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode key = map->modifiermap[modifier * map->max_keypermod + i];
                if (key != 0 && (keys[key / 8] & (1 << (key % 8)))) down = true;
            }
        }
        XFreeModifiermap(map);
        return down;
    }

    void sendKey(unsigned code, bool down) override {
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    }

    void flush() override { XSync(display_, False); }

    std::optional<int32_t> activeWindowProcess() override {
        if (!display_) return std::nullopt;
        const unsigned long active = property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active == 0) return std::nullopt;
        const unsigned long pid = property(active, "_NET_WM_PID", XA_CARDINAL);
        if (pid == 0) return std::nullopt;
        return static_cast<int32_t>(pid);
    }

private:
    unsigned long property(::Window owner, const char* name, Atom type) {
        unsigned long value = 0;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, owner, XInternAtom(display_, name, False), 0, 1, False, type, &actual, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        return value;
    }

    Display* display_ = nullptr;
    bool hasXTest_ = false;
    int minCode_ = 8;
    int maxCode_ = 255;
};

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
    auto x11 = std::make_unique<X11KeyDisplay>(displayName);
    if (x11->canSend()) return x11;
    return std::make_unique<NoKeyDisplay>();
}

}  // namespace corvane
