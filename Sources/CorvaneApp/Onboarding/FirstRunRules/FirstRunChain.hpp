#pragma once

#include <string>
#include <vector>

#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"

namespace corvane {

class CrashReporter;
class DefaultsStore;
class UsageCounts;

// The island as the launch sees it: it may have a screen to show on, and it shows each one-off
// card when asked. The island controller answers; the launch knows nothing else of it.
class OneOffCardHost {
public:
    virtual ~OneOffCardHost() = default;
    // A screen can host the island.
    virtual bool hasScreen() const = 0;
    // Shows the what's-new card. `remembers`: its version is stored as seen when it is dismissed
    // (false for a card forced by a launch argument).
    virtual void showWhatsNew(const WhatsNew::Card& card, bool remembers) = 0;
    // Shows a consent question. `remembered`: the launch has already stored that it was asked.
    virtual void showUsageQuestion(bool remembered) = 0;
    virtual void showCrashQuestion(bool remembered) = 0;
};

// The end of the launch: the what's-new card, then the usage-count question, then the
// crash-report question, each told whether an earlier one took the island, since the island
// shows one card at a time. Launch arguments force each for testing; nothing shows in demo mode
// or without a screen for the island. Whatever was not shown is offered again at a later launch.
class FirstRunChain {
public:
    struct Services {
        DefaultsStore& defaults;
        UsageCounts& usage;
        CrashReporter& crashes;
        OneOffCardHost* host = nullptr;  // none until the island exists
    };

    FirstRunChain(Services services, std::vector<std::string> arguments, bool demoMode);

    // The whole chain after first-run setup, told whether setup took the island.
    void run(bool setupShown);

    // Each step answers whether it took the island.
    bool presentWhatsNewIfNeeded(bool isFirstRun);
    bool presentUsageQuestionIfNeeded(bool panelTaken);
    void presentCrashQuestionIfNeeded(bool panelTaken);

private:
    bool hasScreen() const;
    bool flag(std::string_view key) const;

    Services services_;
    std::vector<std::string> arguments_;
    bool demoMode_;
};

}  // namespace corvane
