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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file as UTF-8 text. A leading byte-order mark is not part of the text; `byteOrderMark`
// says whether there was one, so that a rewrite puts it back.
ReadResult readText(const std::filesystem::path& path, std::string& text, bool* byteOrderMark = nullptr) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ReadResult::missing;
    auto bytes = readWholeFile(path);
    if (!bytes) return ReadResult::unreadable;
    const bool marked = std::string_view(*bytes).starts_with(kByteOrderMark);
    if (marked) bytes->erase(0, kByteOrderMark.size());
    if (!isValidUTF8(*bytes)) return ReadResult::notText;
    text = std::move(*bytes);
    if (byteOrderMark) *byteOrderMark = marked;
    return ReadResult::text;
}

// The file's new bytes: the text, after the byte-order mark the file began with.
std::string withMark(std::string text, bool byteOrderMark) {
    if (byteOrderMark) text.insert(0, kByteOrderMark);
    return text;
}

bool isPlainPathCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

bool isEndMarker(std::string_view line) {
    return beginsWith(line, CodexHookInstaller::endMarker) || beginsWith(line, CodexHookInstaller::formerEndMarker);
}

// `[[hooks.<Event>]]` of an event the installer manages.
bool isManagedHeader(std::string_view line) {
    for (auto event : CodexHookInstaller::managedEvents)
        if (line == "[[hooks." + std::string(event) + "]]") return true;
    return false;
}

// The `hooks = [...]` line the installer writes under a header: it runs the hook tool (or the
// hook tool of the program's former name).
bool runsHookTool(std::string_view line) {
    return beginsWith(line, "hooks = [") && (line.find("corvane-hook") != std::string_view::npos ||
                                             line.find("tessivar-hook") != std::string_view::npos);
}

// "SessionStart" → "session_start", as Codex names events in its trust keys.
std::string snakeCase(std::string_view event) {
    std::string result;
    for (char c : event) {
        if (c >= 'A' && c <= 'Z') {
            if (!result.empty()) result.push_back('_');
            result.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// The text as it stands inside a TOML basic string.
std::string tomlEscaped(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c == '\\' || c == '"') result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

std::string_view trimmedStart(std::string_view line) {
    auto first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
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

    // Only the lines Corvane writes leave the block: Codex records the person's trust in the hooks
    // (and other settings) between the markers, and losing those would silently stop the hooks.
    std::vector<std::string_view> kept(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(start));
    for (size_t i = start + 1; i < end || (i == end && !isEndMarker(all[end])); ++i) {
        if (i + 1 <= end && isManagedHeader(all[i]) && runsHookTool(all[i + 1])) {
            ++i;
            continue;
        }
        kept.push_back(all[i]);
    }
    kept.insert(kept.end(), all.begin() + static_cast<std::ptrdiff_t>(end) + 1, all.end());

    while (!kept.empty() && isBlankLine(kept.back())) kept.pop_back();
    if (kept.empty()) return {};
    std::string result;
    for (auto line : kept) {
        result.append(line);
        result.push_back('\n');
    }
    return result;
}

void CodexHookInstaller::install(std::string_view hookBinaryPath) const {
    requireTextPath(hookBinaryPath);
    std::string text;
    bool byteOrderMark = false;
    const ReadResult read = readText(configURL, text, &byteOrderMark);
    switch (read) {
        case ReadResult::text:
        case ReadResult::missing:
            break;
        case ReadResult::unreadable:
            throw HookInstallError(l10n::tr("Could not read %@.", {configPath()}));
        case ReadResult::notText:
            throw HookInstallError(l10n::tr("%@ is not UTF-8 text, so Corvane left it unchanged.", {configPath()}));
    }
    const bool existed = read == ReadResult::text;
    std::string result = removingManagedBlock(text);
    if (!result.empty() && result.back() != '\n') result.push_back('\n');
    if (!result.empty()) result.push_back('\n');
    result += managedBlock(hookBinaryPath);
    // A rewrite of the same text would only churn the backup and the file's time; Codex watches
    // the file, so an install that changes nothing leaves it alone.
    if (existed && result == text) return;
    ConfigFileWriter::replace(configURL, withMark(std::move(result), byteOrderMark));
}

HookInstallStatus CodexHookInstaller::status() const {
    std::string text;
    if (readText(configURL, text) != ReadResult::text) return HookInstallStatus::notInstalled();
    if (text.find(startMarker) != std::string::npos || text.find(formerStartMarker) != std::string::npos) {
        // Codex runs new hooks only once the person trusts them, so the block alone is not yet
        // an install that works.
        if (isTrusted(text)) return HookInstallStatus::installed();
        return HookInstallStatus::awaitingTrust(
            l10n::tr("hooks wait for you to trust them in Codex: run codex and choose Trust all and continue"));
    }
    if (text.find("corvane-hook") != std::string::npos || text.find("tessivar-hook") != std::string::npos)
        return HookInstallStatus::conflict(l10n::tr("unmanaged Corvane entries in %@", {configPath()}));
    return HookInstallStatus::notInstalled();
}

bool CodexHookInstaller::isTrusted(std::string_view text) const {
    const auto all = lines(text);
    const std::string keyPrefix = "[hooks.state.\"" + tomlEscaped(configPath()) + ":";
    for (auto event : managedEvents) {
        const std::string eventPrefix = keyPrefix + snakeCase(event) + ":";
        bool trusted = false;
        for (size_t i = 0; i < all.size() && !trusted; ++i) {
            if (!beginsWith(trimmedStart(all[i]), eventPrefix)) continue;
            // The table's keys run up to the next table header.
            for (size_t j = i + 1; j < all.size(); ++j) {
                auto line = trimmedStart(all[j]);
                if (beginsWith(line, "[")) break;
                if (!beginsWith(line, "trusted_hash")) continue;
                if (beginsWith(trimmedStart(line.substr(std::string_view("trusted_hash").size())), "=")) {
                    trusted = true;
                    break;
                }
            }
        }
        if (!trusted) return false;
    }
    return true;
}

void CodexHookInstaller::uninstall() const {
    std::string text;
    bool byteOrderMark = false;
    if (readText(configURL, text, &byteOrderMark) != ReadResult::text) return;
    auto result = removingManagedBlock(text);
    if (result == text) return;
    ConfigFileWriter::replace(configURL, withMark(std::move(result), byteOrderMark));
}

}  // namespace corvane
