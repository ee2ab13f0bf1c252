#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"
#include "Island/PanelStack.hpp"

namespace corvane {

class DefaultsStore;

// One section of a tab's column: the widget's id, how to build its view and how to bring a view
// that stays up to date. The expanded view keeps a section's view while its id stays, so a
// section's own state survives a render.
struct WidgetSection {
    std::string id;
    SectionView view;
    SectionUpdate update = {};
};

// The island's widgets in registry order, and the answers the island asks of them on every render.
// It keeps no state: each answer reads the widgets and the stored order and columns afresh, so a
// switch flipped in the settings or an order written by the arrange mode shows on the next render
// without telling anyone. A value, copied into every consumer; main thread only.
class WidgetRegistry {
public:
    using Widgets = std::vector<std::shared_ptr<const IslandWidget>>;

    WidgetRegistry(Widgets widgets, DefaultsStore& defaults) : widgets_(std::move(widgets)), defaults_(&defaults) {}
    // No widgets and nothing stored: an island drawn without the application's widgets.
    WidgetRegistry() = default;

    const Widgets& widgets() const { return widgets_; }
    // The store of the order and columns; only a registry made with widgets has one.
    DefaultsStore& defaults() const { return *defaults_; }

    // Home, then every tab with a widget that is on, wants attention or is not set up yet.
    std::vector<IslandTab> visibleTabs() const;
    bool demandsAttention() const;
    // Whether a widget of that tab and placement is on; attention and setup do not count.
    bool hasEnabledWidgets(IslandTab tab, WidgetPlacement placement) const;
    // Every widget, in the person's order; of two widgets with one id only the first counts.
    Widgets arrangedWidgets() const;
    // The column a widget shows in: its stored column, unless it is drawn in the top bar, wants
    // attention or has none stored.
    WidgetColumn effectiveColumn(const IslandWidget& widget) const;
    // The sections of one column of one tab, in order. Fallback sections show only when every
    // section of the column is a fallback.
    std::vector<WidgetSection> sections(PanelStackContent content, WidgetPlacement placement, IslandTab tab,
                                        WidgetColumn column) const;

private:
    Widgets widgets_;
    DefaultsStore* defaults_ = nullptr;
};

}  // namespace corvane
