/*
 * Wraps the system buttons section as a home-tab widget that answers questions about its id,
 * place, switch and view. The section view and its update are handed in through the factory and
 * given out again unchanged, so nothing here builds or draws a view. The model pointer is borrowed
 * and may be null, and the defaults store is held by reference, so both must outlive the widget.
 */
#include "CorvaneApp/Widgets/SystemControls/SystemControlsWidget.hpp"

#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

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
    // An empty SectionView means no card. The null check has to come before shown() is called on
    // the model. The switch is asked again on each call, not remembered here.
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

}  // namespace

std::shared_ptr<const IslandWidget> makeSystemControlsWidget(SystemControlsModel* controls, SectionView section,
                                                             SectionUpdate update, DefaultsStore& defaults) {
    return std::make_shared<SystemControlsWidget>(controls, std::move(section), std::move(update), defaults);
}

}  // namespace corvane
