#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

// What the desktop knows about the application a process belongs to, read once per new process:
// a Flatpak app, a Snap, an AppImage or the desktop entry that runs its executable.
struct ProcessApp {
    std::string id;
    std::string name;  // the entry's Name, else the id
    std::string icon;  // a theme icon name or an absolute path; empty when none
    bool operator==(const ProcessApp&) const = default;
};

// The owner a person would name for a process: an application, a command-line program, the
// simulators, or a fixed group of system work. Two groups are the same when kind and name are:
// where an application lives, and its icon, do not split it.
struct ProcessGroup {
    enum class Kind { app, program, simulator, system };

    Kind kind = Kind::program;
    std::string name;
    std::optional<std::string> bundlePath;
    // The icon the desktop names for an application group (theme name or path); none otherwise.
    std::optional<std::string> icon;

    bool operator==(const ProcessGroup& other) const { return kind == other.kind && name == other.name; }

    // "system:Spotlight": names the group wherever a text is needed.
    std::string key() const;
    ProcessGroup renamed(std::string newName) const;

    static const ProcessGroup& simulator();
    static const ProcessGroup& spotlight();
    static const ProcessGroup& virtualMachines();

    // The group of one process from its executable's path (none when unreadable), its short name
    // and, when the desktop knows it, its application. Never fails.
    static ProcessGroup owner(const std::optional<std::string>& path, std::string_view name,
                              const std::optional<ProcessApp>& app = std::nullopt);
    // The outermost application bundle on a path: its name and path.
    static std::optional<std::pair<std::string, std::string>> outermostApp(std::string_view path);
    static std::optional<std::string> programName(std::string_view path);
    static bool isVersion(std::string_view component);
};

std::string_view toString(ProcessGroup::Kind kind);
std::optional<ProcessGroup::Kind> parseProcessGroupKind(std::string_view text);

}  // namespace corvane

template <>
struct std::hash<corvane::ProcessGroup> {
    size_t operator()(const corvane::ProcessGroup& group) const noexcept {
        return std::hash<std::string>()(group.key());
    }
};
