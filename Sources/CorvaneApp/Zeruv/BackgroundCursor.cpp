/*
 * Reports whether Qt runs on its X11 platform plugin, xcb.
 */
#include "CorvaneApp/Zeruv/BackgroundCursor.hpp"

#include <QGuiApplication>

namespace corvane {

bool BackgroundCursor::enable() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

}  // namespace corvane
