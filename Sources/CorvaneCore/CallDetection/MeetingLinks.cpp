/*
 * Finds a video-meeting address in free text, names its service and derives the texts and
 * application addresses for joining. Text flows from detect through addresses, which cuts out
 * candidates and hands each to MeetingAddress::parse; the parsed host and path are then tested
 * against the known services and, failing that, against words typical of meeting rooms. The
 * resulting link holds plain text, so the later steps parse it again to reach its parts. Apart
 * from the constant tables there is no shared state.
 */
#include "CallDetection/MeetingLinks.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "Foundation/PercentEncoding.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using P = MeetingLink::Provider;

struct ProviderHosts {
    P provider;
    std::vector<std::string_view> hosts;
};

// The views point at string literals, so they stay valid for the whole run. Hosts must be written
// in lower case, because callers lower the host before the lookup.
const std::vector<ProviderHosts>& providerHosts() {
    static const std::vector<ProviderHosts> table{
        {P::zoom, {"zoom.us"}},
        {P::googleMeet, {"meet.google.com"}},
        {P::teams, {"teams.microsoft.com", "teams.live.com"}},
        {P::webex, {"webex.com"}},
        {P::whereby, {"whereby.com"}},
        {P::around, {"around.co"}},
        {P::jitsi, {"meet.jit.si", "8x8.vc"}},
        {P::blueJeans, {"bluejeans.com"}},
        {P::discord, {"discord.gg", "discord.com"}},
    };
    return table;
}

constexpr std::array<std::string_view, 9> kRoomHostLabels{"meet",       "meeting", "meetings", "video", "call",
                                                          "conference", "vc",      "webconf",  "join"};
constexpr std::array<std::string_view, 9> kRoomPathSegments{"j",          "join", "meet",  "meeting", "call",
                                                            "conference", "room", "video", "webconf"};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for the negative values a plain char can hold in
    // UTF-8 text.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

template <size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Where an address ends: any Unicode white space (a no-break or ideographic space ends it as a
// plain one does), or one of the characters that close a quote or a bracket around it.
bool endsAddress(UChar32 c) {
    return u_isUWhiteSpace(c) || c == '<' || c == '>' || c == '"' || c == '\'' || c == ')' || c == ']';
}

// The end of the address that begins at `from`: the first character that ends it, or the end of
// the text. A byte that is not UTF-8 is kept in the match, for the parse to judge.
size_t addressEnd(std::string_view text, size_t from) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto at = static_cast<int32_t>(from);
    while (at < length) {
        // U8_NEXT moves `at` past the character it reads, so the start is remembered first;
        // otherwise the closing character would be counted as part of the address. An ill-formed
        // sequence gives a negative `c` and skips the test.
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c >= 0 && endsAddress(c)) return size_t(start);
    }
    return text.size();
}

// Every "https://" address of one text, trimmed of sentence punctuation, that parses with a host.
std::vector<MeetingAddress> addresses(std::string_view text) {
    std::vector<MeetingAddress> found;
    constexpr std::string_view prefix = "https://";
    size_t from = 0;
    while (true) {
        size_t at = text.find(prefix, from);
        if (at == std::string_view::npos) break;
        const size_t end = addressEnd(text, at + prefix.size());
        if (end == at + prefix.size()) {
            from = end;
            continue;
        }
        std::string_view match = text.substr(at, end - at);
        from = end;
        auto punctuation = [](char c) { return c == '.' || c == ',' || c == ';'; };
        while (!match.empty() && punctuation(match.front())) match.remove_prefix(1);
        while (!match.empty() && punctuation(match.back())) match.remove_suffix(1);
        if (auto address = MeetingAddress::parse(match); address && !address->host.empty())
            found.push_back(std::move(*address));
    }
    return found;
}

// Judges a host that belongs to no known service. A telling first label is enough, as in
// "meet.example.org"; otherwise the path must start with a room word and have something behind it,
// so "example.org/room/42" passes and "example.org/room" does not.
bool looksLikeARoom(const std::string& host, const MeetingAddress& url) {
    size_t dot = host.find('.');
    std::string first = host.substr(0, dot);
    if (first.empty()) {
        // Leading empty labels are left out.
        size_t start = host.find_first_not_of('.');
        if (start != std::string::npos) first = host.substr(start, host.find('.', start) - start);
    }
    if (contains(kRoomHostLabels, first)) return true;
    auto parts = url.pathComponents();
    if (parts.empty() || !contains(kRoomPathSegments, lower(parts.front()))) return false;
    return parts.size() >= 2;
}

// Accepts a character of any script that Unicode gives a numeric type, not just 0 to 9. Empty text
// does not count as numeric.
bool allNumeric(const std::string& text) {
    if (text.empty()) return false;
    auto unicode = icu::UnicodeString::fromUTF8(text);
    for (int32_t i = 0; i < unicode.length();) {
        UChar32 c = unicode.char32At(i);
        // Steps by one or two UTF-16 units, so a character outside the basic plane is read once
        // and whole.
        i += U16_LENGTH(c);
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
    }
    return true;
}

std::optional<std::string> zoomAppURL(const MeetingAddress& url) {
    if (url.host.empty()) return std::nullopt;
    auto parts = url.pathComponents();
    if (parts.size() != 2 || lower(parts[0]) != "j" || !allNumeric(parts[1])) return std::nullopt;
    std::string out = "zoommtg://" + lower(url.host) + "/join?confno=" + parts[1];
    if (auto pwd = url.queryItem("pwd"); pwd && !pwd->empty()) {
        // queryItem returned the password decoded, so it is encoded again here: a raw '&' or '#'
        // in it would end the item early. Everything but the unreserved characters is escaped byte
        // by byte, so '+' (0x2B) becomes "%2B".
        std::string encoded;
        for (unsigned char c : *pwd) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
                encoded.push_back(char(c));
            else {
                static const char* digits = "0123456789ABCDEF";
                encoded += '%';
                encoded += digits[c >> 4];
                encoded += digits[c & 15];
            }
        }
        out += "&pwd=" + encoded;
    }
    return out;
}

std::optional<std::string> teamsAppURL(const MeetingAddress& url) {
    // rfind limited to position 0 is a prefix test. Only the scheme of such an address is
    // replaced; authority, path, query and fragment go through unchanged.
    if (url.path.rfind("/l/", 0) != 0) return std::nullopt;
    MeetingAddress app = url;
    app.scheme = "msteams";
    return app.text();
}

// Falls back to the whole stored text when it does not parse, so the caller has something to show.
std::string hostOrAddress(const MeetingLink& link) {
    auto address = MeetingAddress::parse(link.url);
    return address && !address->host.empty() ? address->host : link.url;
}

}  // namespace

std::optional<MeetingAddress> MeetingAddress::parse(std::string_view text) {
    // An address is handed to a browser or a meeting application: one that carries a control
    // character (C0, DEL, or C1 in UTF-8) is refused whole rather than passed on or shown raw.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return std::nullopt;
    }
    size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    MeetingAddress address;
    address.scheme = std::string(text.substr(0, colon));
    for (char c : address.scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    std::string_view rest = text.substr(colon + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    address.authority = std::string(authority);
    std::string_view hostPort =
        authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    size_t portAt = hostPort.rfind(':');
    // A bracketed host is not split at a colon, since the last colon may lie inside an IPv6
    // address.
    if (portAt != std::string_view::npos && hostPort.find(']') == std::string_view::npos) {
        address.port = std::string(hostPort.substr(portAt + 1));
        hostPort = hostPort.substr(0, portAt);
    }
    address.host = std::string(hostPort);
    if (address.host.empty()) return std::nullopt;
    for (char c : address.host)
        if (std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
    // The fragment must be cut before the query is looked for, because a '?' behind '#' belongs to
    // the fragment: "/a#b?c" has fragment "b?c" and no query.
    size_t fragmentAt = rest.find('#');
    if (fragmentAt != std::string_view::npos) {
        address.fragment = std::string(rest.substr(fragmentAt + 1));
        rest = rest.substr(0, fragmentAt);
    }
    size_t queryAt = rest.find('?');
    if (queryAt != std::string_view::npos) {
        address.query = std::string(rest.substr(queryAt + 1));
        rest = rest.substr(0, queryAt);
    }
    address.path = std::string(rest);
    return address;
}

// Writes `authority`, not `host` and `port`, so changing those two fields alone does not change
// the result. A query that is present but empty still writes its "?".
std::string MeetingAddress::text() const {
    std::string out = scheme + "://" + authority + path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

// Splits before decoding, so an encoded slash ("%2F") stays inside its component instead of making
// a new one. Empty pieces are dropped: "/j//123/" gives "j" and "123".
std::vector<std::string> MeetingAddress::pathComponents() const {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!part.empty()) parts.push_back(percentDecoded(part));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return parts;
}

std::optional<std::string> MeetingAddress::queryItem(std::string_view name) const {
    if (!query) return std::nullopt;
    std::string_view items = *query;
    while (true) {
        size_t amp = items.find('&');
        std::string_view item = items.substr(0, amp);
        size_t eq = item.find('=');
        // Names are compared decoded. An item without '=' counts as present with an empty value,
        // which differs from the nullopt of a missing item.
        if (percentDecoded(item.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string{} : percentDecoded(item.substr(eq + 1));
        if (amp == std::string_view::npos) return std::nullopt;
        items = items.substr(amp + 1);
    }
}

namespace MeetingLinks {

std::optional<MeetingLink::Provider> knownProvider(std::string_view host) {
    for (const auto& entry : providerHosts())
        for (std::string_view known : entry.hosts) {
            if (host == known) return entry.provider;
            // The character before the suffix must be a dot: "us02web.zoom.us" matches "zoom.us",
            // while "notzoom.us" does not. The length test requires at least one character before
            // that dot and keeps the index in range.
            if (host.size() > known.size() + 1 && host.substr(host.size() - known.size()) == known &&
                host[host.size() - known.size() - 1] == '.')
                return entry.provider;
        }
    return std::nullopt;
}

std::optional<MeetingLink> detect(const std::optional<std::string>& url, const std::optional<std::string>& location,
                                  const std::optional<std::string>& notes) {
    // Views into the caller's strings, used only during this call; their order is the priority
    // within each pass.
    std::vector<std::string_view> texts;
    for (const auto* text : {&url, &location, &notes})
        if (*text && !(*text)->empty()) texts.push_back(**text);
    // Two full passes, not one: a known service in the notes must win over an address in the first
    // text that merely looks like a room. The host is lowered for the comparison only, and the
    // link keeps the address as written.
    for (std::string_view text : texts)
        for (const auto& address : addresses(text))
            if (auto provider = knownProvider(lower(address.host))) return MeetingLink{*provider, address.text()};
    for (std::string_view text : texts)
        for (const auto& address : addresses(text))
            if (looksLikeARoom(lower(address.host), address)) return MeetingLink{P::unknown, address.text()};
    return std::nullopt;
}

std::optional<std::string> appURL(const MeetingLink& link) {
    auto address = MeetingAddress::parse(link.url);
    if (!address) return std::nullopt;
    if (link.provider == P::zoom) return zoomAppURL(*address);
    if (link.provider == P::teams) return teamsAppURL(*address);
    return std::nullopt;
}

std::string buttonTitle(const MeetingLink& link) {
    if (auto name = shortName(link.provider)) return l10n::tr("Join %@", {std::string(*name)});
    return l10n::tr("Join");
}

std::string joinDescription(const MeetingLink& link) {
    if (auto name = displayName(link.provider)) return l10n::tr("Join the %@ call", {std::string(*name)});
    // An unknown service has no name to show, so the host tells the reader where the call takes
    // place.
    return l10n::tr("Join the call at %@", {hostOrAddress(link)});
}

std::string callSummary(const MeetingLink& link) {
    if (auto name = displayName(link.provider)) return l10n::tr("%@ call", {std::string(*name)});
    return l10n::tr("call at %@", {hostOrAddress(link)});
}

}  // namespace MeetingLinks
}  // namespace corvane
