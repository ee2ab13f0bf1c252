/*
 * Asks the X server, over Qt's own connection, to blank the screen, and returns a success flag
 * with the text of the path taken.
 */
#include "Platform/DisplaySleep/DisplaySleep.hpp"

#include <QGuiApplication>

// Xlib after Qt: its macros break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace corvane {

std::pair<bool, std::string> sleepDisplayNow() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {false, "no X display"};
    int event = 0, error = 0;
    if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display)) {
        if (!DPMSEnable(display) || !DPMSForceLevel(display, DPMSModeOff)) return {false, "DPMSForceLevel(off)"};
        // Xlib buffers requests, so without this the force-off could wait unsent until Qt next
        // talks to the server.
        XFlush(display);
        return {true, "DPMSForceLevel(off)"};
    }
    XForceScreenSaver(display, ScreenSaverActive);
    XSync(display, False);
    return {true, "XForceScreenSaver(active)"};
}

}  // namespace corvane
