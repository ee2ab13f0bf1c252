#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::CallLanguageFollow {

// One timed run of recognised text; runs carry their own spacing. Times are seconds on the
// transcriber's clock, absent when the run carries none.
struct Timed {
    std::string text;
    std::optional<double> start;
    std::optional<double> end;
    bool operator==(const Timed&) const = default;
};

// The language code of a locale identifier ("es" for "es_MX" and "es-MX"); none when it has none.
std::optional<std::string> code(std::string_view identifier);
// The English name of the identifier's language; none when empty, without a language code, or when
// the name is only the code again.
std::optional<std::string> name(std::string_view identifier);
// The same name in the application's first language (`language`, "en" or "es").
std::optional<std::string> shownName(std::string_view identifier, std::string_view language);

}  // namespace corvane::CallLanguageFollow
