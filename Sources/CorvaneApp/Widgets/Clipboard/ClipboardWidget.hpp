#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The clipboard history widget of the Clipboard tab: its switch is the model's, and while it is on
// its section is the Clipboard section.
class HoverTrace;

class ClipboardWidget final : public IslandWidget {
public:
    // `trace` is handed to the section (none: nothing is traced).
    explicit ClipboardWidget(ClipboardWidgetModel& model, const HoverTrace* trace = nullptr)
        : model_(&model), trace_(trace) {}

    std::string id() const override { return "clipboard"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return model_ && model_->isEnabled(); }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::clipboard; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    QPointer<ClipboardWidgetModel> model_;
    const HoverTrace* trace_;
};

}  // namespace corvane
