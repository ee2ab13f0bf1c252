/*
 * Answers which tabs are visible and which sections fill a column, from the widgets and the stored
 * arrangement. sections() brings the parts together: arrangedWidgets() gives the order,
 * effectiveColumn() the place, the content mode decides who qualifies, and fallbacks are dropped
 * last. Without a store, widgets stay in registry order and in their declared columns.
 */
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"

#include <map>

#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"

namespace corvane {

// The tab order is that of kAllIslandTabs, whatever the widget order. Placement is not looked at,
// so a top bar widget can hold its tab as well.
std::vector<IslandTab> WidgetRegistry::visibleTabs() const {
    std::vector<IslandTab> tabs;
    for (IslandTab tab : kAllIslandTabs) {
        bool taken = tab == IslandTab::home;
        for (const auto& widget : widgets_) {
            if (taken) break;
            taken =
                widget->tab() == tab && (widget->keepsTab() || widget->demandsAttention() || widget->isUnconfigured());
        }
        if (taken) tabs.push_back(tab);
    }
    return tabs;
}

bool WidgetRegistry::demandsAttention() const {
    for (const auto& widget : widgets_)
        if (widget->demandsAttention()) return true;
    return false;
}

bool WidgetRegistry::hasEnabledWidgets(IslandTab tab, WidgetPlacement placement) const {
    for (const auto& widget : widgets_)
        if (widget->placement() == placement && widget->tab() == tab && widget->isEnabled()) return true;
    return false;
}

WidgetRegistry::Widgets WidgetRegistry::arrangedWidgets() const {
    std::vector<std::string> ids;
    std::map<std::string, std::shared_ptr<const IslandWidget>> byID;
    for (const auto& widget : widgets_) {
        std::string id = widget->id();
        ids.push_back(id);
        byID.emplace(std::move(id), widget);  // the first registered keeps the id
    }
    const auto storedOrder = defaults_ ? WidgetArrangement::storedOrder(*defaults_) : std::vector<std::string>{};
    Widgets arranged;
    std::map<std::string, bool> placed;
    for (const auto& id : WidgetArrangement::arranged(ids, storedOrder)) {
        auto found = byID.find(id);
        // A repeated registry id names its first widget once.
        if (found == byID.end() || placed[id]) continue;
        placed[id] = true;
        arranged.push_back(found->second);
    }
    return arranged;
}

// A widget declared full but stored as trailing shows in trailing, and moves to full for as long
// as it demands attention.
WidgetColumn WidgetRegistry::effectiveColumn(const IslandWidget& widget) const {
    if (widget.placement() == WidgetPlacement::topBar || widget.demandsAttention()) return widget.column();
    if (!defaults_) return widget.column();
    return WidgetArrangement::column(*defaults_, widget.id()).value_or(widget.column());
}

std::vector<WidgetSection> WidgetRegistry::sections(PanelStackContent content, WidgetPlacement placement, IslandTab tab,
                                                    WidgetColumn column) const {
    if (content == PanelStackContent::none) return {};
    struct Noted {
        WidgetSection section;
        bool fallback;
    };
    std::vector<Noted> noted;
    for (const auto& widget : arrangedWidgets()) {
        if (widget->placement() != placement || widget->tab() != tab) continue;
        if (effectiveColumn(*widget) != column) continue;
        const bool qualifies = content == PanelStackContent::attentionOnly
                                   ? widget->demandsAttention()
                                   : widget->isEnabled() || widget->demandsAttention() || widget->isUnconfigured();
        if (!qualifies) continue;
        SectionView view = widget->panelSection();
        // A widget with nothing to show leaves before the fallback test, so it cannot keep a
        // fallback from appearing.
        if (!view) continue;
        noted.push_back({{widget->id(), std::move(view), widget->sectionUpdate()}, widget->isFallback()});
    }
    // Decided only once the column is gathered, since a fallback may come before the section that
    // displaces it. A fallback followed by a regular section leaves just the regular one; two
    // fallbacks alone both stay.
    bool anyOther = false;
    for (const auto& entry : noted) anyOther = anyOther || !entry.fallback;
    std::vector<WidgetSection> result;
    for (auto& entry : noted)
        if (!anyOther || !entry.fallback) result.push_back(std::move(entry.section));
    return result;
}

}  // namespace corvane
