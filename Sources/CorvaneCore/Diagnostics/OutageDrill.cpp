/*
 * Reads the outage switches from the launch arguments and words the matching log line. These are
 * pure functions: they start no outage themselves but return what was asked for.
 */
#include "Diagnostics/OutageDrill.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace corvane::OutageDrill {

namespace {

// A whole decimal number with an optional sign, within 64 bits; nothing else.
std::optional<int64_t> wholeNumber(std::string_view text) {
    // from_chars accepts a minus sign but no plus, so one plus is removed here and "+503" reads as
    // 503.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, so "503x" is no number; the error check covers
    // text without digits and values beyond 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Failure> failure(const std::vector<std::string>& arguments) {
    const auto at = std::find(arguments.begin(), arguments.end(), flag);
    if (at == arguments.end()) return std::nullopt;
    if (at + 1 == arguments.end()) return Failure::noReply();
    const auto number = wholeNumber(*(at + 1));
    // The range is checked before the cast, so narrowing to int loses nothing.
    if (number && *number >= 500 && *number < 600) return Failure::serverError(static_cast<int>(*number));
    return Failure::noReply();
}

bool hidesLocalModel(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return a == noLocalModelFlag || a == noLocalModelOldFlag; });
}

std::string logLine(const Failure& failure) {
    if (const auto* error = std::get_if<Failure::ServerError>(&failure.value))
        return "pretend outage on: online services answer " + std::to_string(error->status);
    return "pretend outage on: online services refuse every connection";
}

}  // namespace corvane::OutageDrill
