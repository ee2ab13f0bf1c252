#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <vector>

#include "Foundation/Log.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"

namespace corvane {
namespace {

class XTestPasteService final : public PasteService {
public:
    explicit XTestPasteService(const std::string& displayName) {
        display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (!display_) return;
        int event = 0, error = 0, major = 0, minor = 0;
        hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    ~XTestPasteService() override {
        if (display_) XCloseDisplay(display_);
    }

    bool canPaste() override { return display_ && hasXTest_; }

    bool frontIsOwnWindow() override {
        if (!display_) return false;
        const unsigned long active = property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active == 0) return false;
        return property(active, "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(getpid());
    }

    bool paste() override {
        if (!canPaste()) return false;
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode v = XKeysymToKeycode(display_, XK_v);
        if (control == 0 || v == 0) return false;
        const std::vector<KeyCode> held = heldModifiers();
        synthetickeys::noteSent(unsigned(held.size() * 2 + 4));
        for (KeyCode key : held) XTestFakeKeyEvent(display_, key, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, v, True, CurrentTime);
        XTestFakeKeyEvent(display_, v, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        for (KeyCode key : held) XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XSync(display_, False);
        Log::app().debug("synthetic paste sent, " + std::to_string(held.size()) + " modifier(s) held");
        return true;
    }

private:
    // The modifier keys down now, by the modifier map: Shift, Lock excepted, Control, Mod1 to Mod5.
    std::vector<KeyCode> heldModifiers() {
        std::vector<KeyCode> held;
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (!map) return held;
        for (int modifier = 0; modifier < 8; ++modifier) {
            if (modifier == LockMapIndex) continue;
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode key = map->modifiermap[modifier * map->max_keypermod + i];
                if (key != 0 && (keys[key / 8] & (1 << (key % 8)))) held.push_back(key);
            }
        }
        XFreeModifiermap(map);
        return held;
    }

    unsigned long property(::Window owner, const char* name, Atom type) {
        unsigned long value = 0;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, owner, XInternAtom(display_, name, False), 0, 1, False, type, &actual, &format,
                               &count, &after, &data) == Success &&
            data && format == 32 && count == 1)
            value = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return value;
    }

    Display* display_ = nullptr;
    bool hasXTest_ = false;
};

}  // namespace

std::unique_ptr<PasteService> PasteService::forDisplay(const std::string& displayName) {
    return std::make_unique<XTestPasteService>(displayName);
}

}  // namespace corvane
