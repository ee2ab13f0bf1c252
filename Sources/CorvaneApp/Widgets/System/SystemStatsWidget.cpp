/*
 * Names the system widget and hands out its section: an empty SectionView while it is switched
 * off, otherwise a factory that builds the card, or returns null if the model has gone by then.
 */
#include "CorvaneApp/Widgets/System/SystemStatsWidget.hpp"

#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string SystemStatsWidget::displayName() const { return l10n::tr("System (CPU, GPU & Memory)"); }

SectionView SystemStatsWidget::panelSection() const {
    if (!isEnabled()) return {};
    QPointer<SystemStatsWidgetModel> model = model_;
    return [model](QWidget* parent) -> QWidget* {
        if (!model) return nullptr;
        return new SystemStatsSectionView(*model, parent);
    };
}

}  // namespace corvane
