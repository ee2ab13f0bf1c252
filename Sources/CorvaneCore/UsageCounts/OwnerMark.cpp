/*
 * Reads an owner mark out of a link and words the question asked before it is used. A link passes
 * the address check, then the search through its query, then percent-decoding, and last the
 * validity rule, which returns the one normalized form. The question compares marks as plain text,
 * so both sides should already be in that form.
 */
#include "UsageCounts/OwnerMark.hpp"

#include <algorithm>
#include <cctype>

#include "Text/Localization.hpp"
#include "Text/Text.hpp"
#include "UsageCounts/UsagePolicy.hpp"

namespace corvane {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Percent-decoding of one query value; nullopt for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters: "%4" at the end has i + 2 equal to the size and is
        // refused.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        // Both digits were checked above, so std::stoi can't throw here; "%41" gives 65, the
        // letter A.
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<std::string> OwnerMark::mark(std::string_view link) {
    const auto address = WebAddress::parse(link);
    if (!address || lowered(address->scheme) != "corvane" || lowered(address->host) != host) return std::nullopt;
    if (!address->query || address->query->empty()) return std::nullopt;
    std::string_view query = *address->query;
    // Walks the items from left to right, and the first one named "mark" decides: a bad value
    // there gives nullopt even if a good one follows. In "a=1&mark=…" the first pass drops "a=1&"
    // and the second finds the mark.
    while (true) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        const auto equals = item.find('=');
        if (item.substr(0, equals) == "mark") {
            // Without "=" the name comparison covers the whole item, so a bare "mark" gets here
            // and has no value to read.
            if (equals == std::string_view::npos) return std::nullopt;
            const auto value = percentDecoded(item.substr(equals + 1));
            return value ? valid(*value) : std::nullopt;
        }
        if (amp == std::string_view::npos) return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

std::optional<std::string> OwnerMark::valid(std::string_view text) {
    const auto trimmed = lowered(text::trimmed(text));
    if (trimmed.size() != 32) return std::nullopt;
    // Only lower-case letters need testing because the text was lowered above.
    const bool hex = std::all_of(trimmed.begin(), trimmed.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    return hex ? std::optional(trimmed) : std::nullopt;
}

OwnerMark::Question OwnerMark::question(std::string_view newMark, const std::optional<std::string>& current,
                                        bool sendsCounts) {
    // Nothing is left to confirm, so there is no keep label, just a button to close.
    if (current && *current == newMark)
        return {l10n::tr("This computer is already marked as yours"),
                l10n::tr("The usage counts it sends carry your mark, so your numbers page can leave them out when "
                         "Hide me is on."),
                std::nullopt, l10n::tr("OK")};
    std::string message = l10n::tr(
        "Corvane adds your mark to the usage counts this computer sends, so your numbers page can leave them out when "
        "Hide me is on. Nothing else changes.");
    if (current) message += " " + l10n::tr("It replaces the mark this computer has now.");
    if (!sendsCounts)
        message += " " + l10n::tr(
                             "Usage counts are off on this computer, so it sends none; the mark is kept for if you "
                             "turn them on.");
    return {l10n::tr("Mark this computer as yours?"), message, l10n::tr("Mark as Mine"), l10n::tr("Cancel")};
}

}  // namespace corvane
