#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DefaultsStore;

// The six one-tap system buttons of the home tab's rail, in their built-in order.
enum class SystemControl { wifi, awake, dark, capture, record, sleepDisplay };

inline constexpr std::array<SystemControl, 6> kAllSystemControls{SystemControl::wifi,   SystemControl::awake,
                                                                 SystemControl::dark,   SystemControl::capture,
                                                                 SystemControl::record, SystemControl::sleepDisplay};

std::string_view toString(SystemControl control);
std::optional<SystemControl> parseSystemControl(std::string_view text);
// The button's short title and its spoken label, localized.
std::string title(SystemControl control);
std::string accessibilityLabel(SystemControl control);
// The button's symbol, the same on the rail and in the rail's editor.
std::string_view symbolName(SystemControl control);

// Which buttons the rail shows and in what order, as stored in the settings: the order under
// "systemControls.order" (raw values), the switched-off buttons under "systemControls.off".
struct SystemControlsArrangement {
    static constexpr std::string_view kOrderKey = "systemControls.order";
    static constexpr std::string_view kOffKey = "systemControls.off";

    std::vector<std::string> order;
    std::set<std::string> off;

    bool operator==(const SystemControlsArrangement&) const = default;

    // What the settings hold; a value that is not a list of texts counts as none.
    static SystemControlsArrangement load(const DefaultsStore& defaults);

    // The stored order merged into the built-in one, raw values that name no button dropped.
    std::vector<SystemControl> arranged() const;
    // The arranged buttons on the rail, and those switched off.
    std::vector<SystemControl> shown() const;
    std::vector<SystemControl> hidden() const;

    // Moves a button right before another and stores the whole order; nothing when both are the
    // same. True when it wrote.
    bool move(SystemControl control, SystemControl before, DefaultsStore& defaults);
    // Switches a button on or off the rail and stores the whole switched-off set, on every call.
    void setShown(SystemControl control, bool on, DefaultsStore& defaults);
};

}  // namespace corvane
