#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::l10n {

// Prepares localized texts: sets the process locale from the environment (falling back to
// C.UTF-8 when that gives C or POSIX, since gettext ignores LANGUAGE under the C locale), binds
// the "corvane" catalogue and selects `language` ("en", "es"; empty means automatic).
void setUp(std::string_view language = {});

// The text for the current language; the English text is both the key and the default.
std::string tr(std::string_view english);

using Arg = std::variant<std::string, long long>;

// Fills "%@" (a text) and "%lld" (an integer) in order, "%1$@" / "%2$lld" by position, "%%" as "%".
std::string format(std::string_view pattern, const std::vector<Arg>& args);

// tr() then format().
std::string tr(std::string_view english, const std::vector<Arg>& args);

// The language in effect for texts: "es" when the Spanish catalogue is selected, else "en".
std::string currentLanguage();

}  // namespace corvane::l10n
