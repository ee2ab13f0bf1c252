#pragma once

#include <optional>
#include <string>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/SessionStatus.hpp"
#include "StatusLine/UsageSnapshot.hpp"

namespace corvane {

// The colour family a status pill and an agent tile are tinted with; the views map it to the
// theme's colours.
enum class StatusTone { running, needs, done, danger };

// The rules the session cards share: which sessions fold into the finished line, the short
// durations and ages, the pill's word and tone. Pure functions of their arguments.
struct SessionRowRules {
    // Done, with no pending request and no question receipt.
    static bool isRetired(const AgentSession& session);

    // "45m", "2h15m", "3d", "1d1h" (localized). Spans are clamped to 60 s … 100 years; a span
    // that is not a number counts as 60 s, so a bad date never reaches an integer conversion.
    static std::string compactDuration(double seconds);
    // "7m ago": the time since the last activity, at least a minute.
    static std::string age(const AgentSession& session, Date now);

    // The tone of a pill for a status: starting and running → running; needing the person →
    // needs; idle and done → done; error → danger.
    static StatusTone tone(SessionStatus status);
    // The pill the card shows: the word and tone of SessionCardText::pillStatus.
    struct Pill {
        std::string word;
        StatusTone tone;
        bool operator==(const Pill&) const = default;
    };
    static Pill pill(const AgentSession& session);

    // The live card's footer: terminal name, time since the start (or the last activity), and
    // the replies, joined with " · ". A span below a minute reads as one minute.
    static std::string meta(const AgentSession& session, Date at);
    // The hover hint of a card that can jump: "Open in Ghostty", or "Open terminal".
    static std::string jumpHint(const AgentSession& session);

    // The last message of a card: the agent's reply ("Claude:"), else the person's prompt
    // ("You:"), else none.
    struct LastMessage {
        std::string label;
        std::string body;
        bool operator==(const LastMessage&) const = default;
    };
    static std::optional<LastMessage> lastMessage(const AgentSession& session);
    // The "You: …" line shows while hovered, only when both a prompt and a reply exist.
    static bool showsPromptLine(const AgentSession& session, bool hovered, bool brief);

    // "Claude", "Codex", "Cursor", "Agent": the first word of the agent's display name.
    static std::string shortName(AgentKind agent);

    // The count the finished line shows after a branch, or none for a clean tree: changed plus
    // untracked files, so a tree with only new files never reads "0 changed".
    static std::optional<long long> changedCount(long long changed, long long untracked);

    // A usage percentage as the card's tiles show it: "42%", or "—" for a value that is not a
    // number or lies outside 0 … 100.
    static std::string percentage(double used);

    // What a usage tile shows for one rate-limit window at a moment: the share used while the
    // window runs; a dash with "limit has reset" once its reset time has come; a dash with "no
    // figure yet" without a window.
    struct UsageFigure {
        std::string value;
        std::optional<std::string> note;
        bool operator==(const UsageFigure&) const = default;
    };
    static UsageFigure usageFigure(const std::optional<RateLimitWindow>& window, Date now);

    SessionRowRules() = delete;
};

}  // namespace corvane
