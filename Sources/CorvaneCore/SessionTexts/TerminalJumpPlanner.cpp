#include "SessionTexts/TerminalJumpPlanner.hpp"

namespace corvane {

JumpStrategy TerminalJumpPlanner::plan(const AgentSession& session) {
    // A known tmux pane is the most precise target, whatever the terminal around it.
    if (session.jumpTarget && session.jumpTarget->tmuxPane) return {JumpStrategy::Tmux{*session.jumpTarget->tmuxPane}};
    if (!session.terminal) return {JumpStrategy::None{}};
    const TerminalInfo& terminal = *session.terminal;
    if (terminal.app == "tmux" && terminal.sessionID) return {JumpStrategy::Tmux{*terminal.sessionID}};
    if (terminal.app == "iTerm.app") return {JumpStrategy::Iterm{terminal.tty, terminal.sessionID}};
    if (terminal.app == "Apple_Terminal") return {JumpStrategy::TerminalApp{terminal.tty}};
    return {JumpStrategy::Activate{terminal.app}};
}

}  // namespace corvane
