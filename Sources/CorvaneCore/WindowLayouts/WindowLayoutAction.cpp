#include "WindowLayouts/WindowLayoutAction.hpp"

#include "Text/Localization.hpp"

namespace corvane {

const std::array<WindowLayoutAction, 16>& WindowLayoutAction::allCases() {
    static const std::array<WindowLayoutAction, 16> all = [] {
        std::array<WindowLayoutAction, 16> out{};
        std::size_t i = 0;
        for (WindowLayout l : WindowLayouts::pickerOrder()) out[i++] = layout(l);
        out[i++] = centre();
        out[i] = restore();
        return out;
    }();
    return all;
}

std::optional<WindowLayoutAction> WindowLayoutAction::withDefaultsKey(std::string_view key) {
    for (const WindowLayoutAction& action : allCases())
        if (action.defaultsKey() == key) return action;
    return std::nullopt;
}

std::optional<WindowLayout> WindowLayoutAction::layoutValue() const {
    if (const auto* l = std::get_if<Layout>(&value)) return l->layout;
    return std::nullopt;
}

std::size_t WindowLayoutAction::index() const {
    if (auto l = layoutValue()) return static_cast<std::size_t>(*l);
    return isCentre() ? 14 : 15;
}

std::string WindowLayoutAction::name() const {
    if (auto l = layoutValue()) return WindowLayouts::name(*l);
    return isCentre() ? l10n::tr("Centre") : l10n::tr("Put it back");
}

std::string WindowLayoutAction::defaultsKey() const {
    const std::string prefix = "windowLayouts.shortcut.";
    if (auto l = layoutValue()) return prefix + WindowLayouts::toString(*l);
    return prefix + (isCentre() ? "centre" : "restore");
}

uint32_t WindowLayoutAction::defaultKeyCode() const {
    // Arrows for the halves, U I J K for the quarters, D F G for the thirds, E T for two thirds,
    // Return for the whole screen, C to centre and Delete to put back.
    static constexpr std::array<uint32_t, 16> codes{123, 124, 126, 125, 32, 34, 38, 40, 2, 3, 5, 14, 17, 36, 8, 51};
    return codes[index()];
}

int WindowLayoutAction::menuGroup() const {
    if (auto l = layoutValue()) return WindowLayouts::group(*l);
    return 5;
}

}  // namespace corvane
