#pragma once

#include <filesystem>
#include <optional>

namespace corvane {

class AgentRegistry;
class DefaultsStore;

// The early steps of every launch that keep the person's data and the agents' hooks in line with
// this build: the move from the former identity (folders, settings, and hooks that still name the
// former hook tool), the refresh of the staged hook tool, and the hook events a newer build
// subscribes to. None of them stops the launch or shows anything; they log what they did.
struct LaunchUpkeep {
    // Where the steps look. standard() is the running application's; tests build their own.
    struct Places {
        std::optional<std::filesystem::path> executable;  // the running executable
        std::filesystem::path stagedHook;                 // the staged hook tool
        std::filesystem::path home;
        std::filesystem::path applicationSupportBase;         // holds the "Corvane" folder
        std::filesystem::path configBase;                     // holds the settings folders
        std::filesystem::path markerFolder;                   // the identity moves' markers
        std::optional<std::filesystem::path> claudeSettings;  // none: the status line's default file
        const AgentRegistry* registry = nullptr;              // none: AgentRegistry::builtIn()
        DefaultsStore* defaults = nullptr;                    // none: DefaultsStore::standard()

        static Places standard();
    };

    // Copies the former identity's folders and settings once, flags the permission review when
    // anything came across, then re-points hooks that still name the former hook tool.
    static void migrateFromLegacyIdentity(const Places& places);
    // Re-points the Claude status line and the agents' hooks that name the former hook tool at the
    // staged tool. Stages the tool only when there is something to re-point.
    static void repointLegacyHooks(const Places& places);
    // Re-stages the hook tool only when a staged copy exists and differs from the one beside the
    // executable; never stages a first copy.
    static void refreshStagedHook(const Places& places);
    // Adds the managed hook events that installed hooks lack.
    static void upgradeInstalledHooks(const Places& places);

    LaunchUpkeep() = delete;
};

}  // namespace corvane
