#include "CorvaneApp/Onboarding/FirstRunRules/FirstRunChain.hpp"

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

const Logger& log() { return Log::category("firstrun"); }

}  // namespace

FirstRunChain::FirstRunChain(Services services, std::vector<std::string> arguments, bool demoMode)
    : services_(services), arguments_(std::move(arguments)), demoMode_(demoMode) {}

void FirstRunChain::run(bool setupShown) {
    // Until first-run setup exists, a launch counts as a first run when no version was ever seen:
    // a fresh home records the running version and shows nothing, instead of the whole catalogue.
    const bool isFirstRun = setupShown || !services_.defaults.contains(WhatsNewLaunch::lastSeenKey);
    const bool whatsNew = presentWhatsNewIfNeeded(isFirstRun);
    const bool usage = presentUsageQuestionIfNeeded(setupShown || whatsNew);
    presentCrashQuestionIfNeeded(setupShown || whatsNew || usage);
}

bool FirstRunChain::hasScreen() const { return services_.host && services_.host->hasScreen(); }

bool FirstRunChain::flag(std::string_view key) const {
    auto value = services_.defaults.value(key);
    return value && value->is_boolean() && value->get<bool>();
}

bool FirstRunChain::presentWhatsNewIfNeeded(bool isFirstRun) {
    if (demoMode_) return false;
    std::optional<WhatsNew::Card> card = WhatsNewLaunch::forcedCard(arguments_);
    const bool forced = card.has_value();
    if (!forced) card = WhatsNewLaunch::cardForLaunch(isFirstRun, services_.defaults);
    if (!card || !hasScreen()) return false;
    services_.host->showWhatsNew(*card, !forced);
    return true;
}

bool FirstRunChain::presentUsageQuestionIfNeeded(bool panelTaken) {
    if (demoMode_ || !hasScreen()) return false;
    if (LaunchOptions::contains(arguments_, "--usage-question")) {
        services_.host->showUsageQuestion(false);
        return true;
    }
    const UsageCounts& usage = services_.usage;
    if (panelTaken || !usage.isAvailable() || usage.isEnabled() || flag(UsageCounts::askedKey)) return false;
    // Stored when shown, so the question comes once even if it is never answered.
    services_.defaults.set(UsageCounts::askedKey, true);
    log().notice("asking about usage counts");
    services_.host->showUsageQuestion(true);
    return true;
}

void FirstRunChain::presentCrashQuestionIfNeeded(bool panelTaken) {
    if (demoMode_ || !hasScreen()) return;
    if (LaunchOptions::contains(arguments_, "--crash-question")) {
        services_.host->showCrashQuestion(false);
        return;
    }
    if (panelTaken || !services_.crashes.hasQuestionWaiting()) return;
    // Nothing clears the first key again and the reporter raises the question only while it is
    // unset, so the question comes at most once.
    services_.defaults.set(CrashReporter::askedAfterQuitKey, true);
    services_.defaults.remove(CrashReporter::questionWaitingKey);
    log().notice("asking about crash reports");
    services_.host->showCrashQuestion(true);
}

}  // namespace corvane
