#include "CorvaneApp/Onboarding/Views/OnboardingAgentText.hpp"

#include "Text/Localization.hpp"

namespace corvane::OnboardingAgentText {

std::string automation() {
    return l10n::tr(
        "The desktop asks the first time you jump to a terminal. Say yes, and the jump works from then on.");
}

std::string detail(const HookInstallStatus& status) {
    if (status.isInstalled()) return l10n::tr("Shows up in the island while it works.");
    if (status.isNotInstalled()) return l10n::tr("Not connected yet.");
    return l10n::tr(
        "Its settings file already has Corvane lines that Corvane didn't write. Delete them, then check again.");
}

std::string calendarLater(std::string_view next) {
    // The page's name is its own text, so it reads as the settings window names it.
    return l10n::tr("Or press %@ and turn it on later in Settings › %@.", {std::string(next), l10n::tr("Permissions")});
}

}  // namespace corvane::OnboardingAgentText
