/*
 * Grades a support report into card rows with a translated title or detail, a severity and, for
 * some faults, a remedy. from() sets the row order: hooks, permissions, updates, then secure input
 * while it is on. faults() and healthySummary() read only those rows, the first copying out the
 * faults and the second wording the unknown ones. Neither keeps a result, so both follow any later
 * change to rows.
 */
#include "Diagnostics/DiagnosticsHealth.hpp"

#include "Text/Localization.hpp"

namespace corvane {

namespace {

using Health = DiagnosticsHealth;
using State = PermissionState;

Health::Row hookRow(const DiagnosticsReport::Hook& hook) {
    switch (hook.state) {
        case DiagnosticsReport::HookState::installed:
            return {hook.agent, l10n::tr("connected"), Health::Severity::fact, std::nullopt};
        case DiagnosticsReport::HookState::notInstalled:
            return {hook.agent, l10n::tr("not connected"), Health::Severity::unknown, std::nullopt};
        case DiagnosticsReport::HookState::conflict:
            return {hook.agent, l10n::tr("needs a hand"), Health::Severity::fault, Health::Remedy::agentsSettings};
    }
    // The switch has no default, so a compiler can warn about a state it misses; a value outside
    // the enum ends up here with an empty detail.
    return {hook.agent, {}, Health::Severity::unknown, std::nullopt};
}

Health::Row permissionRow(const DiagnosticsReport::Permission& permission) {
    // The support report keeps its names and labels in English; the card shows them in the person's language.
    Health::Row row{l10n::tr(permission.name), l10n::tr(label(permission.state)), Health::Severity::fact, std::nullopt};
    switch (permission.state) {
        case State::allowed:
            break;
        // All three are put right in the same settings page, so they share one remedy; the detail
        // text still tells them apart.
        case State::notAllowed:
        case State::restricted:
        case State::notWorking:
            row.severity = Health::Severity::fault;
            row.remedy = Health::Remedy::permissionsSettings;
            break;
        // Not having been asked yet is no fault: the row stays out of faults() but is still
        // mentioned by healthySummary().
        case State::notAsked:
        case State::asksOnFirstUse:
            row.severity = Health::Severity::unknown;
            break;
    }
    return row;
}

Health::Row updatesRow(const DiagnosticsReport::UpdaterState& updater) {
    const std::string title = l10n::tr("Updates");
    using Updater = DiagnosticsReport::UpdaterState;
    if (const auto* configured = std::get_if<Updater::Configured>(&updater.value))
        return {title, configured->automaticChecks ? l10n::tr("checks automatically") : l10n::tr("checks when you ask"),
                Health::Severity::fact, std::nullopt};
    if (std::holds_alternative<Updater::NotBundled>(updater.value))
        return {title, l10n::tr("running from source"), Health::Severity::unknown, std::nullopt};
    // Only NotConfigured is left by now. No updater state is graded as a fault, so this row never
    // makes isHealthy() false.
    return {title, l10n::tr("not configured in this build"), Health::Severity::unknown, std::nullopt};
}

}  // namespace

DiagnosticsHealth DiagnosticsHealth::from(const DiagnosticsReport& report) {
    DiagnosticsHealth health;
    for (const auto& hook : report.hooks) health.rows.push_back(hookRow(hook));
    for (const auto& permission : report.permissions) health.rows.push_back(permissionRow(permission));
    health.rows.push_back(updatesRow(report.updater));
    if (const auto* on = std::get_if<DiagnosticsReport::SecureInputState::On>(&report.secureInput.value)) {
        const std::string detail =
            on->holder ? l10n::tr("on — %@ is hiding key presses, so a chord cannot cancel a hold", {*on->holder})
                       : l10n::tr("on — another app is hiding key presses, so a chord cannot cancel a hold");
        // Graded unknown even though it is on, so it shows up in the summary without turning the
        // card unhealthy.
        health.rows.push_back({l10n::tr("Secure input"), detail, Severity::unknown, std::nullopt});
    }
    return health;
}

std::vector<DiagnosticsHealth::Row> DiagnosticsHealth::faults() const {
    std::vector<Row> found;
    for (const auto& row : rows)
        if (row.severity == Severity::fault) found.push_back(row);
    return found;
}

// Fault rows are passed over without a word, so call this only once isHealthy() is true; otherwise
// the sentence reassures while something is broken.
std::string DiagnosticsHealth::healthySummary() const {
    std::vector<std::string> items;
    for (const auto& row : rows)
        if (row.severity == Severity::unknown) items.push_back(row.title + ": " + row.detail);
    if (items.empty()) return l10n::tr("Everything checked out.");
    if (items.size() == 1) return l10n::tr("%@. That is not a problem.", {items[0]});
    std::string joined;
    // The separator goes in only after the first item, giving for example "Updates: running from
    // source; Secure input: on …".
    for (const auto& item : items) joined += (joined.empty() ? "" : "; ") + item;
    if (items.size() == 2) return l10n::tr("%@. Neither is a problem.", {joined});
    return l10n::tr("%@. None of these is a problem.", {joined});
}

}  // namespace corvane
