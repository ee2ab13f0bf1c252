#pragma once

class QPalette;
class QWidget;

namespace corvane {

// A window with a look of its own (a dark palette on any desktop) lends it to the menus, pop-ups
// and dialogs opened from inside it, which Qt would otherwise draw with the application's palette:
// light menus on a dark window.
namespace WindowLook {

// From now on every menu, pop-up or dialog whose parent lies inside `window` takes its palette
// when it is first polished.
void lendToPopups(QWidget* window);
// For a menu made apart from the window and only shown from it (the menus of a menu bar handed
// to the window): it takes the window's palette now, and its sub-menus take it in turn.
void lend(QWidget* window, QWidget* popup);

// The palette of a window whose look is left to the desktop: `standard` (the style's own) when
// the desktop prefers light, a dark one made from it when it prefers dark.
QPalette desktopPalette(bool prefersDark, const QPalette& standard);
// Gives the application the desktop's scheme: every window, alert, menu and file dialog that has
// no look of its own follows it; a window with one keeps it and keeps lending it.
void followDesktop(bool prefersDark);
// Whether the application's palette is the dark desktop one now.
bool followsDarkDesktop();

}  // namespace WindowLook

}  // namespace corvane
