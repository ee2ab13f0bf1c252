/*
 * Turns an application id into a display name, either by exact lookup in a fixed table or by
 * cutting the id into pieces and tidying the last one. The two ways do not call each other. The
 * tables and word lists are built on first use and shared by later calls.
 */
#include "Clipboard/AppDisplayName.hpp"

#include <set>
#include <vector>

#include "Text/Text.hpp"

namespace corvane {
namespace {

// Empty pieces are dropped, so "a..b" gives "a" and "b". The extra pass at i == text.size() closes
// the last piece; that test comes first so that text[i] is not read at the end.
std::vector<std::string> split(std::string_view text, std::string_view separators) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            if (i > start) out.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Only `word` is lowered, so the entries of `words` must be lower case to match.
bool isOneOf(const std::string& word, const std::set<std::string, std::less<>>& words) {
    return words.count(text::lowercased(word)) > 0;
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& AppDisplayName::known() {
    static const std::map<std::string, std::string, std::less<>> table{
        // The password managers as this desktop knows them: desktop-entry id (a Flatpak's app id
        // included), else program.
        {"com.bitwarden.desktop", "Bitwarden"},
        {"org.keepassxc.KeePassXC", "KeePassXC"},
        {"org.kde.kwalletmanager5", "KWalletManager"},
        {"kwalletmanager5", "KWalletManager"},
        {"keepassxc", "KeePassXC"},
        {"org.gnome.seahorse.Application", "Passwords and Keys"},
        {"seahorse", "Passwords and Keys"},
        {"bitwarden", "Bitwarden"},
        {"1password", "1Password"},
    };
    return table;
}

std::string AppDisplayName::readable(std::string_view id) {
    static const std::set<std::string, std::less<>> prefixes{"com", "org", "net", "io", "co",  "in",  "eu",
                                                             "de",  "fr",  "uk",  "me", "app", "dev", "ai"};
    static const std::set<std::string, std::less<>> generic{"desktop", "app",    "mac",      "macos",
                                                            "osx",     "client", "electron", "gui"};
    std::vector<std::string> pieces = split(id, ".");
    // "com.bitwarden.desktop" loses "com" here and "desktop" in the next loop, leaving
    // "bitwarden". The size tests keep the last piece, even a generic one.
    if (pieces.size() >= 2 && isOneOf(pieces.front(), prefixes)) pieces.erase(pieces.begin());
    while (pieces.size() >= 2 && isOneOf(pieces.back(), generic)) pieces.pop_back();
    if (pieces.empty()) return std::string(id);
    std::vector<std::string> words = split(pieces.back(), "-_");
    while (words.size() >= 2 && isOneOf(words.back(), generic)) words.pop_back();
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += ' ';
        // A word with a capital letter keeps its own spelling.
        out += text::lowercased(word) == word ? text::capitalizedFirst(word) : word;
    }
    // Reached with nothing built when the last piece is only separators, such as "-".
    return out.empty() ? std::string(id) : out;
}

}  // namespace corvane
