/*
 * Turns a snapshot's age, its percentages and the bridge's state into what the usage line shows
 * and says. The age phrase made by the freshness rule is the kind of text the help and spoken
 * forms take as a parameter, so no age is worked out twice.
 */
#include "Usage/UsageReadout.hpp"

#include "Phrases/AgoPhrase.hpp"
#include "Text/Localization.hpp"

namespace corvane {

UsageReadout::Freshness UsageReadout::freshness(std::optional<Date> capturedAt, Date now) {
    if (!capturedAt) return Freshness::none();
    double age = now.secondsSince(*capturedAt);
    // The longer limit must be tested first, or a snapshot of 50000 s would count as old. Exactly
    // 43200 s is already none, while exactly 1800 s is still current, as is a capture time later
    // than now.
    if (age >= trustWindow) return Freshness::none();
    if (age > staleAfter) return Freshness::old(AgoPhrase::since(*capturedAt, now));
    return Freshness::current();
}

std::string UsageReadout::currentHelp() {
    return l10n::tr(
        "Claude usage: how much of your 5-hour and weekly limits you've used. It updates each time Claude Code "
        "answers in a terminal.");
}

std::string UsageReadout::oldHelp(const std::string& phrase) {
    return l10n::tr(
        "Claude usage from %@. It only updates while Claude Code runs in a terminal; the Claude app doesn't send "
        "it. Click to open a terminal with Claude Code.",
        {phrase});
}

std::string UsageReadout::spoken(std::optional<int64_t> fiveHour, std::optional<int64_t> weekly,
                                 const std::optional<std::string>& age) {
    std::string parts;
    if (fiveHour) parts = l10n::tr("5-hour limit %lld%% used", {static_cast<long long>(*fiveHour)});
    if (weekly) {
        // The comma comes only after a five-hour part, so a lone weekly value starts cleanly.
        if (!parts.empty()) parts += ", ";
        parts += l10n::tr("weekly limit %lld%% used", {static_cast<long long>(*weekly)});
    }
    if (age) return l10n::tr("Claude usage: %@, as of %@", {parts, *age});
    return l10n::tr("Claude usage: %@", {parts});
}

std::string UsageReadout::stoppedSentence() {
    return l10n::tr("Claude usage stopped updating: another tool replaced Corvane's link to it.");
}

std::string UsageReadout::restoreButton() { return l10n::tr("Restore"); }

bool UsageReadout::showsStopped(bool wanted, UsageConnection::State connection) {
    return wanted && connection == UsageConnection::State::replaced;
}

bool UsageReadout::showsLine(bool wanted, bool somethingWaits) { return wanted && !somethingWaits; }

}  // namespace corvane
