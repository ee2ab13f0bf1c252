#include "Text/Localization.hpp"

#include <libintl.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#ifndef CORVANE_LOCALE_INSTALL_DIR
#define CORVANE_LOCALE_INSTALL_DIR "/usr/local/share/locale"
#endif

namespace corvane::l10n {

namespace {

constexpr const char* kDomain = "corvane";

std::string executableFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    return std::filesystem::path(buffer).parent_path().string();
}

// The catalogue beside the running program (build tree and install prefix alike), else the
// configured install folder.
std::string catalogueFolder() {
    std::vector<std::string> candidates;
    if (const char* overridden = std::getenv("CORVANE_LOCALE_DIR")) candidates.emplace_back(overridden);
    if (auto folder = executableFolder(); !folder.empty()) candidates.push_back(folder + "/../share/locale");
    candidates.emplace_back(CORVANE_LOCALE_INSTALL_DIR);
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate + "/es/LC_MESSAGES/corvane.mo", error)) return candidate;
    }
    return CORVANE_LOCALE_INSTALL_DIR;
}

std::atomic<unsigned long> setUps{0};

}  // namespace

unsigned long generation() { return setUps.load(std::memory_order_acquire); }

void setUp(std::string_view language) {
    const char* applied = std::setlocale(LC_ALL, "");
    if (!applied || std::strcmp(applied, "C") == 0 || std::strcmp(applied, "POSIX") == 0) {
        if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C");
    }
    // Numbers in files and logs must not follow the person's locale.
    std::setlocale(LC_NUMERIC, "C");
    if (!language.empty()) ::setenv("LANGUAGE", std::string(language).c_str(), 1);
    ::bindtextdomain(kDomain, catalogueFolder().c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    // Calling textdomain() again also makes gettext forget the translations it looked up before.
    ::textdomain(kDomain);
    setUps.fetch_add(1, std::memory_order_acq_rel);
}

std::string tr(std::string_view english) {
    std::string key(english);
    if (key.empty()) return key;
    return ::dgettext(kDomain, key.c_str());
}

std::string trIn(std::string_view context, std::string_view english) {
    if (english.empty()) return std::string(english);
    // gettext keeps a text with a context under "context EOT text"; an untranslated one comes back
    // as that key, and the English text stands for it.
    std::string key = std::string(context) + '\004' + std::string(english);
    const char* found = ::dgettext(kDomain, key.c_str());
    if (found == key) return std::string(english);
    return found;
}

std::string format(std::string_view pattern, const std::vector<Arg>& args) {
    std::string out;
    size_t nextArg = 0;
    auto append = [&](size_t index) {
        if (index >= args.size()) return;
        if (const auto* s = std::get_if<std::string>(&args[index]))
            out += *s;
        else
            out += std::to_string(std::get<long long>(args[index]));
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out.push_back(pattern[i]);
            continue;
        }
        auto rest = pattern.substr(i + 1);
        if (rest.starts_with("%")) {
            out.push_back('%');
            i += 1;
            continue;
        }
        // Positional form: %N$@ or %N$lld.
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits > 0 && digits < rest.size() && rest[digits] == '$') {
            size_t index = std::stoul(std::string(rest.substr(0, digits))) - 1;
            auto conversion = rest.substr(digits + 1);
            if (conversion.starts_with("@")) {
                append(index);
                i += digits + 2;
                continue;
            }
            if (conversion.starts_with("lld")) {
                append(index);
                i += digits + 4;
                continue;
            }
        }
        if (rest.starts_with("@")) {
            append(nextArg++);
            i += 1;
            continue;
        }
        if (rest.starts_with("lld")) {
            append(nextArg++);
            i += 3;
            continue;
        }
        if (rest.starts_with("d")) {
            append(nextArg++);
            i += 1;
            continue;
        }
        out.push_back('%');
    }
    return out;
}

std::string tr(std::string_view english, const std::vector<Arg>& args) { return format(tr(english), args); }

std::string trPlural(std::string_view singular, std::string_view plural, long long count,
                     const std::vector<Arg>& args) {
    const std::string one(singular);
    const std::string other(plural);
    // gettext counts in unsigned long; a negative count is no count of one, so it takes the
    // "other" form as it would in English.
    const unsigned long n = count < 0 ? static_cast<unsigned long>(-1) : static_cast<unsigned long>(count);
    return format(::dngettext(kDomain, one.c_str(), other.c_str(), n), args);
}

std::string trPlural(std::string_view singular, std::string_view plural, long long count) {
    return trPlural(singular, plural, count, {count});
}

std::string currentLanguage() {
    // The catalogue's own header names its language; an untranslated key tells us nothing.
    const char* header = ::dgettext(kDomain, "");
    if (header && std::strstr(header, "Language: es")) return "es";
    return "en";
}

}  // namespace corvane::l10n
