#include "Integrations/CodexHookInstaller.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Integrations/ConfigFileWriter.hpp"
#include "Text/Localization.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

enum class ReadResult { text, missing, unreadable, notText };

// The file as UTF-8 text.
ReadResult readText(const std::filesystem::path& path, std::string& text) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ReadResult::missing;
    auto bytes = readPersonalTextFile(path);
    if (!bytes) return ReadResult::unreadable;
    if (!isValidUTF8(*bytes)) return ReadResult::notText;
    text = std::move(*bytes);
    return ReadResult::text;
}

bool isPlainPathCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

}  // namespace

CodexHookInstaller::CodexHookInstaller(std::optional<std::filesystem::path> configURL)
    : configURL(configURL ? std::move(*configURL) : locations::home() / ".codex" / "config.toml") {}

std::string CodexHookInstaller::commandPath(std::string_view hookBinaryPath) {
    bool plain = !hookBinaryPath.empty();
    for (char c : hookBinaryPath) plain = plain && isPlainPathCharacter(c);
    if (plain) return std::string(hookBinaryPath);

    std::string escaped;
    for (char c : shellQuoted(hookBinaryPath)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", byte);
            escaped += buffer;
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string CodexHookInstaller::managedBlock(std::string_view hookBinaryPath) {
    const std::string path = commandPath(hookBinaryPath);
    std::string block = std::string(startMarker) + "\n";
    for (auto event : managedEvents) {
        block += "[[hooks." + std::string(event) + "]]\n";
        block += "hooks = [{ type = \"command\", command = \"" + path + " --source codex --event " +
                 std::string(event) + "\" }]\n";
    }
    block += std::string(endMarker) + "\n";
    return block;
}

std::string CodexHookInstaller::removingManagedBlock(std::string_view text) {
    auto all = lines(text);
    size_t start = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (beginsWith(all[i], startMarker) || beginsWith(all[i], formerStartMarker)) {
            start = i;
            break;
        }
    }
    if (start == all.size()) return std::string(text);
    size_t end = all.size() - 1;
    for (size_t i = start; i < all.size(); ++i) {
        if (beginsWith(all[i], endMarker) || beginsWith(all[i], formerEndMarker)) {
            end = i;
            break;
        }
    }
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(start), all.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    while (!all.empty() && isBlankLine(all.back())) all.pop_back();
    if (all.empty()) return {};
    std::string result;
    for (auto line : all) {
        result.append(line);
        result.push_back('\n');
    }
    return result;
}

void CodexHookInstaller::install(std::string_view hookBinaryPath) const {
    requireTextPath(hookBinaryPath);
    std::string text;
    switch (readText(configURL, text)) {
        case ReadResult::text:
        case ReadResult::missing:
            break;
        case ReadResult::unreadable:
            throw HookInstallError(l10n::tr("Could not read %@.", {configPath()}));
        case ReadResult::notText:
            throw HookInstallError(l10n::tr("%@ is not UTF-8 text, so Corvane left it unchanged.", {configPath()}));
    }
    std::string result = removingManagedBlock(text);
    if (!result.empty() && result.back() != '\n') result.push_back('\n');
    if (!result.empty()) result.push_back('\n');
    result += managedBlock(hookBinaryPath);
    ConfigFileWriter::replace(configURL, result);
}

HookInstallStatus CodexHookInstaller::status() const {
    std::string text;
    if (readText(configURL, text) != ReadResult::text) return HookInstallStatus::notInstalled();
    if (text.find(startMarker) != std::string::npos || text.find(formerStartMarker) != std::string::npos)
        return HookInstallStatus::installed();
    if (text.find("corvane-hook") != std::string::npos || text.find("tessivar-hook") != std::string::npos)
        return HookInstallStatus::conflict(l10n::tr("unmanaged Corvane entries in %@", {configPath()}));
    return HookInstallStatus::notInstalled();
}

void CodexHookInstaller::uninstall() const {
    std::string text;
    if (readText(configURL, text) != ReadResult::text) return;
    auto result = removingManagedBlock(text);
    if (result == text) return;
    ConfigFileWriter::replace(configURL, result);
}

}  // namespace corvane
