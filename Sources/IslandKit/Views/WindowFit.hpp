#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// Keeps a window whole on its screen: a window larger than the screen's available area (the part
// the desktop's panels leave) would open partly off it, its title bar out of reach. The window's
// frame, decorations included, is shrunk to that area, no smaller than what the area allows, and
// moved inside it; what no longer fits scrolls inside the window.
namespace WindowFit {

// The frame that lies inside `available`: as large as `frame` where that fits, else as large as
// the area; moved by the least that brings it inside.
QRect inside(const QRect& frame, const QRect& available);

// Fits `window` (a top-level widget) on its screen now, counting the decorations the window
// manager gave it, or `guessedDecorations` before it has any; and again once the window manager
// has framed it after each show, when the decorations become known. Nothing on the offscreen
// platform, which has no desktop.
void keepOnScreen(QWidget* window, QMargins guessedDecorations = {0, 24, 0, 0});

// Fits it once, now.
void fit(QWidget* window, QMargins guessedDecorations = {0, 24, 0, 0});

}  // namespace WindowFit

}  // namespace corvane
