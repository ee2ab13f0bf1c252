#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "Foundation/Date.hpp"
#include "UsageCounts/UsagePolicy.hpp"
#include "UsageCounts/UsageQueue.hpp"

namespace corvane {

class DefaultsStore;
class DiagnosticsTransport;

// The opt-in counter of anonymous usage events: consent, the waiting line and its file across a
// quit, a round every minute that records the day's summary and sends a due batch, and the
// forgetting when the person switches counting off. Without a collector address it is inert.
// Main thread only.
class UsageCounter final : public QObject, public UsageCounts {
    Q_OBJECT
public:
    static constexpr std::string_view installKey = "usage.install";
    static constexpr std::string_view dayActiveKey = "usage.dayActiveAt";
    static constexpr const char* waitingFileName = "usage-waiting.json";

    struct Setup {
        std::optional<std::string> endpoint;
        // Holds the waiting file and the owner mark.
        std::filesystem::path folder;
        std::function<Date()> now = Date::now;
        // The period of the rounds; nullopt runs none.
        std::optional<std::chrono::milliseconds> roundEvery = std::chrono::seconds(60);
        std::function<UsageContext()> context;
    };

    UsageCounter(Setup setup, DefaultsStore& defaults, DiagnosticsTransport& transport, QObject* parent = nullptr);

    bool isAvailable() const override { return endpoint_.has_value(); }
    bool isEnabled() const override { return enabled_; }
    void choose(bool on, UsageEvent::Origin origin) override;
    void record(const UsageEvent& event) override;

    // Once per process: loads and deletes the waiting file, and when counting is on records
    // "app_opened" and starts the rounds.
    void launch();
    // Stops the rounds and keeps what waits in the waiting file.
    void willQuit();
    // The day's summary event; the application supplies it.
    void setDaySnapshot(std::function<std::optional<UsageEvent>()> snapshot) { daySnapshot_ = std::move(snapshot); }

    // One round: the day's summary when due, then a send when due.
    void runRound();
    void send();

    std::filesystem::path waitingFile() const { return folder_ / waitingFileName; }
    std::filesystem::path ownerFile() const;
    const UsageQueue& queue() const { return queue_; }
    bool isSending() const { return sending_; }

signals:
    void changed();
    // After each answer of the collector, or when a send gave up without posting.
    void sendFinished();

private:
    bool keeps() const { return UsagePolicy::keeps(endpoint_, enabled_); }
    void startRounds();
    void forget();
    std::string installId();

    std::optional<std::string> endpoint_;
    std::filesystem::path folder_;
    std::function<Date()> now_;
    std::optional<std::chrono::milliseconds> roundEvery_;
    std::function<UsageContext()> context_;
    std::function<std::optional<UsageEvent>()> daySnapshot_;
    DefaultsStore& defaults_;
    DiagnosticsTransport& transport_;
    bool enabled_ = false;
    bool launched_ = false;
    bool sending_ = false;
    std::optional<Date> lastTry_;
    UsageQueue queue_;
    QTimer rounds_;
};

// The context of this run on Linux: version, build, the distribution's version, the machine's
// model and the person's language.
UsageContext linuxUsageContext();

}  // namespace corvane
