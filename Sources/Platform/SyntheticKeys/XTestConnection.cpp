/*
 * Holds one Xlib connection and reads from it what a sender of synthetic keys has to know. The
 * constructor may leave display_ null, and the three readers then return an empty result instead
 * of calling Xlib. activeWindowProcess() chains two property() reads: the root window names the
 * active window, and that window names its process.
 */
#include "Platform/SyntheticKeys/XTestConnection.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace corvane {

XTestConnection::XTestConnection(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_) return;
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XTestConnection::~XTestConnection() {
    if (display_) XCloseDisplay(display_);
}

unsigned long XTestConnection::property(unsigned long window, const char* name, unsigned long type) {
    if (!display_) return 0;
    unsigned long value = 0;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib hands format 32 data over as an array of unsigned long, even where long has 64 bits,
    // hence the cast. A property of another type comes back with a count of 0 and so reads as 0.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

std::optional<int32_t> XTestConnection::activeWindowProcess() {
    if (!display_) return std::nullopt;
    const unsigned long active = property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active == 0) return std::nullopt;
    const unsigned long pid = property(active, "_NET_WM_PID", XA_CARDINAL);
    if (pid == 0) return std::nullopt;
    return static_cast<int32_t>(pid);
}

std::vector<unsigned> XTestConnection::heldModifiers() {
    std::vector<unsigned> held;
    if (!display_) return held;
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return held;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (modifier == LockMapIndex) continue;
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode key = map->modifiermap[modifier * map->max_keypermod + i];
            // The keymap holds one bit per key code: code 50 is bit 2 of byte 6. Zero marks an
            // unused slot in the modifier's row.
            if (key != 0 && (keys[key / 8] & (1 << (key % 8)))) held.push_back(key);
        }
    }
    XFreeModifiermap(map);
    return held;
}

}  // namespace corvane
