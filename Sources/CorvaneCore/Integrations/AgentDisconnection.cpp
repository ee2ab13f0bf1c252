/*
 * Takes an agent's hooks out of its configuration file, then tidies up what the connection left
 * behind. disconnect() runs the uninstallers first, lets restoreOriginal() compare the remaining
 * file with its backup, and last asks hookToolInUse() whether the shared hook tool may go. The
 * order matters, since both later steps judge the files as the uninstallers left them.
 */
#include "Integrations/AgentDisconnection.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

#include "Integrations/ClaudeStatusLineInstaller.hpp"
#include "Integrations/ConfigFileWriter.hpp"

namespace corvane {

namespace {

// Keeps an unreadable file (nullopt) apart from an empty one (an empty string), which callers
// treat differently.
std::optional<std::string> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string withoutTrailingSpace(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

bool meansTheSame(const std::string& now, const std::string& before, bool isJson) {
    if (!isJson) return withoutTrailingSpace(now) == withoutTrailingSpace(before);
    // Parsing without exceptions yields a discarded value for invalid JSON, which counts as
    // different, so the file is left alone. Comparing values ignores spacing and the order of
    // object keys.
    const nlohmann::json a = nlohmann::json::parse(now, nullptr, false);
    const nlohmann::json b = nlohmann::json::parse(before, nullptr, false);
    if (a.is_discarded() || b.is_discarded()) return false;
    return a == b;
}

bool holdsNothing(const std::string& now, bool isJson) {
    if (withoutTrailingSpace(now).empty()) return true;
    if (!isJson) return false;
    const nlohmann::json value = nlohmann::json::parse(now, nullptr, false);
    // Only an empty object counts for JSON: `{}` holds nothing, but `[]` or invalid text is kept.
    return value.is_object() && value.empty();
}

}  // namespace

bool AgentDisconnection::restoreOriginal(const std::filesystem::path& config, bool isJson) {
    const std::optional<std::string> now = readBytes(config);
    if (!now) return false;
    const std::filesystem::path backup(config.string() + ".corvane.bak");
    if (const std::optional<std::string> before = readBytes(backup)) {
        // Identical bytes need no write, and a different meaning shows content that the backup
        // lacks and that putting it back would lose.
        if (*now == *before || !meansTheSame(*now, *before, isJson)) return false;
        ConfigFileWriter::replace(config, *before);
        return true;
    }
    // No backup: there was no file before Corvane wrote one (a file of the person's own is backed
    // up on the first change), so an emptied file is Corvane's and goes.
    std::error_code error;
    // A backup that exists but could not be read still shows that the person had a file, so the
    // config must not be deleted.
    if (std::filesystem::exists(backup, error)) return false;
    if (!holdsNothing(*now, isJson)) return false;
    return std::filesystem::remove(ConfigFileWriter::realFile(config), error);
}

bool AgentDisconnection::hookToolInUse(const AgentRegistry& registry) {
    for (const auto& integration : registry.all()) {
        const auto installer = integration->installer();
        if (!installer) continue;
        if (!installer->status().isNotInstalled()) return true;
        // The status line can name the hook tool even when no hooks are installed, so it is
        // checked separately.
        if (integration->kind() == AgentKind::claudeCode &&
            ClaudeStatusLineInstaller(std::filesystem::path(installer->configPath())).isInstalled())
            return true;
    }
    return false;
}

void AgentDisconnection::disconnect(const AgentIntegration& integration, const AgentRegistry& registry,
                                    const std::filesystem::path& stagedHook) {
    const auto installer = integration.installer();
    if (installer) {
        // An exception from either uninstaller leaves at once, before the hook tool is deleted, so
        // hooks still in the file keep a program to run.
        installer->uninstall();
        const std::filesystem::path config(installer->configPath());
        const bool isJson = integration.kind() == AgentKind::claudeCode;
        if (isJson) ClaudeStatusLineInstaller(config).uninstall();
        restoreOriginal(config, isJson);
    }
    // The registry may include the agent just disconnected; it counts again only if its file still
    // names the tool.
    if (hookToolInUse(registry)) return;
    std::error_code error;
    // A failed removal is ignored, as is a tool that is already gone.
    std::filesystem::remove(stagedHook, error);
}

}  // namespace corvane
