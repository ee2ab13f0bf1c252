#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The calendar widget of the dashboard: its switch is the model's, and while it is on its section
// is the calendar card.
class CalendarWidget final : public IslandWidget {
public:
    CalendarWidget(CalendarWidgetModel& model, CalendarViewServices services);

    std::string id() const override { return "calendar"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return model_ && model_->isEnabled(); }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::dashboard; }
    WidgetColumn column() const override { return WidgetColumn::leading; }

private:
    QPointer<CalendarWidgetModel> model_;
    CalendarViewServices services_;
};

}  // namespace corvane
