#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CrashReports/CleanExitMarker.hpp"

namespace corvane {

class DefaultsStore;

// What starts and stops the collecting and sending of crash reports.
class CrashClient {
public:
    virtual ~CrashClient() = default;
    virtual void start(const std::string& address) = 0;
    // Stops collecting and deletes the reports not yet sent.
    virtual void stop() = 0;
};

// The crash-report switch: consent, the question after an unexpected quit (told by the
// clean-exit marker) and the client that runs exactly while an address is configured and the
// person agreed. Without an address it only keeps the person's answer. Main thread only.
class CrashReporterController final : public QObject, public CrashReporter {
    Q_OBJECT
public:
    CrashReporterController(std::optional<std::string> address, DefaultsStore& defaults, CrashClient& client,
                            CleanExitMarker marker, QObject* parent = nullptr);

    bool isAvailable() const override { return address_.has_value(); }
    bool isEnabled() const override;
    bool hasQuestionWaiting() const override;
    void setEnabled(bool on) override;

    // Once per process, only when available: begins the run's marker, raises the question after
    // an unexpected end, and starts the client when reports are on.
    void launch();
    // At a clean quit: ends the run's marker when launch() began it.
    void endRun();
    bool isRunning() const { return running_; }

signals:
    void changed();

private:
    void apply();

    std::optional<std::string> address_;
    DefaultsStore& defaults_;
    CrashClient& client_;
    CleanExitMarker marker_;
    bool launched_ = false;
    bool running_ = false;
};

}  // namespace corvane
