#pragma once

#include <string>
#include <utility>

#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"
#include "Sessions/AgentSession.hpp"

namespace corvane::test {

// A running Claude Code session of the project "corvane".
inline AgentSession running(std::string id, std::string title) {
    AgentSession s;
    s.id = std::move(id);
    s.agent = AgentKind::claudeCode;
    s.status = SessionStatus::running;
    s.projectName = "corvane";
    s.title = std::move(title);
    return s;
}

// The agents widget of the agents tab, full width, its section built over the test's sessions.
struct AgentsTestWidget final : IslandWidget {
    AgentsSectionSources sources;
    std::string id() const override { return "agents"; }
    std::string displayName() const override { return "Agents"; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return true; }
    SectionView panelSection() const override {
        return [sources = sources](QWidget* parent) { return new AgentSessionsSectionView(sources, parent); };
    }
    IslandTab tab() const override { return IslandTab::agents; }
};

}  // namespace corvane::test
