#include "CorvaneApp/ExpandedIsland/HookAgentsModel.hpp"

#include <system_error>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Log.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Integrations/HookInstaller.hpp"
#include "Text/Localization.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

HookAgentsModel::HookAgentsModel(const AgentRegistry& registry,
                                 std::function<std::optional<std::filesystem::path>()> hookTool,
                                 std::filesystem::path staged, QObject* parent)
    : AgentsAreaModel(parent), registry_(registry), hookTool_(std::move(hookTool)), staged_(std::move(staged)) {
    refreshConnection();
}

void HookAgentsModel::refreshConnection() {
    std::vector<AgentsConnection::Link> links;
    std::vector<std::string> unwired;
    for (const auto& integration : registry_.all()) {
        const auto installer = integration->installer();
        const HookInstallStatus status = installer->status();
        const std::string name(displayName(integration->kind()));
        links.push_back({name, status, installer->configPath()});
        std::error_code error;
        if (status.isNotInstalled() && std::filesystem::exists(installer->configPath(), error)) unwired.push_back(name);
    }
    AgentsConnection connection(links);
    if (connection == connection_ && unwired == unwired_) return;
    connection_ = std::move(connection);
    unwired_ = std::move(unwired);
    emit changed();
}

void HookAgentsModel::installHooks() {
    std::optional<std::string> failure;
    try {
        const auto tool = hookTool_ ? hookTool_() : std::nullopt;
        if (!tool) throw std::runtime_error("no hook tool beside the application");
        const auto staged = HookBinaryStager::stage(*tool, staged_);
        const bool anyFound = !unwired_.empty();
        for (const auto& integration : registry_.all()) {
            const auto installer = integration->installer();
            const HookInstallStatus status = installer->status();
            if (!status.isNotInstalled()) continue;
            std::error_code error;
            if (anyFound && !std::filesystem::exists(installer->configPath(), error)) continue;
            installer->install(staged.string());
        }
    } catch (const std::exception& error) {
        Log::app().error(std::string("connecting the agents failed — ") + error.what());
        failure = l10n::tr("Corvane couldn't connect the agents. Check that their settings files can be written.");
    }
    const bool errorChanged = failure != installError_;
    installError_ = std::move(failure);
    const auto before = std::pair(connection_, unwired_);
    refreshConnection();
    if (errorChanged && before == std::pair(connection_, unwired_)) emit changed();
}

}  // namespace corvane
