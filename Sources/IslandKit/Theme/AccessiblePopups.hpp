#pragma once

namespace corvane {

// Qt leaves pop-up windows (open menus, the tray's menu among them) out of the application's
// accessible children, so a screen reader walking the tree from the application never finds an
// open menu or its entries. Installed once, before any window shows, the application's root also
// lists every pop-up that is showing, after the other windows.
namespace AccessiblePopups {

void install();

}  // namespace AccessiblePopups

}  // namespace corvane
