/*
 * Puts the hook tool in the agent's status line while carrying the person's earlier command inside
 * the new command's own text. install encodes that command as an argument, and uninstall finds it
 * with chainArgument and decodes it. No other record of it is kept, so command and chainArgument
 * must agree on the format.
 */
#include "Integrations/ClaudeStatusLineInstaller.hpp"

#include <vector>

#include "Foundation/JsonWriter.hpp"
#include "Integrations/ClaudeSettingsFile.hpp"
#include "Integrations/HookInstaller.hpp"
#include "Text/Localization.hpp"
#include "Wire/Base64.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {

// The "command" text of a statusLine object, if it has one.
std::optional<std::string> commandOf(const nlohmann::json& statusLine) {
    return json::lenientString(statusLine, "command");
}

}  // namespace

ClaudeStatusLineInstaller::ClaudeStatusLineInstaller(std::optional<std::filesystem::path> configURL)
    : configURL(configURL ? std::move(*configURL) : ClaudeSettingsFile::defaultURL()) {}

// `chain` must already be encoded and hold no space, because it is appended unquoted and
// chainArgument reads only up to the next space.
std::string ClaudeStatusLineInstaller::command(std::string_view bridgeBinaryPath,
                                               const std::optional<std::string>& chain) {
    std::string text = HookInstaller::shellQuoted(bridgeBinaryPath) + " --statusline";
    if (chain) text += " --chain-b64 " + *chain;
    return text;
}

// Both signs are required, so another program's --statusline option, or the hook tool run without
// it, is not taken for ours.
bool ClaudeStatusLineInstaller::isOurCommand(std::string_view command) {
    if (command.find("--statusline") == std::string_view::npos) return false;
    for (const auto& word : ClaudeSettingsFile::whiteSpaceWords(command))
        if (ClaudeSettingsFile::hookToolName(word)) return true;
    return false;
}

std::optional<std::string> ClaudeStatusLineInstaller::chainArgument(std::string_view command) {
    std::vector<std::string_view> words;
    size_t start = 0;
    // The bound includes the end position: the last word sets `start` to size + 1, which ends the
    // loop. Runs of spaces give empty pieces, which are skipped.
    while (start <= command.size()) {
        size_t end = command.find(' ', start);
        if (end == std::string_view::npos) end = command.size();
        if (end > start) words.push_back(command.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "--chain-b64") continue;
        // The first flag decides. If it is the last word, there is no chain, and the search does
        // not go on.
        if (i + 1 < words.size()) return std::string(words[i + 1]);
        return std::nullopt;
    }
    return std::nullopt;
}

// The path is checked before the settings are read, so a bad one changes nothing; JSON text has to
// be UTF-8.
bool ClaudeStatusLineInstaller::install(std::string_view bridgeBinaryPath) const {
    if (!isValidUTF8(bridgeBinaryPath))
        throw HookInstallError(
            l10n::tr("The hook tool's path is not valid UTF-8 text, so Corvane cannot write it into "
                     "the agent's settings."));
    auto settings = ClaudeSettingsFile::read(configURL);
    nlohmann::json previous = nlohmann::json::object();
    if (const auto* found = json::lenientObject(settings, "statusLine")) previous = *found;

    std::optional<std::string> chain;
    if (auto existing = commandOf(previous)) {
        // Installing again must not chain the hook tool to itself, and still carries the
        // person's own command.
        if (isOurCommand(*existing))
            chain = chainArgument(*existing);
        else if (!existing->empty())
            chain = Base64::encode(*existing);
    }

    nlohmann::json statusLine = {{"type", "command"}, {"command", command(bridgeBinaryPath, chain)}};
    // The statusLine object is built anew, and padding is the only other member taken over from
    // the old one.
    if (auto padding = previous.find("padding"); padding != previous.end()) statusLine["padding"] = *padding;
    settings["statusLine"] = std::move(statusLine);
    ClaudeSettingsFile::write(configURL, settings);
    return chain.has_value();
}

// A status line that is not ours is left alone, so a command the person set after installing
// survives.
void ClaudeStatusLineInstaller::uninstall() const {
    auto settings = ClaudeSettingsFile::read(configURL);
    auto found = settings.find("statusLine");
    if (found == settings.end()) return;
    auto existing = commandOf(*found);
    if (!existing || !isOurCommand(*existing)) return;

    std::optional<std::string> restored;
    if (auto chain = chainArgument(*existing)) {
        auto bytes = Base64::decode(*chain);
        // A chain that does not decode to UTF-8 text counts as no chain, and the key is then
        // removed.
        if (bytes && isValidUTF8(*bytes)) restored = std::move(*bytes);
    }
    if (restored)
        (*found)["command"] = std::move(*restored);
    else
        settings.erase("statusLine");
    ClaudeSettingsFile::write(configURL, settings);
}

// A settings file that cannot be read or parsed counts as not installed.
bool ClaudeStatusLineInstaller::isInstalled() const {
    try {
        auto settings = ClaudeSettingsFile::read(configURL);
        auto found = settings.find("statusLine");
        if (found == settings.end()) return false;
        auto existing = commandOf(*found);
        return existing && isOurCommand(*existing);
    } catch (...) {
        return false;
    }
}

}  // namespace corvane
