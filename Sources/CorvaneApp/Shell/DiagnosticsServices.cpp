#include "CorvaneApp/Shell/DiagnosticsServices.hpp"

#include "CorvaneApp/Diagnostics/CrashReports/CrashClientEngine.hpp"
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/OwnerMarkQuestion.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "CorvaneApp/Shell/NetworkAccess.hpp"
#include "CrashReports/CrashReportPolicy.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Version.hpp"
#include "UsageCounts/OwnerMark.hpp"
#include "UsageCounts/UsagePolicy.hpp"

namespace corvane {

namespace {

// Information values count only for an installed copy.
std::optional<std::string> installedInfo(std::string_view key) {
    if (!InstallLayout::isInstalled()) return std::nullopt;
    return InstallLayout::infoValue(key);
}

}  // namespace

DiagnosticsServices::DiagnosticsServices(DefaultsStore& defaults, NetworkAccess& network) {
    transport_ = std::make_unique<NetworkDiagnosticsTransport>(network.plain());
    usageTransport_ = std::make_unique<NetworkDiagnosticsTransport>(network.covered());
    allowanceStore_ = std::make_unique<DefaultsAllowanceStore>(defaults);
    allowance_ = std::make_unique<CrashReportAllowance>(*allowanceStore_);
    CrashClientEngine::Setup engine;
    engine.folder = locations::cacheFolder() / "CrashReports";
    engine.version = kVersion;
    engine_ = std::make_unique<CrashClientEngine>(engine, *allowance_, *transport_);
    const bool installed = InstallLayout::isInstalled();
    crashes_ = std::make_unique<CrashReporterController>(
        CrashReportPolicy::usableAddress(installedInfo("CVCrashReportsAddress"), installed), defaults, *engine_,
        CleanExitMarker(locations::applicationSupport() / CleanExitMarker::fileName));
    UsageCounter::Setup usage;
    usage.endpoint = UsagePolicy::endpoint(installedInfo("CVServiceAddress"));
    usage.folder = locations::applicationSupport();
    usage_ = std::make_unique<UsageCounter>(usage, defaults, *usageTransport_);
}

DiagnosticsServices::~DiagnosticsServices() = default;

void DiagnosticsServices::launchCrashReports() { crashes_->launch(); }

void DiagnosticsServices::launchUsageCounts(std::function<std::optional<UsageEvent>()> daySnapshot) {
    usage_->setDaySnapshot(std::move(daySnapshot));
    usage_->launch();
}

void DiagnosticsServices::willQuit() {
    crashes_->endRun();
    usage_->willQuit();
}

bool DiagnosticsServices::takeOwnerMarkLink(const std::vector<std::string>& links) {
    for (const auto& link : links) {
        if (auto mark = OwnerMark::mark(link)) {
            OwnerMarkQuestion::ask(*mark, usage_->ownerFile(), usage_->isEnabled());
            return true;
        }
    }
    return false;
}

}  // namespace corvane
