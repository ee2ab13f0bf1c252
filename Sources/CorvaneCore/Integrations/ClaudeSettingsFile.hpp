#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Claude Code's settings file, shared by two installers: the hook installer owns its "hooks" key
// and the status-line installer its "statusLine" key. Each reads the whole object, changes only
// its key and writes the whole object back (pretty, keys sorted, "/" not escaped).
class ClaudeSettingsFile final {
public:
    // ~/.claude/settings.json
    static std::filesystem::path defaultURL();

    // The settings object. A missing file or one of zero bytes reads as an empty object. A file
    // that exists but cannot be read, is not JSON, or does not hold a JSON object throws
    // HookInstallError: such a file is the person's and is never replaced.
    static nlohmann::json read(const std::filesystem::path& location);

    // Writes the object through ConfigFileWriter. Throws FileError.
    static void write(const std::filesystem::path& location, const nlohmann::json& settings);

    // The words of a command split at Unicode white space (runs count as one break).
    static std::vector<std::string> whiteSpaceWords(std::string_view command);
    // "corvane-hook" or the former "tessivar-hook" when the word, with single and double quotes
    // trimmed from both ends, has that last path component; nullopt otherwise.
    static std::optional<std::string> hookToolName(std::string_view word);

    ClaudeSettingsFile() = delete;
};

}  // namespace corvane
