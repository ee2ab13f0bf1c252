/*
 * Puts the agents tab's widget on top of a set of callbacks, so it holds no agent state and asks
 * the source again on each call. The same three answers that describe the widget also decide
 * whether its section appears.
 */
#include "CorvaneApp/Widgets/Agents/AgentsIslandWidget.hpp"

#include "Text/Localization.hpp"

namespace corvane {
namespace {

class AgentsWidget final : public IslandWidget {
public:
    explicit AgentsWidget(AgentsWidgetSource source) : source_(std::move(source)) {}
    std::string id() const override { return "agents"; }
    std::string displayName() const override { return l10n::tr("AI agents"); }
    bool isToggleable() const override { return true; }
    // A callback that was not supplied counts as false, here and in the two checks below.
    bool isEnabled() const override { return source_.isEnabled && source_.isEnabled(); }
    bool demandsAttention() const override { return source_.waitsForPerson && source_.waitsForPerson(); }
    bool isUnconfigured() const override { return source_.noHooksInstalled && source_.noHooksInstalled(); }
    SectionView panelSection() const override {
        // Even when switched off, the section shows while a session waits for an answer or no
        // hooks are installed, so the person can still answer or connect.
        if (!isEnabled() && !demandsAttention() && !isUnconfigured()) return {};
        return source_.section;
    }
    SectionUpdate sectionUpdate() const override { return source_.update; }
    IslandTab tab() const override { return IslandTab::agents; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    AgentsWidgetSource source_;
};

}  // namespace

std::shared_ptr<const IslandWidget> makeAgentsWidget(AgentsWidgetSource source) {
    return std::make_shared<AgentsWidget>(std::move(source));
}

}  // namespace corvane
