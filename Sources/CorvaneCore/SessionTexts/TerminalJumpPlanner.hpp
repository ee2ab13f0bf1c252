#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Sessions/AgentSession.hpp"

namespace corvane {

// How to bring the terminal of an agent session to the front.
struct JumpStrategy {
    // iTerm2, by its tty and its own session id.
    struct Iterm {
        std::optional<std::string> tty;
        std::optional<std::string> sessionID;
        bool operator==(const Iterm&) const = default;
    };
    // Terminal, by its tty.
    struct TerminalApp {
        std::optional<std::string> tty;
        bool operator==(const TerminalApp&) const = default;
    };
    // A tmux pane, by its target.
    struct Tmux {
        std::string pane;
        bool operator==(const Tmux&) const = default;
    };
    // Any other terminal program, by its name as reported.
    struct Activate {
        std::string app;
        bool operator==(const Activate&) const = default;
    };
    // No terminal is known.
    struct None {
        bool operator==(const None&) const = default;
    };

    std::variant<Iterm, TerminalApp, Tmux, Activate, None> value = None{};

    bool operator==(const JumpStrategy&) const = default;
};

// Picks the jump strategy from what a session record knows of its terminal. Decides only; the
// application's terminal jump service carries the strategy out.
struct TerminalJumpPlanner {
    static JumpStrategy plan(const AgentSession& session);

    TerminalJumpPlanner() = delete;
};

}  // namespace corvane
