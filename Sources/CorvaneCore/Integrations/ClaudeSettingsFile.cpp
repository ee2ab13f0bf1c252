/*
 * Reads and writes the settings object for the installers and recognises the hook tool's name in
 * command text. Reading separates a file that is absent or empty, which gives an empty object,
 * from one that is present but unusable, which throws before a caller can reach write.
 */
#include "Integrations/ClaudeSettingsFile.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Paths.hpp"
#include "Integrations/ConfigFileWriter.hpp"
#include "Integrations/HookInstaller.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

constexpr JsonWriteOptions kSettingsForm{true, true, false};  // pretty, sorted, "/" as it is

// The code point at `i` and its length in bytes; an ill-formed byte stands for itself.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    // The leading byte gives the length, and the mask below keeps its payload bits. For E3 80 80
    // the length is 3, the mask 0x0F leaves 3, and two shifts by six bits give U+3000, a white
    // space.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + length > text.size()) return {c, 1};
    char32_t value = length == 1 ? c : c & (0x7F >> length);
    for (size_t j = 1; j < length; ++j) {
        auto next = static_cast<unsigned char>(text[i + j]);
        // A broken sequence consumes one byte, so decoding resumes at the very next byte and no
        // valid character after it is swallowed.
        if ((next & 0xC0) != 0x80) return {c, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

}  // namespace

std::filesystem::path ClaudeSettingsFile::defaultURL() { return locations::home() / ".claude" / "settings.json"; }

nlohmann::json ClaudeSettingsFile::read(const std::filesystem::path& location) {
    struct stat info {};
    // Only these two errors mean that no file exists. Any other failure goes on to the read below;
    // treating it as missing would let an installer write a nearly empty object over real
    // settings.
    if (::stat(location.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return nlohmann::json::object();
    auto bytes = readPersonalTextFile(location);
    if (!bytes) throw HookInstallError(l10n::tr("Could not read %@.", {location.string()}));
    if (bytes->empty()) return nlohmann::json::object();
    auto parsed = parseJson(*bytes);
    if (!parsed)
        throw HookInstallError(l10n::tr("%@ is not valid JSON, so Corvane left it unchanged.", {location.string()}));
    if (!parsed->is_object())
        throw HookInstallError(
            l10n::tr("%@ does not hold a JSON object, so Corvane left it unchanged.", {location.string()}));
    return std::move(*parsed);
}

void ClaudeSettingsFile::write(const std::filesystem::path& location, const nlohmann::json& settings) {
    ConfigFileWriter::replace(location, writeJson(settings, kSettingsForm));
}

// Quotes have no meaning here: a quoted path with spaces becomes several words.
std::vector<std::string> ClaudeSettingsFile::whiteSpaceWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < command.size();) {
        auto [codePoint, length] = codePointAt(command, i);
        if (text::isWhiteSpace(codePoint)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is cleared before the next word
            // starts.
            word.clear();
        } else {
            word.append(command.substr(i, length));
        }
        i += length;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::optional<std::string> ClaudeSettingsFile::hookToolName(std::string_view word) {
    while (!word.empty() && (word.front() == '\'' || word.front() == '"')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == '\'' || word.back() == '"')) word.remove_suffix(1);
    if (word.ends_with('/')) return std::nullopt;  // a folder, not a program
    auto last = lastPathComponent(word);
    // The name must match exactly; corvane-hook.sh, for instance, is not the tool.
    if (last == "corvane-hook" || last == "tessivar-hook") return last;
    return std::nullopt;
}

}  // namespace corvane
