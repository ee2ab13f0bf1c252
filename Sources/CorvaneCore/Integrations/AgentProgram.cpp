/*
 * Looks for an agent's executable by testing candidate folders directly, without starting
 * anything. The PATH entries come first, then the fixed folders beneath home, and the first match
 * ends the search. onThisComputer() falls back on the configuration folder when no program is
 * found.
 */
#include "Integrations/AgentProgram.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "Foundation/Locations.hpp"

namespace corvane {

namespace {

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    // Folders usually carry the execute permission too, so access() alone would accept a folder of
    // the agent's name.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string_view AgentProgram::name(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode:
            return "claude";
        case AgentKind::codex:
            return "codex";
        default:
            return {};
    }
}

bool AgentProgram::found(AgentKind kind, const std::optional<std::string>& path, const std::filesystem::path& home) {
    const std::string_view program = name(kind);
    // Without this an unknown kind would go on to search for an empty file name.
    if (program.empty()) return false;
    std::vector<std::filesystem::path> folders;
    if (path) {
        std::string::size_type start = 0;
        while (start <= path->size()) {
            // find() gives npos after the last colon, and min() turns that into the end of the
            // text. "/usr/bin::/bin" yields /usr/bin and /bin.
            const std::string::size_type end = std::min(path->find(':', start), path->size());
            // An empty entry is the current folder, which says nothing about this computer.
            if (end > start) folders.emplace_back(path->substr(start, end - start));
            start = end + 1;
        }
    }
    if (!home.empty())
        for (const char* below : {".local/bin", ".claude/local", ".npm-global/bin"}) folders.push_back(home / below);
    // Relative entries are skipped, since they would depend on the current folder.
    for (const auto& folder : folders)
        if (folder.is_absolute() && isExecutableFile(folder / program)) return true;
    return false;
}

bool AgentProgram::found(AgentKind kind) {
    const char* path = std::getenv("PATH");
    return found(kind, path ? std::optional<std::string>(path) : std::nullopt, locations::home());
}

bool AgentProgram::onThisComputer(AgentKind kind, const std::filesystem::path& configPath) {
    std::error_code error;
    // Only the parent folder is tested, so the configuration file itself need not exist yet.
    return found(kind) || std::filesystem::is_directory(configPath.parent_path(), error);
}

}  // namespace corvane
