/*
 * Builds the list of built-in widgets that the island registers, in one fixed order.
 * makeBuiltinWidgets() walks that order and, for several entries, either takes the finished widget
 * from the models struct or fills the place with a DescribedWidget made from a Description. Such a
 * placeholder answers id, name, tab, column, placement and switch, but has no section to show. The
 * settings store is shared by reference with the placeholders and must outlive them.
 * builtinWidgetIDs() spells out the same order by hand, so the two have to be changed together.
 */
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"

#include <optional>
#include <stdexcept>

#include "CorvaneApp/Widgets/Agents/AgentsIslandWidget.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidget.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapWidget.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidget.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidget.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// A widget of a neighbour whose section view is not in the tree yet: its table row, its switch
// (when it has one) and no section. It never asks for attention.
struct Description {
    std::string id;
    // Kept untranslated; displayName() looks the translation up at each call.
    std::string englishName;
    IslandTab tab;
    WidgetColumn column;
    WidgetPlacement placement = WidgetPlacement::panel;
    // Only what isToggleable() reports. It is independent of `toggle`, which decides isEnabled().
    bool toggleable = true;
    std::optional<WidgetToggle> toggle;  // none: always on
};

class DescribedWidget final : public IslandWidget {
public:
    DescribedWidget(Description description, DefaultsStore& defaults)
        : description_(std::move(description)), defaults_(defaults) {}

    std::string id() const override { return description_.id; }
    std::string displayName() const override { return l10n::tr(description_.englishName); }
    bool isToggleable() const override { return description_.toggleable; }
    // Without a toggle the answer is true and the store is not asked; with one, the store is read
    // at each call, so a changed setting shows without building the widget again.
    bool isEnabled() const override { return !description_.toggle || description_.toggle->value(defaults_); }
    SectionView panelSection() const override { return {}; }
    WidgetPlacement placement() const override { return description_.placement; }
    IslandTab tab() const override { return description_.tab; }
    WidgetColumn column() const override { return description_.column; }

private:
    Description description_;
    // Not owned: the store has to live longer than the widget.
    DefaultsStore& defaults_;
};

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& builtinWidgetIDs() {
    static const std::vector<std::string> ids{"agents", "repository",     "calendar", "calls", "firstSteps",
                                              "media",  "systemControls", "keymap",   "sound", "battery",
                                              "system", "tray",           "clipboard"};
    return ids;
}

WidgetRegistry::Widgets makeBuiltinWidgets(const BuiltinWidgetModels& models) {
    // Checked before anything is built, because these three pointers are dereferenced below
    // without another test.
    if (!models.defaults || !models.firstSteps || !models.keyMapTips)
        throw std::invalid_argument("the built-in widgets need the settings, the first steps and the tips");
    DefaultsStore& defaults = *models.defaults;
    auto described = [&](Description description) -> std::shared_ptr<const IslandWidget> {
        return std::make_shared<DescribedWidget>(std::move(description), defaults);
    };
    auto toggle = [](const char* key, bool on) { return std::optional<WidgetToggle>(WidgetToggle{key, on}); };
    WidgetRegistry::Widgets widgets;
    widgets.push_back(makeAgentsWidget(models.agents));
    widgets.push_back(makeRepositoryWidget(models.repository, defaults));
    // A widget that is supplied is used as it is; otherwise the placeholder takes the same
    // position, so the order does not depend on which models exist.
    if (models.calendar)
        widgets.push_back(models.calendar);
    else
        widgets.push_back(described({"calendar", "Calendar", IslandTab::dashboard, WidgetColumn::leading,
                                     WidgetPlacement::panel, true, toggle("widget.calendar.enabled", true)}));
    // The placeholder for the calls reports that it can't be toggled, yet it carries a toggle:
    // isEnabled() still follows the stored "meetings.enabled".
    if (models.calls)
        widgets.push_back(models.calls);
    else
        widgets.push_back(described({"calls", "Calls", IslandTab::calls, WidgetColumn::full, WidgetPlacement::panel,
                                     false, toggle("meetings.enabled", true)}));
    widgets.push_back(std::make_shared<FirstStepsWidget>(*models.firstSteps, models.firstStepsOffers));
    widgets.push_back(makeMediaWidget(models.media, defaults));
    widgets.push_back(
        makeSystemControlsWidget(models.controls, models.controlsSection, models.controlsUpdate, defaults));
    widgets.push_back(std::make_shared<KeyMapWidget>(*models.keyMapTips, models.keyMapKeys, defaults));
    if (models.sound)
        widgets.push_back(models.sound);
    else
        widgets.push_back(
            described({"sound", "Sound (output & per-app volume)", IslandTab::home, WidgetColumn::trailing,
                       WidgetPlacement::panel, true, toggle("widget.sound.enabled", true)}));
    // Tests whether a function was supplied, not what it returns: one that answers false still
    // gives the real battery widget.
    if (models.batteryEnabled)
        widgets.push_back(makeBatteryWidget(models.batteryEnabled));
    else
        widgets.push_back(described({"battery", "Battery", IslandTab::home, WidgetColumn::full, WidgetPlacement::topBar,
                                     true, toggle("widget.battery.enabled", true)}));
    // The one placeholder whose toggle is built with false; the others that have a toggle pass
    // true.
    if (models.system)
        widgets.push_back(models.system);
    else
        widgets.push_back(
            described({"system", "System (CPU, GPU & Memory)", IslandTab::dashboard, WidgetColumn::trailing,
                       WidgetPlacement::panel, true, toggle("widget.system.enabled", false)}));
    // With no toggle, the "tray" placeholder is enabled whatever the store holds.
    if (models.shelf)
        widgets.push_back(models.shelf);
    else
        widgets.push_back(described(
            {"tray", "Shelf", IslandTab::shelf, WidgetColumn::full, WidgetPlacement::panel, false, std::nullopt}));
    if (models.clipboard)
        widgets.push_back(models.clipboard);
    else
        widgets.push_back(described({"clipboard", "Clipboard history", IslandTab::clipboard, WidgetColumn::full,
                                     WidgetPlacement::panel, true, toggle("widget.clipboard.enabled", true)}));
    return widgets;
}

}  // namespace corvane
