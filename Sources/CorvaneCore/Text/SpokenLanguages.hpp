#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Small rules about the locale identifiers of spoken languages ("en_US", "es-ES", "zh-Hans_CN").
// Pure and safe from any thread.
namespace SpokenLanguages {

// The identifier without extensions or keywords: language, script, region and variant joined by
// "_" ("en-US@calendar=gregorian" → "en_US"); an identifier without a language is returned as is.
std::string plain(std::string_view identifier);

// The display name of an identifier in `displayLocale` ("es" names "en_US" "inglés (Estados
// Unidos)"); none for an empty identifier or a language that has no name.
std::optional<std::string> name(std::string_view identifier, std::string_view displayLocale);

// A second language to offer: the first preferred language (other than the primary's) that the
// recognizer has, in the preferred entry's region when it has that one, else its first identifier
// in text order.
std::optional<std::string> suggestedSecond(const std::vector<std::string>& preferred, std::string_view primary,
                                           const std::vector<std::string>& available);

}  // namespace SpokenLanguages

}  // namespace corvane
