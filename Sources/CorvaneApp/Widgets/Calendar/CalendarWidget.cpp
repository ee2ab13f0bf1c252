/*
 * Hands the dashboard a factory that builds the calendar card on request, or an empty one while
 * the widget is off.
 */
#include "CorvaneApp/Widgets/Calendar/CalendarWidget.hpp"

#include "Text/Localization.hpp"

namespace corvane {

CalendarWidget::CalendarWidget(CalendarWidgetModel& model, CalendarViewServices services)
    : model_(&model), services_(std::move(services)) {}

std::string CalendarWidget::displayName() const { return l10n::tr("Calendar"); }

SectionView CalendarWidget::panelSection() const {
    if (!isEnabled()) return {};
    // The factory can outlive the model, hence the guarded pointer.
    QPointer<CalendarWidgetModel> model = model_;
    return [model, services = services_](QWidget* parent) -> QWidget* {
        if (!model) return nullptr;
        return new CalendarSectionView(*model, services, parent);
    };
}

}  // namespace corvane
