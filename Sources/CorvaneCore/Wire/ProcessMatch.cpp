#include "Wire/ProcessMatch.hpp"

#include <algorithm>
#include <array>

#include "Foundation/Paths.hpp"

namespace corvane {

namespace {

// The next piece of `text` from `at` (split at `separator`, empty pieces dropped), or an empty one
// when none is left; `at` moves past it. Only the first pieces are ever looked at, so nothing is
// split further.
std::string_view nextPiece(std::string_view text, char separator, size_t& at) {
    while (at < text.size() && text[at] == separator) ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != separator) ++at;
    return text.substr(start, at - start);
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string ProcessMatch::baseName(std::string_view piece) { return asciiLowercased(lastPathComponent(piece)); }

bool ProcessMatch::matches(std::string_view command, std::string_view programName, std::string_view prefix) {
    size_t at = 0;
    const std::string_view firstPiece = nextPiece(command, ' ', at);
    const std::string first = firstPiece.empty() ? std::string() : baseName(firstPiece);
    if (first == programName) return true;
    if (!prefix.empty() && first.size() >= prefix.size() && first.compare(0, prefix.size(), prefix) == 0) return true;
    static constexpr std::array<std::string_view, 3> kRuntimes{"node", "bun", "deno"};
    for (auto runtime : kRuntimes) {
        if (first != runtime) continue;
        const std::string_view secondPiece = nextPiece(command, ' ', at);
        return (secondPiece.empty() ? std::string() : baseName(secondPiece)) == programName;
    }
    return false;
}

bool ProcessMatch::isShell(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kShells{"bash", "sh",   "dash", "zsh", "fish",
                                                             "ksh",  "mksh", "tcsh", "csh"};
    return std::find(kShells.begin(), kShells.end(), name) != kShells.end();
}

}  // namespace corvane
