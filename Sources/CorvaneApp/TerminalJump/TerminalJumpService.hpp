#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/TerminalJump/TerminalLauncher.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "SessionTexts/TerminalTrouble.hpp"
#include "Sessions/AgentSession.hpp"

namespace corvane {

class ScriptRunner;

// Brings the person to the terminal an agent session runs in, and opens a new terminal running
// the agent. On Linux: a tmux pane is selected with tmux itself, and the terminal window that owns
// the agent (found through the agent's ancestors and the windows' process ids) is brought forward;
// a terminal program is otherwise found among the running windows by name. It never starts an
// application named by the agent's environment: a new terminal is always the desktop's own.
class TerminalJumpService final {
public:
    using Trouble = std::optional<TerminalTrouble>;
    using Done = std::function<void(Trouble)>;

    struct Dependencies {
        std::shared_ptr<WindowSystem> windows;  // null: no display
        std::shared_ptr<ScriptRunner> scripts;  // null: a client of this platform's engine
        std::function<TerminalLauncher::Opened(const TerminalCommand&)> openTerminal;  // null: the desktop's
        std::chrono::milliseconds commandTimeout{3000};                                // each tmux call
    };

    TerminalJumpService();
    explicit TerminalJumpService(Dependencies dependencies);

    // The asynchronous forms: the work runs on a worker thread and `done` is called on the main
    // thread with no trouble, or with the trouble to show.
    void jump(const AgentSession& session, Done done) const;
    void openTerminal(const TerminalCommand& command, Done done) const;
    void openTerminalRunningClaude(const std::optional<std::string>& prompt, Done done) const;

    // The same, blocking (worker threads and tests).
    Trouble jumpNow(const AgentSession& session) const;
    Trouble openTerminalNow(const TerminalCommand& command) const;
    Trouble openTerminalRunningClaudeNow(const std::optional<std::string>& prompt) const;

    // "claude", with the prompt as its one argument when it is not blank (spaces and tabs), in the
    // workspace's "workspace" folder.
    static TerminalCommand claudeCommand(const std::optional<std::string>& prompt,
                                         const std::filesystem::path& workspaceRoot);

private:
    Trouble runScript(const std::string& script, const std::string& app) const;
    bool selectTmuxPane(const std::string& pane, std::optional<int32_t> agentPID,
                        const std::optional<std::string>& windowTitle) const;
    bool raiseWindowOwning(pid_t pid, const std::optional<std::string>& windowTitle) const;
    bool raiseByName(const std::string& applicationName) const;

    std::shared_ptr<const Dependencies> dependencies_;
};

}  // namespace corvane
