/*
 * Answers three yes-or-no questions about an X server: whether it can be reached, whether it
 * offers XInput 2 and whether it offers XTest. An unreachable display gives false for each.
 */
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane::probes {

namespace {

// One short-lived connection per probe: probes are rare and must not share state with the rest.
template <class F>
bool withDisplay(const std::optional<std::string>& name, F check) {
    // With no name given, null makes Xlib take the display from the DISPLAY environment variable.
    Display* display = XOpenDisplay(name ? name->c_str() : nullptr);
    if (!display) return false;
    bool answer = check(display);
    XCloseDisplay(display);
    return answer;
}

}  // namespace

bool displayReachable(const std::optional<std::string>& display) {
    return withDisplay(display, [](Display*) { return true; });
}

bool inputExtensionAvailable(const std::optional<std::string>& display) {
    return withDisplay(display, [](Display* d) {
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error)) return false;
        // These go in as the version wanted, 2.0, and come back as the one the server supports.
        int major = 2, minor = 0;
        return XIQueryVersion(d, &major, &minor) == Success && major >= 2;
    });
}

bool testExtensionAvailable(const std::optional<std::string>& display) {
    return withDisplay(display, [](Display* d) {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(d, &event, &error, &major, &minor) == True;
    });
}

}  // namespace corvane::probes
