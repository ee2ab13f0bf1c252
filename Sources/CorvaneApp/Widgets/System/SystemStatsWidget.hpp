#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The system widget of the dashboard: its switch is the model's, and while it is on its section is
// the stats card.
class SystemStatsWidget final : public IslandWidget {
public:
    explicit SystemStatsWidget(SystemStatsWidgetModel& model) : model_(&model) {}
    std::string id() const override { return "system"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return model_ && model_->isEnabled(); }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::dashboard; }
    WidgetColumn column() const override { return WidgetColumn::trailing; }

private:
    QPointer<SystemStatsWidgetModel> model_;
};

}  // namespace corvane
