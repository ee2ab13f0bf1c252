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

// A number that changes on every setUp(): a text kept from tr() is looked up again once it moved,
// so that a caller on a busy path can keep its texts between calls and still follow the language.
unsigned long generation();

// The text for the current language; the English text is both the key and the default.
std::string tr(std::string_view english);

// tr() for a short text that means different things in different places (the island's state
// "Open" and the shelf's action "Open"): looked up under `context`, the catalogue's msgctxt.
std::string trIn(std::string_view context, std::string_view english);

using Arg = std::variant<std::string, long long>;

// Fills "%@" (a text) and "%lld" (an integer) in order, "%1$@" / "%2$lld" by position, "%%" as "%".
std::string format(std::string_view pattern, const std::vector<Arg>& args);

// tr() then format().
std::string tr(std::string_view english, const std::vector<Arg>& args);

// The form of a counted text that `count` takes in the current language (through the catalogue's
// plural rule), then format() with `args`. `singular` and `plural` are the English forms and the
// key; English uses `singular` for exactly 1 and `plural` for every other count, 0 included.
std::string trPlural(std::string_view singular, std::string_view plural, long long count, const std::vector<Arg>& args);

// trPlural() with the count as the only argument, for texts such as "%lld sessions".
std::string trPlural(std::string_view singular, std::string_view plural, long long count);

// The language in effect for texts: "es" when the Spanish catalogue is selected, else "en".
std::string currentLanguage();

}  // namespace corvane::l10n
