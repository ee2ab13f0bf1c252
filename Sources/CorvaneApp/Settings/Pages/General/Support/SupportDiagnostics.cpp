#include "CorvaneApp/Settings/Pages/General/Support/SupportDiagnostics.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/OwnCopyKeeper.hpp"
#include "Diagnostics/SystemFacts.hpp"
#include "Foundation/Version.hpp"

namespace corvane::SupportDiagnostics {

std::string versionLine(bool installed, std::string_view version, const std::optional<std::string>& build) {
    if (version.empty()) return "dev (built from source)";
    if (!installed) return std::string(version) + " (built from source)";
    std::string line = "v" + std::string(version);
    if (build && !build->empty()) line += " (" + *build + ")";
    return line;
}

DiagnosticsReport report(const Inputs& inputs) {
    DiagnosticsReport report;
    report.version = inputs.version;
    report.system = inputs.system;
    report.computer = inputs.computer;
    // No screen of this desktop has a camera housing, and X11 has no secure keyboard input.
    report.hasNotch = false;
    report.displayCount = inputs.displayCount;
    report.permissions = inputs.facts.reportPermissions();
    report.hooks = inputs.hooks;
    // Running from a build folder is "from source"; an installed copy has no update framework
    // here, which is a build without updates, not a copy run from source.
    if (!inputs.installed)
        report.updater = DiagnosticsReport::UpdaterState::notBundled();
    else if (inputs.updatesAvailable)
        report.updater = DiagnosticsReport::UpdaterState::configured(inputs.checksAutomatically);
    else
        report.updater = DiagnosticsReport::UpdaterState::notConfigured();
    report.widgets = inputs.widgets;
    report.secureInput = DiagnosticsReport::SecureInputState::off();
    return report;
}

DiagnosticsReport report(const SettingsModel& settings, const UpdaterModel* updater,
                         std::vector<DiagnosticsReport::WidgetState> widgets, const PermissionFacts& facts) {
    Inputs inputs;
    // Not the settings page's version text: that one follows the interface language.
    inputs.version = versionLine(InstallLayout::isInstalled(), kVersion, InstallLayout::infoValue("build"));
    inputs.system = SystemFacts::currentSystem();
    inputs.computer = SystemFacts::currentComputer();
    inputs.displayCount = static_cast<int64_t>(QGuiApplication::screens().size());
    inputs.facts = facts;
    for (const auto& agent : settings.agents())
        inputs.hooks.push_back({agent.name, DiagnosticsReport::hookState(agent.status)});
    inputs.installed = InstallLayout::isInstalled();
    inputs.updatesAvailable = updater && updater->isAvailable();
    inputs.checksAutomatically = updater && updater->checksAutomatically();
    inputs.widgets = std::move(widgets);
    return report(inputs);
}

void copy(const std::string& text, OwnCopyKeeper* history) {
    if (history) {
        history->keepOwnCopy(text, std::nullopt);
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace corvane::SupportDiagnostics
