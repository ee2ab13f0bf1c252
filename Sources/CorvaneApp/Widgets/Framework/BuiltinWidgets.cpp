#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"

#include <optional>
#include <stdexcept>

#include "CorvaneApp/Widgets/KeyMap/KeyMapWidget.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// A widget of a neighbour whose section view is not in the tree yet: its table row, its switch
// (when it has one) and no section. It never asks for attention.
struct Description {
    std::string id;
    std::string englishName;
    IslandTab tab;
    WidgetColumn column;
    WidgetPlacement placement = WidgetPlacement::panel;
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
    bool isEnabled() const override { return !description_.toggle || description_.toggle->value(defaults_); }
    SectionView panelSection() const override { return {}; }
    WidgetPlacement placement() const override { return description_.placement; }
    IslandTab tab() const override { return description_.tab; }
    WidgetColumn column() const override { return description_.column; }

private:
    Description description_;
    DefaultsStore& defaults_;
};

class AgentsWidget final : public IslandWidget {
public:
    explicit AgentsWidget(AgentsWidgetSource source) : source_(std::move(source)) {}
    std::string id() const override { return "agents"; }
    std::string displayName() const override { return l10n::tr("AI agents"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return source_.isEnabled && source_.isEnabled(); }
    bool demandsAttention() const override { return source_.waitsForPerson && source_.waitsForPerson(); }
    bool isUnconfigured() const override { return source_.noHooksInstalled && source_.noHooksInstalled(); }
    SectionView panelSection() const override {
        if (!isEnabled() && !demandsAttention() && !isUnconfigured()) return {};
        return source_.section;
    }
    SectionUpdate sectionUpdate() const override { return source_.update; }
    IslandTab tab() const override { return IslandTab::agents; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    AgentsWidgetSource source_;
};

class RepositoryWidget final : public IslandWidget {
public:
    RepositoryWidget(RepositoryWidgetSource source, DefaultsStore& defaults)
        : source_(std::move(source)), defaults_(defaults) {}
    std::string id() const override { return "repository"; }
    std::string displayName() const override { return l10n::tr("Repository"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return WidgetToggle::stored(defaults_, "widget.repository.enabled", true); }
    SectionView panelSection() const override {
        if (!isEnabled() || !source_.hasRepositories || !source_.hasRepositories()) return {};
        return source_.section;
    }
    IslandTab tab() const override { return IslandTab::agents; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    RepositoryWidgetSource source_;
    DefaultsStore& defaults_;
};

// The media widget over the now-playing model; without the model it reads the switch itself. It
// offers its section only while on and something (a track, a refusal, a remembered track) shows.
class MediaWidget final : public IslandWidget {
public:
    MediaWidget(MediaWidgetSource source, DefaultsStore& defaults) : source_(std::move(source)), defaults_(defaults) {}
    std::string id() const override { return "media"; }
    std::string displayName() const override { return l10n::tr("Media (Spotify & Apple Music)"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override {
        if (source_.isEnabled) return source_.isEnabled();
        return WidgetToggle::stored(defaults_, "widget.media.enabled", true);
    }
    SectionView panelSection() const override {
        if (!isEnabled() || !source_.hasSomethingToShow || !source_.hasSomethingToShow()) return {};
        return source_.section;
    }
    SectionUpdate sectionUpdate() const override { return source_.update; }
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    MediaWidgetSource source_;
    DefaultsStore& defaults_;
};

// The rail of system buttons: its card while the switch is on and a button is on the rail.
// Without a card the key map stands in its column.
class SystemControlsWidget final : public IslandWidget, public ButtonRowCarrier {
public:
    SystemControlsWidget(SystemControlsModel* controls, SectionView section, SectionUpdate update,
                         DefaultsStore& defaults)
        : controls_(controls), section_(std::move(section)), update_(std::move(update)), defaults_(defaults) {}
    std::string id() const override { return "systemControls"; }
    std::string displayName() const override { return l10n::tr("System controls"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return WidgetToggle::stored(defaults_, "widget.systemControls.enabled", true); }
    SectionView panelSection() const override {
        if (!isEnabled() || !controls_ || controls_->shown().empty()) return {};
        return section_;
    }
    SectionUpdate sectionUpdate() const override { return update_; }
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::leading; }
    bool hasButtonRow() const override { return true; }
    SystemControlsModel* controls() const override { return controls_; }

private:
    SystemControlsModel* controls_;
    SectionView section_;
    SectionUpdate update_;
    DefaultsStore& defaults_;
};

// The battery beside the notch: drawn by the top bar, its switch the battery model's.
class BatteryWidget final : public IslandWidget {
public:
    explicit BatteryWidget(std::function<bool()> isEnabled) : isEnabled_(std::move(isEnabled)) {}
    std::string id() const override { return "battery"; }
    std::string displayName() const override { return l10n::tr("Battery"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return isEnabled_(); }
    SectionView panelSection() const override { return {}; }
    WidgetPlacement placement() const override { return WidgetPlacement::topBar; }
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    std::function<bool()> isEnabled_;
};

}  // namespace

const std::vector<std::string>& builtinWidgetIDs() {
    static const std::vector<std::string> ids{"agents", "repository",     "calendar", "calls", "firstSteps",
                                              "media",  "systemControls", "keymap",   "sound", "battery",
                                              "system", "tray",           "clipboard"};
    return ids;
}

WidgetRegistry::Widgets makeBuiltinWidgets(const BuiltinWidgetModels& models) {
    if (!models.defaults || !models.firstSteps || !models.keyMapTips)
        throw std::invalid_argument("the built-in widgets need the settings, the first steps and the tips");
    DefaultsStore& defaults = *models.defaults;
    auto described = [&](Description description) -> std::shared_ptr<const IslandWidget> {
        return std::make_shared<DescribedWidget>(std::move(description), defaults);
    };
    auto toggle = [](const char* key, bool on) { return std::optional<WidgetToggle>(WidgetToggle{key, on}); };
    WidgetRegistry::Widgets widgets;
    widgets.push_back(std::make_shared<AgentsWidget>(models.agents));
    widgets.push_back(std::make_shared<RepositoryWidget>(models.repository, defaults));
    if (models.calendar)
        widgets.push_back(models.calendar);
    else
        widgets.push_back(described({"calendar", "Calendar", IslandTab::dashboard, WidgetColumn::leading,
                                     WidgetPlacement::panel, true, toggle("widget.calendar.enabled", true)}));
    widgets.push_back(described({"calls", "Calls", IslandTab::calls, WidgetColumn::full, WidgetPlacement::panel, false,
                                 toggle("meetings.enabled", true)}));
    widgets.push_back(std::make_shared<FirstStepsWidget>(*models.firstSteps, models.firstStepsOffers));
    widgets.push_back(std::make_shared<MediaWidget>(models.media, defaults));
    widgets.push_back(std::make_shared<SystemControlsWidget>(models.controls, models.controlsSection,
                                                             models.controlsUpdate, defaults));
    widgets.push_back(std::make_shared<KeyMapWidget>(*models.keyMapTips, models.keyMapKeys, defaults));
    if (models.sound)
        widgets.push_back(models.sound);
    else
        widgets.push_back(
            described({"sound", "Sound (output & per-app volume)", IslandTab::home, WidgetColumn::trailing,
                       WidgetPlacement::panel, true, toggle("widget.sound.enabled", true)}));
    if (models.batteryEnabled)
        widgets.push_back(std::make_shared<BatteryWidget>(models.batteryEnabled));
    else
        widgets.push_back(described({"battery", "Battery", IslandTab::home, WidgetColumn::full, WidgetPlacement::topBar,
                                     true, toggle("widget.battery.enabled", true)}));
    if (models.system)
        widgets.push_back(models.system);
    else
        widgets.push_back(
            described({"system", "System (CPU, GPU & Memory)", IslandTab::dashboard, WidgetColumn::trailing,
                       WidgetPlacement::panel, true, toggle("widget.system.enabled", false)}));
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
