#include "CorvaneApp/Settings/SettingsModel.hpp"

#include <QUuid>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/ShellRules/Defaults.hpp"
#include "CorvaneApp/ShellRules/InstallLayout.hpp"
#include "CorvaneApp/ShellRules/LaunchAtLogin.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/Version.hpp"
#include "Integrations/AgentIntegration.hpp"
#include "Integrations/HookInstaller.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

SettingsModel::SettingsModel(ProjectRoots projectRoots, QObject* parent)
    : QObject(parent), projectRoots_(std::move(projectRoots)) {}

void SettingsModel::setPane(SettingsPane pane) {
    SettingsPane kept = folded(pane);
    bool changed = kept != pane_;
    pane_ = kept;
    if (changed) emit paneChanged();
    // Choosing a page always leaves the Calls page; the place is written even when it did not
    // change, so that the stored place follows the last choice.
    setShowsCalls(false);
    writePlace();
    if (remembers_ && onPageCounted) onPageCounted(toString(pane_));
}

void SettingsModel::setShowsCalls(bool showsCalls) {
    if (showsCalls == showsCalls_) return;
    showsCalls_ = showsCalls;
    writePlace();
    emit showsCallsChanged();
}

void SettingsModel::reveal(SettingsAnchor anchor) {
    setPane(corvane::pane(anchor));
    revealRequest_ = RevealRequest{anchor, toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))};
    emit revealRequestChanged();
}

void SettingsModel::restorePlace(DefaultsStore& defaults) {
    SettingsPane restored = SettingsPane::general;
    if (auto text = defaults.string(kPaneKey))
        if (auto page = parseSettingsPane(*text)) restored = *page;
    bool calls = Defaults::boolValue(defaults, kShowsCallsKey, false);
    // The store is named only afterwards: restoring writes nothing back.
    setPane(restored);
    setShowsCalls(calls);
    remembers_ = &defaults;
}

namespace {

const Logger& settingsLog() { return Log::category("settings"); }

// The hook tool is not beside the executable.
struct HookBinaryMissing : std::runtime_error {
    HookBinaryMissing() : std::runtime_error("the hook binary is missing") {}
};

}  // namespace

SettingsModel::HookTool SettingsModel::HookTool::running() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    HookTool tool;
    if (!error) tool.executable = self;
    tool.stagedPath = HookBinaryStager::defaultStagedURL();
    return tool;
}

void SettingsModel::refresh() {
    if (isPreview_) return;
    bool login = LaunchAtLogin::isEnabled();
    if (login != launchAtLogin_) {
        launchAtLogin_ = login;
        emit launchAtLoginChanged();
    }
    auto integrations = registry_.all();
    std::stable_sort(integrations.begin(), integrations.end(),
                     [](const auto& a, const auto& b) { return displayName(a->kind()) < displayName(b->kind()); });
    std::vector<AgentRow> rows;
    for (const auto& integration : integrations) {
        auto installer = integration->installer();
        rows.push_back(AgentRow{integration->kind(), std::string(displayName(integration->kind())),
                                installer ? installer->configPath() : std::string(),
                                installer ? installer->status() : HookInstallStatus::notInstalled(), std::nullopt});
    }
    agents_ = std::move(rows);
    emit agentsChanged();
    if (onHookStatusChange) onHookStatusChange();
    emit refreshed();
}

void SettingsModel::setPreview(std::vector<AgentRow> agents) {
    isPreview_ = true;
    agents_ = std::move(agents);
    emit agentsChanged();
}

void SettingsModel::toggle(const AgentRow& chosen, bool inSetup) {
    if (isPreview_) return;
    // A copy: the rows are read afresh below, and the caller's row may be one of them.
    const AgentRow row = chosen;
    auto rowOf = [this](AgentKind kind) -> AgentRow* {
        for (auto& agent : agents_)
            if (agent.kind == kind) return &agent;
        return nullptr;
    };
    if (AgentRow* own = rowOf(row.kind); own && own->actionError) {
        own->actionError.reset();
        emit agentsChanged();
    }
    const AgentIntegration* integration = registry_.integration(row.kind);
    auto installer = integration ? integration->installer() : nullptr;
    if (!installer || row.status.isConflict()) return;
    bool connect = row.status.isNotInstalled();
    try {
        if (connect) {
            auto source = HookBinaryStager::locateSourceHook(hookTool_.executable);
            if (!source) throw HookBinaryMissing();
            auto staged = HookBinaryStager::stage(*source, hookTool_.stagedPath);
            installer->install(staged.string());
        } else {
            installer->uninstall();
        }
    } catch (const HookBinaryMissing&) {
        settingsLog().error("connect: the hook binary is missing from the bundle");
        refresh();
        if (AgentRow* own = rowOf(row.kind))
            own->actionError = l10n::tr("Part of Corvane is missing. Reinstall it, then try again.");
        emit agentsChanged();
        return;
    } catch (const std::exception& error) {
        settingsLog().error(std::string("connect/disconnect failed: ") + error.what());
        refresh();
        std::string sentence =
            dynamic_cast<const HookInstallError*>(&error) ? std::string(error.what()) : PlainProblem::file(error);
        if (AgentRow* own = rowOf(row.kind))
            own->actionError = std::string(displayName(row.kind)) +
                               l10n::tr(connect ? " couldn't be connected. " : " couldn't be disconnected. ") +
                               sentence;
        emit agentsChanged();
        return;
    }
    if (onAgentConnection) onAgentConnection(row.kind, connect, inSetup);
    refresh();
}

void SettingsModel::setLaunchAtLogin(bool on) {
    if (isPreview_) return;
    launchAtLoginNote_.reset();
    std::optional<std::filesystem::path> executable = hookTool_.executable;
    if (auto problem = LaunchAtLogin::setEnabled(on, executable.value_or(std::filesystem::path("Corvane")))) {
        settingsLog().error("login item change failed: " + *problem);
        launchAtLoginNote_ = LaunchAtLogin::problemNote();
    }
    launchAtLogin_ = LaunchAtLogin::isEnabled();
    emit launchAtLoginChanged();
}

void SettingsModel::setHighlighted(std::optional<SettingsAnchor> anchor) {
    if (anchor == highlighted_) return;
    highlighted_ = anchor;
    emit highlightedChanged();
}

void SettingsModel::attachDisplayPolicy(IslandDisplayPolicy* policy) {
    displayPolicy_ = policy;
    if (!policy) return;
    followsMainDisplay_ = policy->followsMainDisplay();
    hidesIdleStandIn_ = policy->hidesIdleStandIn();
    showsOnExternalWhenClosed_ = policy->showsOnExternalWhenClosed();
    emit displaySwitchesChanged();
}

void SettingsModel::setFollowsMainDisplay(bool on) {
    if (on == followsMainDisplay_) return;
    followsMainDisplay_ = on;
    if (displayPolicy_) displayPolicy_->setFollowsMainDisplay(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setHidesIdleStandIn(bool on) {
    if (on == hidesIdleStandIn_) return;
    hidesIdleStandIn_ = on;
    if (displayPolicy_) displayPolicy_->setHidesIdleStandIn(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setShowsOnExternalWhenClosed(bool on) {
    if (on == showsOnExternalWhenClosed_) return;
    showsOnExternalWhenClosed_ = on;
    if (displayPolicy_) displayPolicy_->setShowsOnExternalWhenClosed(on);
    emit displaySwitchesChanged();
}

std::string SettingsModel::versionLabel() {
    return versionLabel(InstallLayout::isInstalled(), kVersion, InstallLayout::infoValue("build"));
}

std::string SettingsModel::versionLabel(bool installed, std::string_view version, std::optional<std::string> build) {
    if (!installed || version.empty()) return l10n::tr("dev (built from source)");
    std::string label = "v" + std::string(version);
    if (build && !build->empty()) label += " (" + *build + ")";
    return label;
}

void SettingsModel::writePlace() {
    if (!remembers_) return;
    remembers_->set(kPaneKey, std::string(toString(pane_)));
    remembers_->set(kShowsCallsKey, showsCalls_);
}

}  // namespace corvane
