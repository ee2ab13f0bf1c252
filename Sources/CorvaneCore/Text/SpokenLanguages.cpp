/*
 * Takes locale identifiers apart with ICU and answers naming and matching questions from the
 * pieces. The public functions all rely on parts, whose empty language means that no usable
 * language was found, so callers test that one field. Languages and regions are compared after
 * parsing, which lets "es-MX" and "es_MX" agree despite their separators. No state is kept between
 * calls.
 */
#include "Text/SpokenLanguages.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace corvane::SpokenLanguages {

namespace {

struct Parts {
    std::string language;
    std::string script;
    std::string region;
    std::string variant;
};

// ASCII letters only, and false for an empty text, so parts also turns away an identifier with no
// language.
bool isLetters(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

Parts parts(std::string_view identifier) {
    icu::Locale locale(std::string(identifier).c_str());
    if (locale.isBogus()) return {};
    Parts out{locale.getLanguage(), locale.getScript(), locale.getCountry(), locale.getVariant()};
    if (!isLetters(out.language)) return {};
    return out;
}

std::string languageCode(std::string_view identifier) { return parts(identifier).language; }

}  // namespace

std::string plain(std::string_view identifier) {
    auto p = parts(identifier);
    if (p.language.empty()) return std::string(identifier);
    std::string out = p.language;
    for (const auto* piece : {&p.script, &p.region, &p.variant})
        if (!piece->empty()) out += "_" + *piece;
    return out;
}

std::optional<std::string> name(std::string_view identifier, std::string_view displayLocale) {
    if (identifier.empty()) return std::nullopt;
    std::string id = plain(identifier);
    std::string display(displayLocale);
    // A language the data does not know comes back as its own code: that is no name.
    UChar probe[128];
    UErrorCode status = U_ZERO_ERROR;
    // Called for its status alone: the text in probe is never read, and a name too long for it
    // also ends as nullopt.
    uloc_getDisplayLanguage(id.c_str(), display.c_str(), probe, 128, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return std::nullopt;
    icu::UnicodeString text;
    icu::Locale(id.c_str()).getDisplayName(icu::Locale(display.c_str()), text);
    std::string out;
    text.toUTF8String(out);
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> suggestedSecond(const std::vector<std::string>& preferred, std::string_view primary,
                                           const std::vector<std::string>& available) {
    // With no primary given, the first preferred language stands in for it, so that it is not
    // offered as its own second.
    std::string reference = !primary.empty() ? std::string(primary) : (preferred.empty() ? "" : preferred.front());
    std::string primaryCode = languageCode(reference);
    for (const auto& wanted : preferred) {
        auto wantedParts = parts(wanted);
        if (wantedParts.language.empty() || wantedParts.language == primaryCode) continue;
        std::vector<std::string> offered;
        for (const auto& candidate : available)
            if (languageCode(candidate) == wantedParts.language) offered.push_back(candidate);
        if (offered.empty()) continue;
        // With "es-MX" wanted and "es_ES" and "es_MX" offered, "es_MX" is returned; with "es-AR"
        // wanted no region fits, and the smallest text, "es_ES", is taken.
        for (const auto& candidate : offered)
            if (parts(candidate).region == wantedParts.region) return candidate;
        return *std::min_element(offered.begin(), offered.end());
    }
    return std::nullopt;
}

}  // namespace corvane::SpokenLanguages
