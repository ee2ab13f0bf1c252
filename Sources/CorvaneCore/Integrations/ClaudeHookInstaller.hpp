#pragma once

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Integrations/HookInstaller.hpp"

namespace corvane {

// The managed entries under "hooks" in Claude Code's settings file: for each of eight events one
// matcher group that runs the staged hook tool with --source claude-code --event <event>. The
// person's own groups, other events and other keys are carried over as they were read.
class ClaudeHookInstaller final : public HookInstaller {
public:
    struct ManagedEvent {
        std::string_view name;
        int timeout;  // seconds the agent lets the hook run
    };
    // In install order; the two blocking events may hold the agent until the person answers.
    static constexpr std::array<ManagedEvent, 8> managedEvents{{{"SessionStart", 5},
                                                                {"UserPromptSubmit", 5},
                                                                {"PreToolUse", 86400},
                                                                {"PermissionRequest", 86400},
                                                                {"PostToolUse", 5},
                                                                {"Stop", 5},
                                                                {"SessionEnd", 5},
                                                                {"Notification", 5}}};

    // No location means ~/.claude/settings.json.
    explicit ClaudeHookInstaller(std::optional<std::filesystem::path> configURL = std::nullopt);

    std::filesystem::path configURL;

    std::string configPath() const override { return configURL.string(); }
    void install(std::string_view hookBinaryPath) const override;
    // Installed when any key of "hooks" holds a managed group; never a conflict.
    HookInstallStatus status() const override;
    void uninstall() const override;
    // Adds the managed events an install lacks, with the installed invocation; returns their names.
    std::vector<std::string> upgrade() const override;

    // "'<path>' --source claude-code", the path quoted for the shell.
    static std::string invocation(std::string_view hookBinaryPath);
    // {"hooks":[{"command":"<invocation> --event <event>","timeout":<t>,"type":"command"}],"matcher":""}
    static nlohmann::json entry(const ManagedEvent& event, std::string_view invocation);
    // The hook tool's file name in a command ("corvane-hook", or the former "tessivar-hook").
    static std::optional<std::string> ourBinaryName(std::string_view command);
    // A matcher group one of whose hook objects runs our hook tool with --source.
    static bool isManaged(const nlohmann::json& group);
    // The invocation of the first managed corvane-hook command with --event; nullopt when none.
    static std::optional<std::string> installedInvocation(const nlohmann::json& hooks);
};

}  // namespace corvane
