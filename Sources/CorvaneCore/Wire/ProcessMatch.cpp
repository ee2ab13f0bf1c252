#include "Wire/ProcessMatch.hpp"

#include <array>
#include <vector>

#include "Foundation/Paths.hpp"

namespace corvane {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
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
    auto pieces = split(command, ' ');
    auto base = [&pieces](size_t n) { return n < pieces.size() ? baseName(pieces[n]) : std::string(); };
    const std::string first = base(0);
    if (first == programName) return true;
    if (!prefix.empty() && first.size() >= prefix.size() && first.compare(0, prefix.size(), prefix) == 0) return true;
    static constexpr std::array<std::string_view, 3> kRuntimes{"node", "bun", "deno"};
    for (auto runtime : kRuntimes)
        if (first == runtime) return base(1) == programName;
    return false;
}

}  // namespace corvane
