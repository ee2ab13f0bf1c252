#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CrashReports/CrashReportAllowance.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

class CrashReportScrubber;
class DiagnosticsTransport;

// The crash client: installs our crash handler, and at start sends the reports earlier runs left,
// each through the daily allowance and the scrubber, posted to the address without its key part
// with the key in X-Corvane-Key. A 2xx or another 4xx answer deletes the report; 429, 5xx and no
// answer keep it for the next start. At most `keptReports` reports wait.
class CrashClientEngine final : public QObject, public CrashClient {
    Q_OBJECT
public:
    static constexpr std::size_t keptReports = 20;

    struct Setup {
        std::filesystem::path folder;  // the reports: <cache>/CrashReports
        std::string version;
        std::function<Date()> now = Date::now;
        // Builds the scrubber from this machine's names, anew at each start.
        std::function<CrashReportScrubber()> scrubber;
        // Whether to install the process's crash handler (tests of the sending leave it out).
        bool installsHandler = true;
    };

    CrashClientEngine(Setup setup, CrashReportAllowance& allowance, DiagnosticsTransport& transport,
                      QObject* parent = nullptr);
    ~CrashClientEngine() override;

    void start(const std::string& address) override;
    void stop() override;

    // Reports posted and not yet answered.
    int pending() const { return pending_; }

signals:
    // After each answer (or when nothing was left to send).
    void sendingSettled();

private:
    void sendWaitingReports(const std::string& address);

    Setup setup_;
    CrashReportAllowance& allowance_;
    DiagnosticsTransport& transport_;
    int pending_ = 0;
    bool running_ = false;
    // The main loop's heartbeat for the hang watchdog.
    QTimer beats_;
};

// The allowance's two values in the settings store, which may be read from any thread.
class DefaultsAllowanceStore final : public AllowanceStore {
public:
    explicit DefaultsAllowanceStore(DefaultsStore& defaults) : defaults_(defaults) {}
    std::optional<std::string> text(std::string_view key) const override;
    std::optional<std::int64_t> integer(std::string_view key) const override;
    void setText(std::string_view key, const std::string& value) override;
    void setInteger(std::string_view key, std::int64_t value) override;

private:
    DefaultsStore& defaults_;
};

// This machine's names for the scrubber: gethostname, its first label and hostnamed's pretty name;
// the account's name and full name; the home folder.
CrashReportScrubber scrubberForThisMachine();

}  // namespace corvane
