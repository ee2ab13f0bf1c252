#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The key combinations a window manager's own configuration binds, read from the texts it keeps
// them in, so a combination the desktop refused can be said to be the window manager's. Pure.
struct WindowManagerKey {
    std::string key;         // the keysym's name, letters in lower case ("left", "d", "space")
    uint32_t modifiers = 0;  // the stored shortcuts' mask: Super 0x100, Shift 0x200, Alt 0x800, Ctrl 0x1000
    bool operator==(const WindowManagerKey&) const = default;
};

namespace wmkeys {

// Openbox's rc.xml: each <keybind key="C-A-Left"> of one combination (chains are left out).
std::vector<WindowManagerKey> fromOpenbox(std::string_view rcXml);
// `gsettings list-recursively` of the keybinding schemas: "schema key ['<Control><Alt>Left', …]".
std::vector<WindowManagerKey> fromGSettings(std::string_view listing);
// KDE's kglobalshortcutsrc: "Name=Meta+Ctrl+Left\tAlt+F1,default,Text" (the first field in use).
std::vector<WindowManagerKey> fromKGlobalShortcuts(std::string_view file);

// The name of an X keysym among the stored shortcuts' keys ("left", "a", "space"); empty for another.
std::string keysymName(uint32_t keysym);

bool binds(const std::vector<WindowManagerKey>& keys, const WindowManagerKey& wanted);

}  // namespace wmkeys
}  // namespace corvane
