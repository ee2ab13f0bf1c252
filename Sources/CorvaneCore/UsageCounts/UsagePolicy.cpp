/*
 * Settles when usage counts go out, where they go and what the posted body looks like. An address
 * is split by WebAddress::parse, extended by endpoint and joined again by text. The timing and
 * outcome rules hold no state of their own: the caller passes in the count, the moments and the
 * status, and acts on the answer. UsageContext cleans its texts when it is built, so usageBody
 * copies them as they are and only has to lower-case ids and check the owner.
 */
#include "UsageCounts/UsagePolicy.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"
#include "UsageCounts/OwnerMark.hpp"

namespace corvane {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte can have.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string languageCode(std::string_view identifier) {
    // With no separator, end is npos and substr takes the whole text, so "EN" gives "en". If the
    // first part is empty or holds anything but letters, the identifier is returned whole with its
    // case untouched.
    const auto end = identifier.find_first_of("-_.@");
    const auto code = identifier.substr(0, end);
    const bool letters = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c));
    });
    return letters ? lowered(code) : std::string(identifier);
}

}  // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    const auto colon = text.find(':');
    // Refusing a colon at position 0 also guarantees that scheme[0] exists in the check below.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    WebAddress address;
    address.scheme = std::string(text.substr(0, colon));
    if (!std::isalpha(static_cast<unsigned char>(address.scheme[0])) ||
        !std::all_of(address.scheme.begin(), address.scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }))
        return std::nullopt;
    auto rest = text.substr(colon + 1);
    if (rest.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    // The fragment has to go before the query is looked for, since a '?' after '#' belongs to the
    // fragment.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        // A bare '?' stores an empty query rather than none, so text() writes the '?' back.
        address.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // Without "//" the host stays empty and the rest becomes the path, which endpoint later
    // refuses.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        auto authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            address.user = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        // A ']' after the last colon means the colon is inside a bracketed IPv6 host: "[::1]" has
        // no port, while "[::1]:80" has port 80.
        if (const auto portColon = authority.rfind(':');
            portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
            address.port = std::string(authority.substr(portColon + 1));
            // An empty port passes this test, so "host:" is accepted and text() leaves the colon
            // out.
            if (!std::all_of(address.port.begin(), address.port.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                return std::nullopt;
            authority = authority.substr(0, portColon);
        }
        address.host = std::string(authority);
    }
    address.path = std::string(rest);
    return address;
}

std::string WebAddress::text() const {
    std::string out = scheme + "://";
    if (!user.empty()) out += user + "@";
    out += host;
    if (!port.empty()) out += ":" + port;
    out += path;
    if (query) out += "?" + *query;
    return out;
}

std::optional<std::string> UsagePolicy::endpoint(const std::optional<std::string>& apiBase) {
    if (!apiBase) return std::nullopt;
    auto address = WebAddress::parse(*apiBase);
    if (!address || lowered(address->scheme) != "https" || address->host.empty()) return std::nullopt;
    if (!address->path.ends_with('/')) address->path += '/';
    address->path += "usage";
    return address->text();
}

bool UsagePolicy::sendIsDue(std::size_t waiting, std::optional<Date> lastTry, Date now) {
    if (waiting == 0) return false;
    // The count is tested before the time, so 50 waiting records are due even right after a try.
    // With 49, a try 599 seconds ago is not due and one 600 seconds ago is.
    if (waiting >= sendAtCount) return true;
    if (!lastTry) return true;
    return now.secondsSince(*lastTry) >= sendEvery;
}

bool UsagePolicy::dayActiveIsDue(std::optional<Date> lastSent, Date now,
                                 const std::function<std::string(Date)>& dayOf) {
    return !lastSent || dayOf(*lastSent) != dayOf(now);
}

UsagePolicy::Outcome UsagePolicy::outcome(std::optional<int> status) {
    if (!status) return Outcome::kept;
    if (*status >= 200 && *status <= 299) return Outcome::sent;
    // Kept answers are picked out before the fall-through, so a 301 or a 404 ends as dropped and
    // its batch is not tried again.
    if (*status == 429 || *status >= 500) return Outcome::kept;
    return Outcome::dropped;
}

std::string localDayText(Date moment) {
    // Floor rather than a plain cast, which would round towards zero and move a moment of -0.5
    // seconds into the next second.
    const auto seconds = static_cast<std::time_t>(std::floor(moment.secondsSince1970));
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) return "0000-00-00";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

UsageContext::UsageContext(std::string_view appText, std::string_view buildText, std::string_view osText,
                           std::string_view modelText, std::string_view languageText)
    : app(UsageEvent::word(appText)),
      build(UsageEvent::word(buildText)),
      os(UsageEvent::word(osText)),
      model(UsageEvent::word(modelText)),
      language(UsageEvent::word(languageCode(languageText))) {}

std::string usageBody(std::string_view install, const UsageContext& context, const std::vector<UsageRecord>& records,
                      const std::optional<std::string>& owner) {
    nlohmann::json events = nlohmann::json::array();
    for (const auto& record : records) {
        // Starting from an explicit object makes a record without properties write {} instead of
        // null; the events array above does the same with [].
        nlohmann::json props = nlohmann::json::object();
        for (const auto& [key, value] : record.properties) props[key] = toJson(value);
        // Ids are lower-cased only in the body. The queue keeps them upper-case, and
        // UsageQueue::remove compares exactly, so it needs the record's own id.
        events.push_back(
            {{"at", record.at.iso8601()}, {"id", lowered(record.id)}, {"name", record.name}, {"props", props}});
    }
    nlohmann::json body{{"context",
                         {{"app", context.app},
                          {"build", context.build},
                          {"lang", context.language},
                          {"model", context.model},
                          {"os", context.os}}},
                        {"events", events},
                        {"install", std::string(install)}};
    if (owner)
        if (auto mark = OwnerMark::valid(*owner)) body["owner"] = *mark;
    return writeJson(body, JsonWriteOptions{false, true, false});
}

}  // namespace corvane
