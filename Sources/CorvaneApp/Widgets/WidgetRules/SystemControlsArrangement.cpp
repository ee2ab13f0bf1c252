/*
 * Turns the stored order and switched-off set of the system buttons into typed button lists.
 * load() copies both settings into the struct, and the list methods answer from that copy without
 * going back to the store. move() and setShown() change the copy and write its key at once, so a
 * second copy loaded earlier does not see the change and would write its own older list over it.
 * The stored texts stay raw in the struct and become controls only in arranged(), on which
 * shown(), hidden() and move() are built.
 */
#include "CorvaneApp/Widgets/WidgetRules/SystemControlsArrangement.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "Foundation/EnumNames.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// All or nothing: one entry that is not a string voids the whole list, so ["wifi", 3] reads as
// empty, just like an absent key.
std::vector<std::string> storedTexts(const DefaultsStore& defaults, std::string_view key) {
    auto value = defaults.value(key);
    if (!value || !value->is_array()) return {};
    std::vector<std::string> list;
    for (const auto& entry : *value) {
        if (!entry.is_string()) return {};
        list.push_back(entry.get<std::string>());
    }
    return list;
}

// These texts are what the settings hold. Renaming one orphans the stored entries: the button
// loses its stored place and, if it was switched off, shows again.
constexpr EnumNames<SystemControl, 6> kStoredNames{{
    {SystemControl::wifi, "wifi"},
    {SystemControl::awake, "awake"},
    {SystemControl::dark, "dark"},
    {SystemControl::capture, "capture"},
    {SystemControl::record, "record"},
    {SystemControl::sleepDisplay, "sleepDisplay"},
}};

constexpr EnumNames<SystemControl, 6> kSymbols{{
    {SystemControl::wifi, "wifi"},
    {SystemControl::awake, "cup.and.saucer.fill"},
    {SystemControl::dark, "circle.lefthalf.filled"},
    {SystemControl::capture, "camera.viewfinder"},
    {SystemControl::record, "record.circle"},
    {SystemControl::sleepDisplay, "moon.zzz.fill"},
}};

}  // namespace

std::string_view toString(SystemControl control) { return enumName(kStoredNames, control).value_or(""); }

std::optional<SystemControl> parseSystemControl(std::string_view text) { return enumValue(kStoredNames, text); }

std::string_view symbolName(SystemControl control) { return enumName(kSymbols, control).value_or(""); }

std::string title(SystemControl control) {
    switch (control) {
        case SystemControl::wifi:
            return l10n::tr("Wi-Fi");
        case SystemControl::awake:
            return l10n::tr("Awake");
        case SystemControl::dark:
            return l10n::tr("Dark");
        case SystemControl::capture:
            return l10n::tr("Screenshot");
        case SystemControl::record:
            return l10n::tr("Record");
        case SystemControl::sleepDisplay:
            return l10n::tr("Sleep");
    }
    return {};
}

std::string accessibilityLabel(SystemControl control) {
    switch (control) {
        case SystemControl::wifi:
            return l10n::tr("Wi-Fi");
        case SystemControl::awake:
            return l10n::tr("Keep this computer awake");
        case SystemControl::dark:
            return l10n::tr("Dark appearance");
        case SystemControl::capture:
            return l10n::tr("Take a screenshot");
        case SystemControl::record:
            return l10n::tr("Record the screen");
        case SystemControl::sleepDisplay:
            return l10n::tr("Put the display to sleep");
    }
    return {};
}

SystemControlsArrangement SystemControlsArrangement::load(const DefaultsStore& defaults) {
    SystemControlsArrangement arrangement;
    arrangement.order = storedTexts(defaults, kOrderKey);
    // The set drops duplicates and the stored sequence; only membership matters for switched-off
    // buttons.
    for (auto& raw : storedTexts(defaults, kOffKey)) arrangement.off.insert(std::move(raw));
    return arrangement;
}

// Goes through texts because the merge works on ids. With "record", "wifi" stored, those two share
// out the slots of wifi and record, giving record, awake, dark, capture, wifi, sleepDisplay.
std::vector<SystemControl> SystemControlsArrangement::arranged() const {
    std::vector<std::string> builtIn;
    for (SystemControl control : kAllSystemControls) builtIn.emplace_back(toString(control));
    std::vector<SystemControl> result;
    for (const auto& raw : WidgetArrangement::arranged(builtIn, order))
        if (auto control = parseSystemControl(raw)) result.push_back(*control);
    return result;
}

std::vector<SystemControl> SystemControlsArrangement::shown() const {
    std::vector<SystemControl> result;
    for (SystemControl control : arranged())
        if (!off.count(std::string(toString(control)))) result.push_back(control);
    return result;
}

std::vector<SystemControl> SystemControlsArrangement::hidden() const {
    std::vector<SystemControl> result;
    for (SystemControl control : arranged())
        if (off.count(std::string(toString(control)))) result.push_back(control);
    return result;
}

// Works on the full arranged list, hidden buttons included, so a button that is off keeps its
// place among the others.
bool SystemControlsArrangement::move(SystemControl control, SystemControl before, DefaultsStore& defaults) {
    if (control == before) return false;
    std::vector<std::string> list;
    for (SystemControl each : arranged()) list.emplace_back(toString(each));
    auto from = std::find(list.begin(), list.end(), toString(control));
    if (from == list.end()) return false;
    list.erase(from);
    // Looked up only after the erase, which invalidates iterators and shifts later entries. Moving
    // wifi before dark in the built-in order leaves awake, dark, ... and then gives awake, wifi,
    // dark, ...
    auto to = std::find(list.begin(), list.end(), toString(before));
    if (to == list.end()) return false;
    list.insert(to, std::string(toString(control)));
    // The new order names every arranged button, so the next arranged() returns exactly this list;
    // stored texts that name no button are gone from it.
    order = list;
    defaults.set(kOrderKey, nlohmann::json(order));
    return true;
}

// Leaves the order alone, so a button switched back on returns to its former place. Texts in the
// set that name no button are written back unchanged.
void SystemControlsArrangement::setShown(SystemControl control, bool on, DefaultsStore& defaults) {
    const std::string raw(toString(control));
    if (on)
        off.erase(raw);
    else
        off.insert(raw);
    defaults.set(kOffKey, nlohmann::json(std::vector<std::string>(off.begin(), off.end())));
}

}  // namespace corvane
