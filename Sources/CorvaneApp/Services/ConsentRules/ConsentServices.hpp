#pragma once

#include <string_view>

#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

// Where a person's yes or no to usage counts came from: setup, the island's question or settings.
using UsageOrigin = UsageEvent::Origin;

// The anonymous usage counts as the launch and the one-off question see them. The counter itself
// lives elsewhere; without a configured collector it is unavailable: the answer is still kept, but
// nothing is counted or sent.
class UsageCounts {
public:
    static constexpr std::string_view askedKey = "usage.asked";
    static constexpr std::string_view enabledKey = "usage.enabled";

    virtual ~UsageCounts() = default;
    // A collector address is configured, so counts could be sent at all.
    virtual bool isAvailable() const = 0;
    virtual bool isEnabled() const = 0;
    // The person's answer, stored under enabledKey whether or not the counter is available.
    virtual void choose(bool on, UsageOrigin origin) = 0;
    // Queues one anonymous event while counting is on; nothing otherwise. Features build the
    // event with one of UsageEvent's factories.
    virtual void record(const UsageEvent&) {}
};

// The crash reporter as the launch and the one-off question see it.
class CrashReporter {
public:
    static constexpr std::string_view enabledKey = "crashReports.enabled";
    static constexpr std::string_view askedAfterQuitKey = "crashReports.askedAfterQuit";
    static constexpr std::string_view questionWaitingKey = "crashReports.questionWaiting";

    virtual ~CrashReporter() = default;
    // A crash-report address is configured.
    virtual bool isAvailable() const = 0;
    virtual bool isEnabled() const = 0;
    // Available, off, a question left by an unclean exit and never asked after a quit.
    virtual bool hasQuestionWaiting() const = 0;
    // Turns reports on or off, stored under enabledKey; without an address nothing is sent.
    virtual void setEnabled(bool on) = 0;
};

// What the answers of the two one-off questions do: "Share counts" chooses counts from the
// question, "Not now" tells the counter nothing; "Send reports" turns reports on, "Not now" leaves
// them off.
void answerUsageQuestion(bool share, UsageCounts& counts);
void answerCrashQuestion(bool send, CrashReporter& reporter);

}  // namespace corvane
