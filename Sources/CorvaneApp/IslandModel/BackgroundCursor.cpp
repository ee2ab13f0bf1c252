/*
 * Only asks Qt whether it has an X11 connection; no cursor or other state changes here.
 */
#include "CorvaneApp/IslandModel/BackgroundCursor.hpp"

#include <QGuiApplication>

namespace corvane {

bool BackgroundCursor::enable() {
    if (!qGuiApp) return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() != nullptr;
}

}  // namespace corvane
