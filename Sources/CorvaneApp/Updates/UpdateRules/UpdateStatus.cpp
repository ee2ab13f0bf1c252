/*
 * Turns the end of an update cycle into a status, and a status into the sentence shown for it.
 * Both functions depend on the order of their tests: the earlier ones win over those below.
 */
#include "CorvaneApp/Updates/UpdateRules/UpdateStatus.hpp"

#include "CorvaneApp/Services/HelpRules/ProductSite.hpp"
#include "Text/Localization.hpp"

namespace corvane {

UpdateStatus UpdateStatus::after(std::optional<long long> errorCode, const UpdateStatus& previous) {
    // A downloaded update still installs on quit, so a later failed or empty check must not hide
    // it.
    if (std::holds_alternative<ReadyOnQuit>(previous.value)) return previous;
    if (!errorCode) return quiet();
    switch (*errorCode) {
        case noUpdateFound:
        case installationCancelled:
        case installationPutOff:
            return quiet();
        case runningFromDiskImage:
        case runningTranslocated:
            return needsMoving();
        default:
            // Any code not listed above counts as a failed check.
            return lastCheckFailed();
    }
}

std::optional<std::string> UpdateStatus::line(const UpdateStatus& status, bool canCheck) {
    if (const auto* ready = std::get_if<ReadyOnQuit>(&status.value)) {
        if (ready->version.empty())
            return l10n::tr("A new version of Corvane is downloaded and installs when you quit Corvane.");
        return l10n::tr("Corvane %@ is downloaded and installs when you quit Corvane.", {ready->version});
    }
    if (std::holds_alternative<NeedsMoving>(status.value))
        return l10n::tr("Move Corvane to your Applications folder to get updates.");
    if (std::holds_alternative<DidNotStart>(status.value))
        return l10n::tr("Updates couldn't start in this copy of Corvane.") + " " +
               l10n::tr("New versions are at %@.", {std::string(kProductWebSite)});
    // This comes before the failure text: with a failed last check and canCheck false, the line
    // says that a check is running.
    if (!canCheck) return l10n::tr("Checking for updates…");
    if (std::holds_alternative<LastCheckFailed>(status.value))
        return l10n::tr("The last check didn't get through. Corvane tries again on its own.");
    return std::nullopt;
}

}  // namespace corvane
