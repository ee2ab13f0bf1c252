/*
 * Checks a configured report address and splits it into the address to post to and its key.
 * usableAddress is the gate; target takes the text it answers, parses it again and repeats only
 * the check for a user part.
 */
#include "CrashReports/CrashReportPolicy.hpp"

#include <algorithm>
#include <cctype>

#include "UsageCounts/UsagePolicy.hpp"

namespace corvane {

namespace {

std::string trimmedAscii(const std::string& text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), space);
    // The backward search stops at begin, so a text of nothing but white space gives an empty
    // range.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), space).base();
    return std::string(begin, end);
}

std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<std::string> CrashReportPolicy::usableAddress(const std::optional<std::string>& value, bool isInstalled) {
    if (!isInstalled || !value) return std::nullopt;
    const auto trimmed = trimmedAscii(*value);
    const auto address = WebAddress::parse(trimmed);
    if (!address || lowered(address->scheme) != "https" || address->host.empty() || address->user.empty())
        return std::nullopt;
    // Trailing slashes go before the last component is sought: "/42/" passes with "42", while "/"
    // is refused.
    auto path = std::string_view(address->path);
    while (path.ends_with('/')) path.remove_suffix(1);
    const auto last = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    if (last.empty()) return std::nullopt;
    return trimmed;
}

std::optional<CrashReportPolicy::Target> CrashReportPolicy::target(const std::string& usable) {
    auto address = WebAddress::parse(usable);
    if (!address || address->user.empty()) return std::nullopt;
    auto key = address->user;
    // The key ends at the first colon of the user part: "abc:def" gives "abc".
    if (const auto colon = key.find(':'); colon != std::string::npos) key.resize(colon);
    address->user.clear();
    return Target{address->text(), key};
}

}  // namespace corvane
