/*
 * Decides whether a typed server address may be kept. The text is trimmed, held to a length, and
 * split into scheme, authority and path; then the host must be loopback and the port present and
 * in range. The first check that fails settles the refusal line, so the order of checks also
 * decides which message the person sees.
 */
#include "OnDeviceModel/LocalModelAddress.hpp"

#include <algorithm>
#include <cctype>

#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// Works byte by byte and keeps the length, so a position found in the lowered text also fits the
// original. The cast matters because tolower is undefined for negative values.
std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Empty text is not a number here, which keeps std::stoi from throwing on it.
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 127.a.b.c with four decimal parts of at most 255.
bool isLoopbackIPv4(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, dot - start);
        // The length is checked before the conversion, so the value cannot overflow. A trailing
        // dot leaves an empty last part and fails here, while "127.1" passes each part but has
        // only two.
        if (!allDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
        if (parts == 0 && std::stoi(std::string(part)) != 127) return false;
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

// The IPv6 loopback is taken only in its short bracketed spelling.
bool isLoopbackHost(std::string_view host) {
    const std::string lower = lowered(host);
    return lower == "localhost" || lower == "[::1]" || isLoopbackIPv4(lower);
}

// A path of printable characters without spaces, queries or fragments.
bool isPlainPath(std::string_view path) {
    // An empty path passes. Bytes outside ASCII fail whether char is signed or not.
    return std::all_of(path.begin(), path.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != '?' && c != '#' && c != '\\'; });
}

LocalModelAddress::Verdict refused(std::string line) { return {false, std::nullopt, std::move(line)}; }

}  // namespace

LocalModelAddress::Verdict LocalModelAddress::check(std::string_view typed) {
    const std::string text = text::trimmedSpaces(typed);
    // Accepted with nothing stored, which removes the address; usable therefore says no to an
    // empty text.
    if (text.empty()) return {true, std::nullopt, std::nullopt};
    const auto form = [] { return l10n::tr("Type the server's address with its port, like http://127.0.0.1:8080."); };
    if (text.size() > longest) return refused(l10n::tr("That's too long for an address on this computer."));
    const std::string lower = lowered(text);
    std::size_t schemeEnd = 0;
    if (lower.rfind("http://", 0) == 0)
        schemeEnd = 7;
    else if (lower.rfind("https://", 0) == 0)
        schemeEnd = 8;
    else
        return refused(form());
    const std::string_view rest = std::string_view(text).substr(schemeEnd);
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path = rest.substr(slash);
    // What stands before an @ is user information and the real host follows it, so such an
    // authority is refused outright.
    if (authority.empty() || authority.find('@') != std::string_view::npos || !isPlainPath(path))
        return refused(form());
    // The port follows the host's last colon; [::1] holds colons of its own.
    const std::size_t colon = authority.rfind(':');
    // In "[::1]:8080" the last colon is at 5, past the bracket at 4, so a port follows. In "[::1]"
    // the last colon is at 2, inside the brackets, so there is none.
    const bool bracketed = !authority.empty() && authority.front() == '[';
    const std::size_t closing = authority.find(']');
    const bool hasPort =
        colon != std::string_view::npos && (!bracketed || (closing != std::string_view::npos && colon > closing));
    const std::string_view host = hasPort ? authority.substr(0, colon) : authority;
    if (host.empty()) return refused(form());
    // Comes before the check for a missing port, so a host elsewhere gets this message even when
    // it has no port.
    if (!isLoopbackHost(host))
        return refused(l10n::tr("Only a server on this computer is used: localhost or 127.0.0.1, with its port."));
    if (!hasPort) return refused(form());
    const std::string_view port = authority.substr(colon + 1);
    // At most five digits reach std::stoi, so the range test works on a value that fits an int.
    if (!allDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
        return refused(form());
    // Stored as typed apart from the outer spaces, with its letter case and path kept.
    return {true, text, std::nullopt};
}

}  // namespace corvane
