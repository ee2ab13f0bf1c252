#include "CorvaneApp/Shell/AgentsWidgets.hpp"

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/AgentsWidget/AgentsWidgetModel.hpp"
#include "CorvaneApp/AgentsWidget/UsageConnectionModel.hpp"
#include "CorvaneApp/Repositories/RepositoryWidgetModel.hpp"
#include "CorvaneApp/Zeruv/IslandAppearance.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"

namespace corvane {

AgentsWidgets::AgentsWidgets(AppModel& agents, DefaultsStore& defaults, QObject* parent)
    : QObject(parent),
      agents_(agents),
      appearance_(std::make_unique<VaduzIviriveduvEdoze>(defaults)),
      grabber_(HotkeyGrabber::forDisplay()),
      usage_(std::make_unique<UsageConnectionModel>()),
      agentsWidget_(std::make_unique<AgentsWidgetModel>(&defaults)),
      repositories_(std::make_unique<RepositoryWidgetModel>(&defaults)) {
    GlobalHotkey::setGrabber(grabber_.get());

    // The switch decides whether usage alerts fire.
    agents_.setAgentsOn(agentsWidget_->isEnabled());
    agentsWidget_->usage = usage_.get();
    agentsWidget_->wantsUsage = [this] { return wantsUsage(); };
    // The models are ours and go with us, so their callbacks may hold us.
    agentsWidget_->onChange = [this] { agents_.setAgentsOn(agentsWidget_->isEnabled()); };
    agentsWidget_->onHooksInstalled = [this] { syncUsage(); };
    connect(appearance_.get(), &VaduzIviriveduvEdoze::showsClaudeUsageChanged, this, &AgentsWidgets::syncUsage);

    // The usage link follows the show-usage setting from the first launch on, and the hot key is
    // registered once.
    syncUsage();
    agentsWidget_->applyHotkey();
}

AgentsWidgets::~AgentsWidgets() {
    agentsWidget_->usage = nullptr;
    GlobalHotkey::setGrabber(nullptr);
}

bool AgentsWidgets::wantsUsage() const { return appearance_->showsClaudeUsage() && agentsWidget_->isEnabled(); }

void AgentsWidgets::syncUsage() { usage_->sync(appearance_->showsClaudeUsage()); }

}  // namespace corvane
