#include "CorvaneApp/Widgets/Battery/BatteryWidget.hpp"

#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The battery beside the island: drawn by the top bar, its switch the battery model's.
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

std::shared_ptr<const IslandWidget> makeBatteryWidget(std::function<bool()> isEnabled) {
    return std::make_shared<BatteryWidget>(std::move(isEnabled));
}

}  // namespace corvane
