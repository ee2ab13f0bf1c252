#pragma once

#include <filesystem>
#include <optional>

#include "Integrations/AgentRegistry.hpp"

namespace corvane {

// Undoing a connection: the agent's file goes back to what the person had and the staged hook
// tool goes once nothing runs it.
class AgentDisconnection final {
public:
    // Removes the agent's managed hooks in every state (installed, or written but not yet
    // trusted), and for Claude Code the status-line bridge, whose chained command comes back.
    // When what is left means the same as the backup of the person's file, the backup's bytes
    // come back as they were; a file Corvane made that is left empty goes. Then the staged hook
    // tool at `stagedHook` is deleted unless another agent's hooks or the status line still run
    // it. Throws HookInstallError or FileError from the installers.
    static void disconnect(const AgentIntegration& integration, const AgentRegistry& registry,
                           const std::filesystem::path& stagedHook);

    // Whether any agent's file of `registry` still names the hook tool: hooks installed, awaiting
    // trust or in conflict, or Claude Code's status line. Never throws.
    static bool hookToolInUse(const AgentRegistry& registry);

    // Puts the backup's bytes back over `config` when the two mean the same (JSON values equal
    // for a JSON file, else the same text but for trailing blank space), or deletes `config` when
    // there is no backup and it holds nothing. Returns whether it changed anything.
    static bool restoreOriginal(const std::filesystem::path& config, bool isJson);

    AgentDisconnection() = delete;
};

}  // namespace corvane
