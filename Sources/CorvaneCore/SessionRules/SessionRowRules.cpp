/*
 * Turns a session's state into the short texts and choices of its card: durations, pill, footer,
 * last message and usage tile. compactDuration does the time arithmetic for both age and meta, and
 * pill takes its word and its tone from the one status that SessionCardText::pillStatus picks, so
 * the two agree. Nothing is stored between calls, and the functions that depend on the moment take
 * it as an argument. Missing data leads to a fallback text or an empty optional.
 */
#include "SessionRules/SessionRowRules.hpp"

#include <cmath>
#include <sstream>
#include <vector>

#include "SessionTexts/SessionCardText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr double kMinimumSpan = 60;
// About 3.16 billion seconds, which stays far inside the range of long long.
constexpr double kLongestSpan = 100.0 * 365.25 * 24 * 3600;
}  // namespace

bool SessionRowRules::isRetired(const AgentSession& session) {
    return session.status == SessionStatus::done && !session.pendingPermission && !session.questionReceipt;
}

// Whole minutes decide the unit, and remainders are dropped rather than rounded: 8100 s is 135
// minutes and gives "2h15m", 90000 s is 1500 minutes and gives "1d1h".
std::string SessionRowRules::compactDuration(double seconds) {
    // NaN fails every comparison, so it is caught before the clamp.
    if (!(seconds >= kMinimumSpan)) seconds = kMinimumSpan;
    // Positive infinity passes the lower check and is stopped here; converting it to an integer
    // would be undefined.
    if (seconds > kLongestSpan) seconds = kLongestSpan;
    const auto m = static_cast<long long>(seconds / 60);
    if (m <= 59) return l10n::tr("%lldm", {m < 2 ? 1LL : m});
    if (m < 1440) {
        const long long h = m / 60;
        const long long r = m % 60;
        return r == 0 ? l10n::tr("%lldh", {h}) : l10n::tr("%lldh%lldm", {h, r});
    }
    const long long d = m / 1440;
    // The hours left after whole days: 1500 / 60 is 25, and 25 % 24 leaves 1.
    const long long e = (m / 60) % 24;
    return e == 0 ? l10n::tr("%lldd", {d}) : l10n::tr("%lldd%lldh", {d, e});
}

// A last activity later than now gives a negative span, which the clamp turns into "1m ago".
std::string SessionRowRules::age(const AgentSession& session, Date now) {
    return l10n::tr("%@ ago", {compactDuration(now.secondsSince(session.lastActivity))});
}

StatusTone SessionRowRules::tone(SessionStatus status) {
    switch (status) {
        case SessionStatus::starting:
        case SessionStatus::running:
            return StatusTone::running;
        case SessionStatus::needsAttention:
        case SessionStatus::waitingQuestion:
            return StatusTone::needs;
        case SessionStatus::idle:
        case SessionStatus::done:
            return StatusTone::done;
        case SessionStatus::error:
            return StatusTone::danger;
    }
    return StatusTone::running;
}

SessionRowRules::Pill SessionRowRules::pill(const AgentSession& session) {
    const SessionStatus status = SessionCardText::pillStatus(session);
    return Pill{word(status), tone(status)};
}

std::string SessionRowRules::meta(const AgentSession& session, Date at) {
    std::vector<std::string> parts;
    if (session.terminal)
        if (auto name = TerminalName::pretty(session.terminal->app)) parts.push_back(*name);
    const Date from = session.startedAt.value_or(session.lastActivity);
    parts.push_back(compactDuration(at.secondsSince(from)));
    if (session.turns > 0) parts.push_back(l10n::trPlural("%lld reply", "%lld replies", session.turns));
    std::string line;
    // The separator goes only before the second and later parts, as in "Ghostty · 2h15m · 3
    // replies".
    for (const auto& part : parts) line += (line.empty() ? "" : " \u00B7 ") + part;
    return line;
}

std::string SessionRowRules::jumpHint(const AgentSession& session) {
    std::optional<std::string> name;
    if (session.terminal) name = TerminalName::pretty(session.terminal->app);
    return name ? l10n::tr("Open in %@", {*name}) : l10n::tr("Open terminal");
}

std::optional<SessionRowRules::LastMessage> SessionRowRules::lastMessage(const AgentSession& session) {
    if (session.lastResponse) return LastMessage{l10n::tr("%@:", {shortName(session.agent)}), *session.lastResponse};
    if (session.lastPrompt) return LastMessage{l10n::tr("You:"), *session.lastPrompt};
    return std::nullopt;
}

// Without a reply lastMessage already shows the prompt, so this line would repeat it.
bool SessionRowRules::showsPromptLine(const AgentSession& session, bool hovered, bool brief) {
    return !brief && hovered && session.lastResponse && session.lastPrompt;
}

std::string SessionRowRules::shortName(AgentKind agent) {
    const std::string name(displayName(agent));
    std::istringstream words(name);
    std::string first;
    if (words >> first) return first;
    return name;
}

std::optional<long long> SessionRowRules::changedCount(long long changed, long long untracked) {
    // A negative count adds nothing, so -1 and 3 give 3 instead of cancelling out.
    const long long total = std::max(0LL, changed) + std::max(0LL, untracked);
    if (total == 0) return std::nullopt;
    return total;
}

std::string SessionRowRules::percentage(double used) {
    // The range is checked before rounding, so 100.4 gives a dash and not "100%", while 41.5
    // becomes "42%".
    if (!std::isfinite(used) || used < 0 || used > 100) return "—";
    return std::to_string(static_cast<long long>(std::lround(used))) + "%";
}

SessionRowRules::UsageFigure SessionRowRules::usageFigure(const std::optional<RateLimitWindow>& window, Date now) {
    if (!window) return {"—", l10n::tr("no figure yet")};
    // Tested before the percentage, because the stored share belongs to the window that has ended.
    if (window->hasRolled(now)) return {"—", l10n::tr("limit has reset")};
    return {percentage(window->usedPercentage), std::nullopt};
}

}  // namespace corvane
