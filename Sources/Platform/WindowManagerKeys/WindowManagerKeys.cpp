/*
 * Turns three configuration formats into one list of key and modifier mask, so that binds() can
 * compare by plain equality. Each reader cuts its text into single combinations and hands them to
 * the parser for that notation. A combination that does not parse, such as one with an unknown
 * modifier, is left out and reading goes on. Key names are lower-cased throughout to match the
 * names keysymName() gives.
 */
#include "Platform/WindowManagerKeys/WindowManagerKeys.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace corvane::wmkeys {

namespace {

// These values have to stay equal to the bits of the stored shortcuts' mask, or no comparison in
// binds() that involves a modifier would match.
constexpr uint32_t kSuper = 0x100, kShift = 0x200, kAlt = 0x800, kControl = 0x1000;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// Gives at least one part, an empty one for empty text, so callers may use back() unchecked.
// "C-A-Left" at '-' gives "C", "A" and "Left"; a separator at the end gives an empty last part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A modifier's bit under the names the three configurations use; nullopt for a name that is none.
std::optional<uint32_t> modifierNamed(std::string_view name) {
    const std::string n = lower(name);
    if (n == "c" || n == "control" || n == "ctrl" || n == "primary") return kControl;
    if (n == "a" || n == "alt" || n == "mod1") return kAlt;
    if (n == "s" || n == "shift") return kShift;
    if (n == "w" || n == "super" || n == "meta" || n == "mod4") return kSuper;
    return std::nullopt;
}

// Openbox's "C-A-Left": modifiers and the key joined by dashes.
std::optional<WindowManagerKey> openboxKey(std::string_view text) {
    // All parts but the last are modifiers: "C-A-Left" becomes 0x1000 | 0x800 = 0x1800 with the
    // key "left".
    const auto parts = split(text, '-');
    WindowManagerKey key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto bit = modifierNamed(parts[i]);
        if (!bit) return std::nullopt;
        key.modifiers |= *bit;
    }
    if (parts.back().empty()) return std::nullopt;
    key.key = lower(parts.back());
    return key;
}

// GNOME's "<Control><Alt>Left"; "<Primary>" is Control.
std::optional<WindowManagerKey> acceleratorKey(std::string_view text) {
    WindowManagerKey key;
    while (!text.empty() && text.front() == '<') {
        const auto close = text.find('>');
        // An unclosed bracket or an unknown modifier voids the whole combination; dropping just
        // the modifier would report a different key press as bound.
        if (close == std::string_view::npos) return std::nullopt;
        const auto bit = modifierNamed(text.substr(1, close - 1));
        if (!bit) return std::nullopt;
        key.modifiers |= *bit;
        text.remove_prefix(close + 1);
    }
    if (text.empty()) return std::nullopt;
    key.key = lower(text);
    return key;
}

// KDE's "Meta+Ctrl+Left".
std::optional<WindowManagerKey> plusKey(std::string_view text) {
    const std::string whole = trimmed(text);
    // KDE writes "none" for an action without a shortcut, which would otherwise read as a key of
    // that name.
    if (whole.empty() || lower(whole) == "none") return std::nullopt;
    const auto parts = split(whole, '+');
    WindowManagerKey key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto bit = modifierNamed(parts[i]);
        if (!bit) return std::nullopt;
        key.modifiers |= *bit;
    }
    if (parts.back().empty()) return std::nullopt;
    key.key = lower(parts.back());
    return key;
}

}  // namespace

std::vector<WindowManagerKey> fromOpenbox(std::string_view rcXml) {
    std::vector<WindowManagerKey> keys;
    std::size_t at = 0;
    while ((at = rcXml.find("<keybind", at)) != std::string_view::npos) {
        const auto end = rcXml.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = rcXml.substr(at, end - at);
        // Moves on before any of the checks below can skip this tag, so the search does not find
        // it again.
        at = end;
        const auto attribute = tag.find("key=");
        // `key=` is four characters long, so the quote stands at attribute + 4 and has to lie
        // inside the tag.
        if (attribute == std::string_view::npos || attribute + 5 > tag.size()) continue;
        const char quote = tag[attribute + 4];
        if (quote != '"' && quote != '\'') continue;
        const auto close = tag.find(quote, attribute + 5);
        if (close == std::string_view::npos) continue;
        const std::string value = trimmed(tag.substr(attribute + 5, close - attribute - 5));
        // "C-a d" is a chain: its first press alone is not the combination.
        if (value.find(' ') != std::string::npos) continue;
        if (auto key = openboxKey(value)) keys.push_back(*key);
    }
    return keys;
}

std::vector<WindowManagerKey> fromGSettings(std::string_view listing) {
    std::vector<WindowManagerKey> keys;
    for (const auto& line : split(listing, '\n')) {
        const auto open = line.find('[');
        if (open == std::string::npos) continue;
        // Takes the strings between pairs of quotes after the bracket; an empty list has none and
        // adds nothing.
        std::size_t at = open;
        while ((at = line.find('\'', at)) != std::string::npos) {
            const auto close = line.find('\'', at + 1);
            if (close == std::string::npos) break;
            if (auto key = acceleratorKey(std::string_view(line).substr(at + 1, close - at - 1))) keys.push_back(*key);
            at = close + 1;
        }
    }
    return keys;
}

std::vector<WindowManagerKey> fromKGlobalShortcuts(std::string_view file) {
    std::vector<WindowManagerKey> keys;
    for (const auto& line : split(file, '\n')) {
        if (line.empty() || line.front() == '[' || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string value = line.substr(equals + 1);
        // For "Meta+Ctrl+Left,default,Text" this keeps "Meta+Ctrl+Left"; without a comma find()
        // gives npos and the whole value stays.
        const std::string inUse = value.substr(0, value.find(','));
        for (const auto& each : split(inUse, '\t'))
            if (auto key = plusKey(each)) keys.push_back(*key);
    }
    return keys;
}

std::string keysymName(uint32_t keysym) {
    // A capital letter's keysym gets no name: 0x61 gives "a", 0x41 gives an empty string.
    if ((keysym >= 'a' && keysym <= 'z') || (keysym >= '0' && keysym <= '9')) return std::string(1, char(keysym));
    switch (keysym) {
        case 0x20:
            return "space";
        case 0xff51:
            return "left";
        case 0xff52:
            return "up";
        case 0xff53:
            return "right";
        case 0xff54:
            return "down";
        case 0xff0d:
            return "return";
        case 0xff08:
            return "backspace";
        default:
            return {};
    }
}

bool binds(const std::vector<WindowManagerKey>& keys, const WindowManagerKey& wanted) {
    // An empty key is what keysymName() gives for a keysym it does not know, so it counts as not
    // bound.
    if (wanted.key.empty()) return false;
    return std::find(keys.begin(), keys.end(), wanted) != keys.end();
}

}  // namespace corvane::wmkeys
