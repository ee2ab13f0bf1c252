#pragma once

#include <string>

#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/Widgets/WidgetRules/NotchWidget.hpp"

namespace corvane::test {

// The agents widget of the agents tab, full width, its section built over the test's sessions.
struct AgentsTestWidget final : NotchWidget {
    AgentsSectionSources sources;
    std::string id() const override { return "agents"; }
    std::string displayName() const override { return "Agents"; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return true; }
    SectionView panelSection() const override {
        return [sources = sources](QWidget* parent) { return new AgentSessionsSectionView(sources, parent); };
    }
    NotchTab tab() const override { return NotchTab::agents; }
};

}  // namespace corvane::test
