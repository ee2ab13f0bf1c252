/*
 * Joins a result's runs into plain text and brings differently spelled locale names to one form.
 * `language` and `region` cut out and case-fold the parts, and the other locale functions build on
 * those two, so "en-us" and "en_US" compare equal.
 */
#include "SpeechEngine.hpp"

#include <algorithm>
#include <cctype>

namespace corvane {

std::string SpeechResult::text() const {
    std::string out;
    for (const auto& run : runs) out += run.text;
    return out;
}

namespace speechlocale {
namespace {

std::string lower(std::string text) {
    // `std::tolower` is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

std::string language(const std::string& anyForm) {
    // Without a separator `cut` is npos and `substr` keeps the whole string.
    const auto cut = anyForm.find_first_of("_-.@");
    return lower(anyForm.substr(0, cut));
}

std::string region(const std::string& anyForm) {
    const auto cut = anyForm.find_first_of("_-");
    if (cut == std::string::npos) return {};
    // For "en_US.UTF-8" the rest is "US.UTF-8", which the next cut shortens to "US".
    const auto rest = anyForm.substr(cut + 1);
    const auto end = rest.find_first_of("_-.@");
    return upper(rest.substr(0, end));
}

std::string identifier(const std::string& anyForm) {
    const auto lang = language(anyForm);
    const auto reg = region(anyForm);
    return reg.empty() ? lang : lang + "_" + reg;
}

std::string bcp47(const std::string& identifierForm) {
    const auto lang = language(identifierForm);
    const auto reg = region(identifierForm);
    return reg.empty() ? lang : lang + "-" + reg;
}

std::optional<std::string> equivalent(const std::string& wanted, const std::vector<std::string>& available) {
    const auto lang = language(wanted);
    const auto reg = region(wanted);
    if (lang.empty()) return std::nullopt;
    std::vector<std::string> sameLanguage;
    for (const auto& candidate : available) {
        if (language(candidate) != lang) continue;
        if (!reg.empty() && region(candidate) == reg) return candidate;
        sameLanguage.push_back(candidate);
    }
    // "en" finds "en_US" when that is the sole English entry, but nothing beside "en_GB". A wanted
    // region that is absent never falls back to another.
    if (reg.empty() && sameLanguage.size() == 1) return sameLanguage.front();
    return std::nullopt;
}

}  // namespace speechlocale
}  // namespace corvane
