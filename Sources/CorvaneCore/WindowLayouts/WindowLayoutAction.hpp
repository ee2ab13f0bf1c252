#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

// The sixteen things the person can do to the front window: put it in a layout, centre it at its
// size, or put it back where it was before it was placed.
struct WindowLayoutAction {
    struct Layout {
        WindowLayout layout;
        bool operator==(const Layout&) const = default;
    };
    struct Centre {
        bool operator==(const Centre&) const = default;
    };
    struct Restore {
        bool operator==(const Restore&) const = default;
    };

    std::variant<Layout, Centre, Restore> value;

    bool operator==(const WindowLayoutAction&) const = default;
    // By position in allCases().
    bool operator<(const WindowLayoutAction& other) const { return index() < other.index(); }

    static WindowLayoutAction layout(WindowLayout l) { return {Layout{l}}; }
    static WindowLayoutAction centre() { return {Centre{}}; }
    static WindowLayoutAction restore() { return {Restore{}}; }

    // The fourteen layouts in picker order, then centre, then restore.
    static const std::array<WindowLayoutAction, 16>& allCases();
    // The action whose defaultsKey() is `key`.
    static std::optional<WindowLayoutAction> withDefaultsKey(std::string_view key);

    std::optional<WindowLayout> layoutValue() const;
    bool isCentre() const { return std::holds_alternative<Centre>(value); }
    bool isRestore() const { return std::holds_alternative<Restore>(value); }
    // Position in allCases().
    std::size_t index() const;

    // The title: the layout's name, "Centre" or "Put it back".
    std::string name() const;
    // "windowLayouts.shortcut." and the layout's name, "centre" or "restore".
    std::string defaultsKey() const;
    // Control, Option and Command with the action's key (key code and modifier mask as stored):
    // Ctrl+Alt+Super here, a chord that GNOME's, KDE's and openbox's own bindings leave free, where
    // Ctrl+Alt with the arrows switches workspaces.
    uint32_t defaultKeyCode() const;
    static constexpr uint32_t kDefaultModifiers = 0x1900;
    // The layout's group; 5 for centre and put-it-back. Menus separate groups.
    int menuGroup() const;
};

}  // namespace corvane
