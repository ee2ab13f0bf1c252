/*
 * Chooses the localized wording, tone and symbol for rules, verdicts, suggestions, past requests
 * and agent connections. Nothing is stored here: callers hand in a draft, a record or a verdict
 * and get back text or a Tone. Drafts go through PolicyRule::tryParsing, and dates go through one
 * shared ICU helper that takes locale and zone from a DayCalendar. Sentence, tone and symbol for
 * the same value are chosen in separate functions that test the cases in the same order, so a new
 * case has to be added to each of them.
 */
#include "CorvaneApp/Settings/SettingsRules/RulesTexts.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Policy/Credentials.hpp"
#include "Policy/PolicyScope.hpp"
#include "Text/Localization.hpp"

namespace corvane::rulesTexts {

namespace {

// Strips spaces and tabs only, at both ends; a line break counts as content. A draft of nothing
// but blanks becomes empty, which the callers use as their test for a blank field.
std::string trimmedDraft(std::string_view draft) {
    size_t first = draft.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = draft.find_last_not_of(" \t");
    return std::string(draft.substr(first, last - first + 1));
}

// One date through an ICU date format of the locale and zone of `calendar`.
std::string formatDate(icu::DateFormat* format, Date date, const DayCalendar& calendar) {
    // Takes ownership of the raw pointer from ICU's factory functions, so callers pass their
    // result straight in. ICU may return null, and the date then reads as empty text.
    std::unique_ptr<icu::DateFormat> owned(format);
    if (!owned) return {};
    // An empty zone leaves the format on ICU's default zone. adoptTimeZone takes ownership of the
    // new zone, so it must not be deleted here.
    if (!calendar.timeZone.empty())
        owned->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone)));
    icu::UnicodeString out;
    // ICU counts time in milliseconds since 1970, hence the factor of 1000.
    owned->format(date.secondsSince1970 * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

icu::Locale localeOf(const DayCalendar& calendar) {
    return calendar.locale.empty() ? icu::Locale::getDefault() : icu::Locale(calendar.locale.c_str());
}

// "/work/app" gives "app". A path that ends in a slash has an empty filename, and the whole root
// is then shown instead.
std::string folderName(const std::string& root) {
    std::string name = std::filesystem::path(root).filename().string();
    return name.empty() ? root : name;
}

}  // namespace

bool draftIsInvalid(std::string_view draft) {
    std::string trimmed = trimmedDraft(draft);
    if (trimmed.empty()) return false;
    // The parser gets the draft as typed, not the trimmed copy; the trimming only decides whether
    // the field is blank.
    return !PolicyRule::tryParsing(draft);
}

bool draftHoldsCredential(std::string_view draft) {
    // Parsing comes first, so text that is not a rule is never reported as holding a credential.
    return PolicyRule::tryParsing(draft).has_value() && Credentials::present(draft);
}

// Picks one hint, and the order matters: a draft that does not parse, then one holding a
// credential, then an explanation of the parsed rule, then general help for a blank field. "Read"
// has no pattern and is said to match every use; "Bash(git status)" is explained by its command,
// and a pattern on another tool by its file.
std::string draftHelp(std::string_view draft) {
    if (draftIsInvalid(draft))
        return l10n::tr(
            "Not a rule yet. Type a tool's name, like Read, or a tool with what it acts on in brackets, like "
            "Bash(git status).");
    if (draftHoldsCredential(draft)) return RuleGeneralizer::credentialSentence();
    // The blank check sends an empty field to the general help below, whatever the parser makes of
    // blank text.
    if (auto rule = PolicyRule::tryParsing(draft); rule && !trimmedDraft(draft).empty()) {
        if (!rule->pattern) return l10n::tr("%@ matches every use of that tool, whatever the arguments.", {rule->tool});
        if (rule->tool == "Bash")
            return l10n::tr("Matches %1$@ when its command fits %2$@. A * stands for anything.",
                            {rule->tool, *rule->pattern});
        return l10n::tr("Matches %1$@ when its file fits %2$@. A * stands for anything.", {rule->tool, *rule->pattern});
    }
    return l10n::tr(
        "A tool's name covers every use of it. Add what it acts on in brackets to narrow it down: Bash(git status), "
        "Bash(npm run *), Edit(*/secrets/*). A * stands for anything.");
}

std::string listTitle(PolicyRuleKind kind) {
    return kind == PolicyRuleKind::deny ? l10n::tr("Never runs") : l10n::tr("Runs without asking");
}

std::string kindLabel(PolicyRuleKind kind) {
    return kind == PolicyRuleKind::deny ? l10n::tr("Deny") : l10n::tr("Allow");
}

std::string emptyRulesCopy(PolicyRuleKind kind, bool project) {
    if (project)
        return kind == PolicyRuleKind::allow
                   ? l10n::tr("Nothing extra is auto-approved here — the Everywhere list still applies.")
                   : l10n::tr("Nothing extra is denied here — the Everywhere list still applies.");
    return kind == PolicyRuleKind::allow ? l10n::tr("Nothing is auto-approved — every request asks.")
                                         : l10n::tr("Nothing is auto-denied.");
}

std::string missingRulesCopy(bool project) {
    return project ? l10n::tr("No rules here yet — this project runs on the Everywhere rules.")
                   : l10n::tr("No rules yet.");
}

std::string unreadableCard() {
    return l10n::tr("Can't show the rules: this file has a mistake in it. Fix it in your editor, then press Reload.");
}

std::string matchLabel(const RuleProvenance& provenance) {
    // Zero is settled here with its own words, so the plural forms below only serve counts other
    // than zero.
    if (provenance.matches == 0) return l10n::tr("never matched");
    return l10n::trPlural("1 match", "%lld matches", provenance.matches);
}

std::string authorLabel(const RuleProvenance& provenance, Date now, const DayCalendar& calendar) {
    (void)now;
    if (!provenance.authoredAt) return l10n::tr("from the template");
    // The relative style makes ICU write words for days near the current one and a medium date for
    // the rest. The calendar argument supplies the locale here and the zone inside formatDate.
    std::string day =
        formatDate(icu::DateFormat::createDateInstance(icu::DateFormat::kMediumRelative, localeOf(calendar)),
                   *provenance.authoredAt, calendar);
    return l10n::tr("you, %@", {day});
}

std::string originLabel(const RuleProvenance& provenance, bool inTemplate, Date now, const DayCalendar& calendar) {
    // A recorded date wins over the template: authorLabel looks at authoredAt first and falls back
    // to the template wording only without one. A rule with neither skips it and counts as added
    // by hand.
    if (provenance.authoredAt || inTemplate) return authorLabel(provenance, now, calendar);
    return l10n::tr("added by you");
}

bool isBroad(const PolicyRule& rule) {
    // Finding no character other than a star makes "*", "**" and an empty pattern broad, while
    // "git *" is not.
    return !rule.pattern || rule.pattern->find_first_not_of('*') == std::string::npos;
}

std::string scopeSubtitle(bool anyCandidate, bool project) {
    // With no candidate the project flag is not looked at; otherwise only a project scope gets a
    // subtitle.
    if (!anyCandidate) return l10n::tr("Projects appear here once an agent has run in one");
    return project ? l10n::tr("Kept inside the project, so git shows it as a new file") : std::string();
}

// Allow and deny name the deciding rule. What remains is a request that asks, and a risk reason,
// when there is one, is given in place of the no-rule sentence.
std::string verdictSentence(const PolicyVerdict& verdict) {
    if (const auto* allow = std::get_if<PolicyVerdict::Allow>(&verdict.value))
        return l10n::tr("Auto-approved by %@", {allow->rule});
    if (const auto* deny = std::get_if<PolicyVerdict::Deny>(&verdict.value))
        return l10n::tr("Auto-denied by %@", {deny->rule});
    if (auto risk = verdict.risk()) return l10n::tr("Always asks — %@", {*risk});
    return l10n::tr("Asks you in the island — no rule matches");
}

Tone verdictTone(const PolicyVerdict& verdict) {
    if (verdict.isAllow()) return Tone::done;
    if (verdict.isDeny()) return Tone::danger;
    return verdict.risk() ? Tone::needs : Tone::secondary;
}

std::string verdictSymbol(const PolicyVerdict& verdict) {
    if (verdict.isAllow()) return "checkmark.circle.fill";
    if (verdict.isDeny()) return "nosign";
    return verdict.risk() ? "exclamationmark.triangle.fill" : "questionmark.circle";
}

std::string sourceLine(const std::string& path) { return l10n::tr("in %@", {path}); }

std::string problemSentence(const std::string& problem, bool project) {
    // The problem text is shown as it was handed in; only the sentence after it is translated
    // here.
    return problem + " " +
           (project ? l10n::tr("This file is being ignored entirely, so this project is running on the Everywhere "
                               "rules alone — including its Never runs list.")
                    : l10n::tr("This file is being ignored entirely, so only Corvane's built-in checks are in effect: "
                               "risky commands still ask."));
}

std::string recentTitle(size_t count) { return l10n::tr("Recent requests (%lld)", {static_cast<long long>(count)}); }

std::string suggestionHeadline(const PolicySuggestion& suggestion) {
    bool deny = suggestion.kind == PolicyRuleKind::deny;
    // One has its own sentence because the other wording says "times"; every other count, zero
    // included, takes the numbered form.
    if (suggestion.count == 1)
        return deny ? l10n::tr("You've refused this once — block it outright?")
                    : l10n::tr("You've approved this once — stop asking?");
    return deny ? l10n::tr("You've refused this %lld times — block it outright?", {(long long)suggestion.count})
                : l10n::tr("You've approved this %lld times — stop asking?", {(long long)suggestion.count});
}

std::string sheetHeadline(const PolicySuggestion& suggestion) {
    bool deny = suggestion.kind == PolicyRuleKind::deny;
    if (suggestion.count == 1)
        return deny ? l10n::tr("You refused %@ once.", {suggestion.ruleText})
                    : l10n::tr("You approved %@ once.", {suggestion.ruleText});
    // The numbered placeholders let a translation put the rule and the count in a different order.
    return deny ? l10n::tr("You refused %1$@ %2$lld times.", {suggestion.ruleText, (long long)suggestion.count})
                : l10n::tr("You approved %1$@ %2$lld times.", {suggestion.ruleText, (long long)suggestion.count});
}

std::string flaggedLine(const std::string& reason) { return l10n::tr("Flagged as %@", {reason}); }

std::string acceptTitle(PolicyRuleKind kind) {
    return kind == PolicyRuleKind::deny ? l10n::tr("Always Deny") : l10n::tr("Always Allow");
}

std::string gateSubject(const GateRecord& gate) { return gate.subject ? *gate.subject : gate.toolName; }

std::string_view gateSymbol(GateOutcome outcome) {
    switch (outcome) {
        case GateOutcome::allowedOnce:
        case GateOutcome::alwaysAllowed:
            return "checkmark.circle.fill";
        case GateOutcome::denied:
        case GateOutcome::autoDenied:
            return "nosign";
        case GateOutcome::deferred:
            return "clock.arrow.circlepath";
        // A rule's approval gets the outlined circle, which sets it apart from the filled one for
        // the person's own approvals.
        case GateOutcome::autoAllowed:
            return "checkmark.circle";
    }
    return "checkmark.circle";
}

Tone gateTone(GateOutcome outcome) {
    switch (outcome) {
        case GateOutcome::denied:
        case GateOutcome::autoDenied:
            return Tone::danger;
        case GateOutcome::deferred:
            return Tone::tertiary;
        // Covers the three approving outcomes. An outcome added to the enum later would also land
        // here and look approved until it gets a case.
        default:
            return Tone::done;
    }
}

std::string gateDate(Date date, const DayCalendar& calendar) {
    return formatDate(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, localeOf(calendar)),
        date, calendar);
}

// Joins the parts with a middle dot and leaves out those that do not apply, so the line always
// starts with the outcome and ends with the date. An auto-allowed request without a risk, in
// "/work/app", reads as label, "app", date.
std::string gateDetail(const GateRecord& gate, const DayCalendar& calendar) {
    std::string line(label(gate.outcome));
    if (gate.riskReason) line += " · " + *gate.riskReason;
    // Only outcomes settled by rules name the project; a request the person answered leaves the
    // folder out even when a root is recorded.
    bool automatic = gate.outcome == GateOutcome::autoAllowed || gate.outcome == GateOutcome::autoDenied;
    if (automatic && gate.projectRoot && !gate.projectRoot->empty()) line += " · " + folderName(*gate.projectRoot);
    line += " · " + gateDate(gate.decidedAt, calendar);
    return line;
}

// Installed is asked before conflict, and whatever is neither counts as not connected. statusTone
// follows the same order, so word and colour agree.
std::string statusWord(const HookInstallStatus& status) {
    if (status.isInstalled()) return l10n::tr("Connected");
    if (status.isConflict()) return l10n::tr("Needs a hand");
    return l10n::tr("Not connected");
}

Tone statusTone(const HookInstallStatus& status) {
    if (status.isInstalled()) return Tone::done;
    if (status.isConflict()) return Tone::needs;
    return Tone::tertiary;
}

// The kind must match exactly; an agent without a sentence here gets nullopt, not empty text.
std::optional<std::string> agentSubtitle(std::string_view kind) {
    if (kind == "claude-code")
        return l10n::tr("Requests come to the island: Approve, Deny or Always, plus your rules.");
    if (kind == "codex") return l10n::tr("Shows what Codex is doing. Its requests are still answered in the terminal.");
    return std::nullopt;
}

std::string warnLevelLabel(int64_t level) {
    if (level == 0) return l10n::tr("Never");
    return l10n::tr("At %lld%%", {(long long)level});
}

std::string handBackLabel(double askTimeout) {
    // Written as a negated test so that zero, negative and NaN timeouts all read as waiting
    // without end.
    if (!(askTimeout > 0)) return l10n::tr("never — it waits");
    // Part seconds are dropped: 45.9 reads "45 seconds".
    return l10n::tr("%lld seconds", {static_cast<long long>(std::floor(askTimeout))});
}

}  // namespace corvane::rulesTexts
