/*
 * Sorts a copied text into link, code or prose by simple tests on the trimmed text, tried in a
 * fixed order. The link test runs first, so an address whose query holds many '=' signs does not
 * become code. The code test looks at the opening, the first word, the flags and the density of
 * symbols, and stops at the first hit. What passes no test is prose.
 */
#include "Clipboard/ClipboardTextKind.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "Text/Text.hpp"

namespace corvane {
namespace {

// Words are separated by spaces and line feeds only: a tab or a carriage return belongs to a word.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The loop runs one step past the end so that the last word is flushed without a separator
    // after it; the i > start test drops the empty pieces between adjacent separators.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
            if (i > start) out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isLink(std::string_view text) {
    if (text.find(' ') != std::string_view::npos || text.find('\n') != std::string_view::npos) return false;
    const std::string lower = text::lowercased(text);
    static constexpr std::array<std::string_view, 5> prefixes{"https://", "http://", "ftp://", "mailto:", "file://"};
    for (std::string_view prefix : prefixes)
        if (startsWith(lower, prefix)) return true;
    return false;
}

// A word that starts with dashes and then a letter: -v, --help.
bool hasFlag(std::string_view text) {
    for (std::string_view word : words(text)) {
        if (word.empty() || word.front() != '-') continue;
        size_t i = word.find_first_not_of('-');
        if (i == std::string_view::npos) continue;
        UChar32 c = 0;
        int32_t offset = static_cast<int32_t>(i);
        // Decodes a whole code point, so a non-ASCII letter after the dashes counts too.
        // Ill-formed UTF-8 makes c negative, which the next test rejects; "-5" is no flag either.
        U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), offset, static_cast<int32_t>(word.size()), c);
        if (c >= 0 && u_isalpha(c)) return true;
    }
    return false;
}

bool isCode(std::string_view text) {
    for (std::string_view head : {"$ ", "/", "~/", "./"})
        if (startsWith(text, head)) return true;
    static const std::set<std::string, std::less<>> commandHeads{
        "git",    "npm",     "npx",  "yarn", "pnpm", "brew", "swift", "cargo",  "docker", "kubectl",    "curl", "wget",
        "ssh",    "scp",     "sudo", "rm",   "cp",   "mv",   "ls",    "cd",     "cat",    "grep",       "sed",  "awk",
        "python", "python3", "pip",  "node", "go",   "ruby", "gem",   "bundle", "rails",  "xcodebuild", "pod",  "gh"};
    const auto all = words(text);
    // The whole first word must match, in any case: "Git status" is code, "github" alone is not.
    const std::string first = text::lowercased(all.empty() ? text : all.front());
    if (commandHeads.count(first) > 0) return true;
    const size_t length = text::length(text);
    if (length <= 199 && hasFlag(text)) return true;
    size_t symbols = 0;
    for (char c : text)
        if (c == '{' || c == '}' || c == ';' || c == '|' || c == '=') ++symbols;
    // At least three symbols, and at least one for every 40 of length: three are enough up to a
    // length of 120, while 121 needs four.
    return symbols >= 3 && symbols * 40 >= length;
}

}  // namespace

ClipboardTextKind clipboardTextKindOf(std::string_view text) {
    const std::string trimmed = text::trimmed(text);
    if (trimmed.empty()) return ClipboardTextKind::prose;
    if (isLink(trimmed)) return ClipboardTextKind::link;
    if (isCode(trimmed)) return ClipboardTextKind::code;
    return ClipboardTextKind::prose;
}

std::string_view toString(ClipboardTextKind kind) {
    switch (kind) {
        case ClipboardTextKind::link:
            return "link";
        case ClipboardTextKind::code:
            return "code";
        case ClipboardTextKind::prose:
            return "prose";
    }
    return "prose";
}

}  // namespace corvane
