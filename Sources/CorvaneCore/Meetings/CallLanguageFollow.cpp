/*
 * Reduces a locale identifier to its language code with ICU and looks up that language's name, in
 * English or in the language asked for. Both name functions share one lookup, so they give none in
 * the same cases.
 */
#include "Meetings/CallLanguageFollow.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace corvane::CallLanguageFollow {

namespace {

std::optional<std::string> nameIn(std::string_view identifier, const icu::Locale& display) {
    auto language = code(identifier);
    if (!language) return std::nullopt;
    icu::UnicodeString shown;
    icu::Locale(language->c_str()).getDisplayLanguage(display, shown);
    std::string out;
    shown.toUTF8String(out);
    // ICU hands back the code itself when it knows no name for it, which would tell a reader
    // nothing.
    if (out.empty() || out == *language) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> code(std::string_view identifier) {
    if (identifier.empty()) return std::nullopt;
    // Canonical form accepts both "es-MX" and "es_MX"; the copy supplies the terminating null a
    // string_view may lack.
    icu::Locale locale = icu::Locale::createCanonical(std::string(identifier).c_str());
    std::string language = locale.getLanguage();
    if (language.empty()) return std::nullopt;
    return language;
}

std::optional<std::string> name(std::string_view identifier) { return nameIn(identifier, icu::Locale("en")); }

std::optional<std::string> shownName(std::string_view identifier, std::string_view language) {
    return nameIn(identifier, icu::Locale(std::string(language).c_str()));
}

}  // namespace corvane::CallLanguageFollow
