#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/AgentKind.hpp"

namespace corvane {

// Whether an agent's own program is on this computer, so that connecting it means something: an
// executable file of the agent's name in a folder of PATH, or in the folders the agents' own
// installers use beneath the home folder (~/.local/bin, ~/.claude/local, ~/.npm-global/bin), which
// a desktop session's PATH often lacks.
class AgentProgram final {
public:
    // "claude" for Claude Code, "codex" for Codex; empty for other kinds.
    static std::string_view name(AgentKind kind);
    // `path` is PATH's value (none: no folders from it).
    static bool found(AgentKind kind, const std::optional<std::string>& path, const std::filesystem::path& home);
    // With this process's PATH and home folder.
    static bool found(AgentKind kind);
    // The agent is on this computer: its program is found, or the folder of its configuration
    // file exists (the agent makes it when it first runs).
    static bool onThisComputer(AgentKind kind, const std::filesystem::path& configPath);

    AgentProgram() = delete;
};

}  // namespace corvane
