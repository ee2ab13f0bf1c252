#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The clipboard history widget of the Clipboard tab: its switch is the model's, and while it is on
// its section is the Clipboard section.
class ClipboardWidget final : public IslandWidget {
public:
    explicit ClipboardWidget(ClipboardWidgetModel& model) : model_(&model) {}

    std::string id() const override { return "clipboard"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return model_ && model_->isEnabled(); }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::clipboard; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    QPointer<ClipboardWidgetModel> model_;
};

}  // namespace corvane
