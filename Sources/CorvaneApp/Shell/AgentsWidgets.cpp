#include "CorvaneApp/Shell/AgentsWidgets.hpp"

#include <QPointer>
#include <variant>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "CorvaneApp/Widgets/Repository/RepositorySectionView.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Policy/PolicyStore.hpp"

namespace corvane {

class AgentsWidgets::IslandAgents final : public IslandAgentsWidget {
public:
    explicit IslandAgents(AgentsWidgetModel& model) : model_(model) {}
    bool isEnabled() const override { return model_.isEnabled(); }
    std::optional<std::string> gateHotkeyName() const override {
        if (!model_.hotkeyEnabled()) return std::nullopt;
        return model_.hotkey().spokenName();
    }

private:
    AgentsWidgetModel& model_;
};

class AgentsWidgets::IslandRepositories final : public IslandRepository {
public:
    explicit IslandRepositories(RepositoryWidgetModel& model) : model_(model) {}
    void update(const std::vector<std::string>& workingDirectories) override { model_.update(workingDirectories); }

private:
    RepositoryWidgetModel& model_;
};

AgentsWidgets::AgentsWidgets(AppModel& agents, DefaultsStore& defaults, IslandAppearance& appearance,
                             HotkeyCenter* hotkeys, QObject* parent)
    : QObject(parent),
      agents_(agents),
      appearance_(appearance),
      grabber_(hotkeys ? nullptr : HotkeyGrabber::forDisplay()),
      hotkeys_(hotkeys ? nullptr : std::make_unique<HotkeyCenter>(grabber_.get())),
      usage_(std::make_unique<UsageConnectionModel>()),
      agentsWidget_(std::make_unique<AgentsWidgetModel>(defaults, AgentRegistry::builtIn(), AgentsWidgetModel::Places{},
                                                        hotkeys ? hotkeys : hotkeys_.get())),
      repositories_(std::make_unique<RepositoryWidgetModel>(defaults)),
      islandAgents_(std::make_unique<IslandAgents>(*agentsWidget_)),
      islandRepository_(std::make_unique<IslandRepositories>(*repositories_)) {
    // The switch decides whether usage alerts fire.
    agents_.setAgentsOn(agentsWidget_->isEnabled());
    agentsWidget_->usage = usage_.get();
    agentsWidget_->wantsUsage = [this] { return usageWanted(); };
    // The models are ours and go with us, so their callbacks may hold us; the island's callbacks
    // are looked up at each call, since the island comes and goes after us.
    agentsWidget_->onChange = [this] {
        agents_.setAgentsOn(agentsWidget_->isEnabled());
        if (islandAgents_->onChange) islandAgents_->onChange();
    };
    agentsWidget_->onHooksInstalled = [this] { syncUsage(); };
    agentsWidget_->onGateHotkey = [this] {
        if (islandAgents_->onGateHotkey) islandAgents_->onGateHotkey();
    };
    repositories_->onChange = [this] {
        if (islandRepository_->onChange) islandRepository_->onChange();
    };
    connect(&appearance_, &IslandAppearance::showsClaudeUsageChanged, this, &AgentsWidgets::syncUsage);

    // The usage link follows the show-usage setting from the first launch on, and the hot key is
    // registered once.
    syncUsage();
    agentsWidget_->applyHotkey();
}

AgentsWidgets::~AgentsWidgets() {
    agentsWidget_->usage = nullptr;
    agentsWidget_->onChange = nullptr;
    agentsWidget_->onGateHotkey = nullptr;
    repositories_->onChange = nullptr;
}

bool AgentsWidgets::usageWanted() const { return appearance_.showsClaudeUsage() && agentsWidget_->isEnabled(); }

void AgentsWidgets::syncUsage() {
    usage_->sync(appearance_.showsClaudeUsage());
    // Whether another tool took the usage link is read anew: a check made while the link was
    // being put in place would otherwise keep saying it stopped.
    agentsWidget_->refreshConnection();
}

void AgentsWidgets::hookStatusChanged() {
    agentsWidget_->reload();
    syncUsage();
}

AgentsWidgetSource AgentsWidgets::agentsSource() {
    QPointer<AgentsWidgets> self(this);
    QPointer<AppModel> model(&agents_);
    AgentsWidgetSource source;
    source.isEnabled = [self] { return self && self->agentsWidget_->isEnabled(); };
    source.waitsForPerson = [model] { return model && model->order().attentionCount() > 0; };
    source.noHooksInstalled = [self] {
        return self &&
               std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(self->agentsWidget_->basis().value);
    };
    // The agents tab lists the sessions as cards, a waiting session's card with its gate card, and
    // each card finds its branch among the repositories.
    source.section = [self, model](QWidget* parent) -> QWidget* {
        if (!self || !model) return new QWidget(parent);
        const RepositoryLookup branches = repositoryLookup(*self->repositories_);
        AgentsSectionSources sources;
        sources.sessions = [model] {
            std::vector<AgentSession> sessions;
            if (model) sessions.assign(model->order().sessions().begin(), model->order().sessions().end());
            return sessions;
        };
        sources.somethingWaits = [model] { return model && model->order().attentionCount() > 0; };
        sources.startClaudeSession = [model] {
            if (model) model->startClaudeSession();
        };
        sources.agents = self->agentsWidget_.get();
        sources.usage = [model] { return model ? model->usage() : std::nullopt; };
        sources.rows = [model, branches](const AgentSession& session, QWidget* rowParent) -> QWidget* {
            if (!model) return plainSessionRow(session, rowParent);
            return new SessionRowView(*model, session, branches, rowParent);
        };
        sources.updateRow = &SessionRowView::follow;
        sources.finishedCard = [model, branches](const std::vector<AgentSession>& finished,
                                                 QWidget* cardParent) -> QWidget* {
            if (!model) return new QWidget(cardParent);
            return new FinishedSessionsCard(*model, finished, branches, cardParent);
        };
        // The rule offer drawn from the person's past answers; the card writes the rule itself and
        // the list draws itself anew once the offer is settled.
        sources.suggestions.suggestion = [model] { return model ? model->ruleSuggestion() : std::nullopt; };
        sources.suggestions.accept = [model](const PolicySuggestion& offered, const RuleCandidate& chosen,
                                             bool forProject) -> std::optional<std::string> {
            return model ? model->acceptSuggestion(offered, chosen, forProject) : std::nullopt;
        };
        sources.suggestions.decline = [model](const PolicySuggestion& offered) {
            if (model) model->declineSuggestion(offered);
        };
        sources.suggestions.card = [model](const PolicySuggestion& offered, RuleSuggestionSources::Accept,
                                           std::function<void()> settled, QWidget* cardParent) -> QWidget* {
            auto* card =
                new RuleSuggestionCard(*model, offered, PolicyStore(PolicyStore::defaultGlobalFilePath()), cardParent);
            connect(card, &RuleSuggestionCard::settled, cardParent, std::move(settled), Qt::QueuedConnection);
            return card;
        };
        auto* section = new AgentSessionsSectionView(std::move(sources), parent);
        // A new reading, or a request that starts or stops waiting, decides the usage line anew.
        connect(model, &AppModel::usageChanged, section, &AgentSessionsSectionView::refreshUsage);
        connect(model, &AppModel::stateChanged, section, &AgentSessionsSectionView::refreshUsage);
        return section;
    };
    // A kept section follows the sessions without being built again.
    source.update = [](QWidget* view) {
        if (auto* section = qobject_cast<AgentSessionsSectionView*>(view)) section->refresh();
    };
    return source;
}

RepositoryWidgetSource AgentsWidgets::repositorySource() {
    QPointer<RepositoryWidgetModel> repositories(repositories_.get());
    RepositoryWidgetSource source;
    source.hasRepositories = [repositories] { return repositories && !repositories->repositories().empty(); };
    QPointer<AgentsWidgets> self(this);
    source.agentsShown = [self] { return self && self->agentsWidget_->isEnabled(); };
    source.section = [repositories](QWidget* parent) -> QWidget* {
        if (!repositories) return new QWidget(parent);
        return new RepositorySectionView(*repositories, parent);
    };
    return source;
}

}  // namespace corvane

#include "moc_AgentsWidgets.cpp"
