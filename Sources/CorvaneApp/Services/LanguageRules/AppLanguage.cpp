/*
 * Reduces the stored choice and the desktop's locale variables to one code, "en" or "es", and sets
 * up the process's texts with it. apply() ties the steps together: an argument language wins
 * outright; otherwise it takes the desktop's list, resolves the stored choice against it and
 * writes the code back as the argument language. A second apply() therefore returns the first
 * result until the argument languages are replaced or cleared. The argument list and the desktop
 * snapshot are shared state under one mutex.
 */
#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"

#include <algorithm>
#include <mutex>

#include "Foundation/EnumNames.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr EnumNames<AppLanguage, 3> kLanguageNames{{
    {AppLanguage::automatic, "automatic"},
    {AppLanguage::english, "english"},
    {AppLanguage::spanish, "spanish"},
}};
}  // namespace

std::string_view toString(AppLanguage language) { return enumName(kLanguageNames, language).value_or("automatic"); }

std::optional<AppLanguage> parseAppLanguage(std::string_view text) { return enumValue(kLanguageNames, text); }

namespace AppLanguages {

namespace {

// Guards both argumentList and desktopSnapshot. It is not recursive, so apply() holds it only for
// the snapshot and calls the other functions, which lock it themselves, with it released.
std::mutex argumentMutex;
std::vector<std::string> argumentList;
// The desktop's languages as they were before this process chose its own: choosing a language
// sets LANGUAGE for gettext, which must not be mistaken for the desktop's choice afterwards.
std::optional<std::vector<std::string>> desktopSnapshot;

std::string lowercasedASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// "es_ES.UTF-8@euro" → "es_ES"; "C" and "POSIX" name no language.
std::optional<std::string> languageOfLocale(std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    return locale;
}

}  // namespace

AppLanguage fromStoredValue(const std::optional<std::string>& stored) {
    if (!stored) return AppLanguage::automatic;
    return parseAppLanguage(*stored).value_or(AppLanguage::automatic);
}

std::string resolved(AppLanguage language, const std::vector<std::string>& desktopLanguages) {
    switch (language) {
        case AppLanguage::english:
            return "en";
        case AppLanguage::spanish:
            return "es";
        case AppLanguage::automatic:
            break;
    }
    // Only the first desktop language counts: {"fr", "es"} gives "en", even though Spanish is
    // second.
    std::string candidate = desktopLanguages.empty() ? "en" : lowercasedASCII(desktopLanguages.front());
    // The separator is part of the test so that a longer code with the same start does not match:
    // "es_mx" gives "es", "est" gives "en".
    if (candidate == "es" || candidate.starts_with("es-") || candidate.starts_with("es_")) return "es";
    return "en";
}

static std::vector<std::string> readDesktopLanguages() {
    std::vector<std::string> out;
    if (auto list = locations::environment("LANGUAGE"); list && !list->empty()) {
        size_t start = 0;
        // Empty pieces, as in "es::en", are dropped by languageOfLocale(). For "es_MX:en" the
        // pieces start at 0 and 6, and start = 9 ends the loop.
        while (start <= list->size()) {
            size_t end = list->find(':', start);
            if (end == std::string::npos) end = list->size();
            if (auto language = languageOfLocale(list->substr(start, end - start))) out.push_back(*language);
            start = end + 1;
        }
        if (!out.empty()) return out;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = locations::environment(name);
        if (!value || value->empty()) continue;
        if (auto language = languageOfLocale(*value)) out.push_back(*language);
        // The first variable that is not empty decides, even when it names no language: LC_ALL=C
        // with LANG=es_ES gives an empty list.
        break;
    }
    return out;
}

std::vector<std::string> desktopLanguages() {
    {
        std::lock_guard lock(argumentMutex);
        if (desktopSnapshot) return *desktopSnapshot;
    }
    return readDesktopLanguages();
}

std::vector<std::string> argumentLanguages() {
    std::lock_guard lock(argumentMutex);
    return argumentList;
}

void setArgumentLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(argumentMutex);
    argumentList = std::move(languages);
}

std::string apply(const DefaultsStore& store) {
    if (auto given = argumentLanguages(); !given.empty() && !given.front().empty()) return given.front();
    auto desktop = desktopLanguages();
    {
        std::lock_guard lock(argumentMutex);
        // Must come before l10n::setUp() below. The test is repeated under the lock because it was
        // released after desktopLanguages(), and an earlier snapshot has to stay.
        if (!desktopSnapshot) desktopSnapshot = desktop;
    }
    auto choice = fromStoredValue(store.string(defaultsKey));
    std::string code = resolved(choice, desktop);
    setArgumentLanguages({code});
    l10n::setUp(code);
    return code;
}

void forgetProcessLanguages() {
    std::lock_guard lock(argumentMutex);
    argumentList.clear();
    desktopSnapshot.reset();
}

}  // namespace AppLanguages

}  // namespace corvane
