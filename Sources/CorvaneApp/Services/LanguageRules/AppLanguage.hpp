#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DefaultsStore;

// The language the person chose for the application; it takes effect at the next launch.
enum class AppLanguage { automatic, english, spanish };

std::string_view toString(AppLanguage language);                // the stored raw value
std::optional<AppLanguage> parseAppLanguage(std::string_view);  // exact raw values only

namespace AppLanguages {

inline constexpr std::string_view defaultsKey = "app.language";
inline constexpr std::array<AppLanguage, 3> allCases{AppLanguage::automatic, AppLanguage::english,
                                                     AppLanguage::spanish};

// The stored choice: absent, "automatic" or any unknown text is automatic.
AppLanguage fromStoredValue(const std::optional<std::string>& stored);

// The language code ("en" or "es") of a choice, given the desktop's preferred languages in order.
std::string resolved(AppLanguage language, const std::vector<std::string>& desktopLanguages);

// The desktop's preferred languages: LANGUAGE (a colon list), else the locale of messages
// (LC_ALL, LC_MESSAGES, LANG), without encoding or modifier; the C and POSIX locales name none.
std::vector<std::string> desktopLanguages();

// The languages this process was started with (for example by "--whats-new-html --lang es"); empty
// when none. Applying the stored choice writes the code in effect here.
std::vector<std::string> argumentLanguages();
void setArgumentLanguages(std::vector<std::string> languages);

// Applies the stored choice to this process's texts and returns the code in effect. When the
// process already has argument languages, their first entry wins and nothing changes.
std::string apply(const DefaultsStore& store);

// Forgets the process's languages and the desktop snapshot taken by apply() (tests).
void forgetProcessLanguages();

}  // namespace AppLanguages

}  // namespace corvane
