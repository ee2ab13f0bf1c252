#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

class CrashClientEngine;
class CrashReportAllowance;
class CrashReporterController;
class DefaultsAllowanceStore;
class DefaultsStore;
class DiagnosticsTransport;
class NetworkAccess;
class UsageCounter;

// The two opt-in diagnostics that leave the machine, put together from the installed information
// file: usage counts (CVServiceAddress + "/usage") and crash reports (CVCrashReportsAddress). A
// copy run from a build folder has neither address, and both stay inert. During an outage drill
// the usage batches fail inside the process; crash reports are never covered by it.
class DiagnosticsServices {
public:
    DiagnosticsServices(DefaultsStore& defaults, NetworkAccess& network);
    ~DiagnosticsServices();

    UsageCounter& usage() { return *usage_; }
    CrashReporterController& crashes() { return *crashes_; }

    // Early in the launch: the crash reporter's marker, question and client.
    void launchCrashReports();
    // After the hook tool is staged: the waiting counts, "app_opened" and the rounds.
    void launchUsageCounts(std::function<std::optional<UsageEvent>()> daySnapshot);
    // At quit: the clean-exit marker first, then the waiting counts.
    void willQuit();
    // Asks the owner-mark question for the first marking link; true when one was found.
    bool takeOwnerMarkLink(const std::vector<std::string>& links);

private:
    std::unique_ptr<DiagnosticsTransport> transport_;
    std::unique_ptr<DiagnosticsTransport> usageTransport_;
    std::unique_ptr<DefaultsAllowanceStore> allowanceStore_;
    std::unique_ptr<CrashReportAllowance> allowance_;
    std::unique_ptr<CrashClientEngine> engine_;
    std::unique_ptr<CrashReporterController> crashes_;
    std::unique_ptr<UsageCounter> usage_;
};

}  // namespace corvane
