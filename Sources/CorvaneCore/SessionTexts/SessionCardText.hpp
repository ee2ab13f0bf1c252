#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Sessions/AgentSession.hpp"
#include "Sessions/SessionStatus.hpp"

namespace corvane {

// The word of a status pill, localized: "Starting", "Working", "Needs you", "Your turn",
// "Finished", "Error".
std::string word(SessionStatus status);

// A readable name for a terminal program as the hook tool reports it ("iTerm.app" → "iTerm",
// "Apple_Terminal" → "Terminal"); nullopt for none, an empty name or the placeholder "terminal".
struct TerminalName {
    static std::optional<std::string> pretty(const std::optional<std::string>& program);

    TerminalName() = delete;
};

// The texts of a session card, derived from the session record so that every view words a
// session the same way. Pure functions of their arguments; localized at the time of the call.
struct SessionCardText {
    // The card shown while the agent asks something in its own terminal.
    struct TerminalAsk {
        std::string heading;  // "Claude Code is asking in iTerm"
        std::string subject;  // the pending question
        bool operator==(const TerminalAsk&) const = default;
    };

    // Stored in English in a session's summary when a gate is handed back to the agent; shown()
    // translates it.
    static constexpr std::string_view handedBack = "Asking in its terminal instead";
    // "Corvane can't answer this one for it. Answer it in the terminal." (localized once).
    static const std::string& answerThere();

    static std::string title(const AgentSession& session);
    static std::string place(const AgentSession& session);
    // The status the pill shows: a running session that asks in its terminal needs the person.
    static SessionStatus pillStatus(const AgentSession& session);
    static bool asksInItsTerminal(const AgentSession& session);
    static std::optional<std::string> activity(const AgentSession& session);
    static std::optional<TerminalAsk> terminalAsk(const AgentSession& session);
    // Whether the text only repeats the status ("Working…" for a running session).
    static bool restatesState(std::string_view text, SessionStatus status);
    // A summary for display: the two summaries stored in English are translated.
    static std::string shown(std::string_view summary);

    SessionCardText() = delete;
};

}  // namespace corvane
