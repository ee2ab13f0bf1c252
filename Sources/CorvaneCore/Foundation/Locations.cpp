#include "Foundation/Locations.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace corvane::locations {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::filesystem::path home() {
    if (auto value = environment("HOME"); value && !value->empty()) return *value;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::string shownFolder(std::string text, const std::filesystem::path& folder, std::string_view shownAs) {
    std::string name = folder.string();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // The root is the start of every path: writing it as something else would say nothing.
    if (name.size() <= 1) return text;
    for (size_t at = text.find(name); at != std::string::npos;) {
        const size_t end = at + name.size();
        // What follows a whole name: its own "/", or the sentence going on after it.
        if (end < text.size() && std::string_view("/ :;,)\"'").find(text[end]) == std::string_view::npos) {
            at = text.find(name, at + 1);
            continue;
        }
        text.replace(at, name.size(), shownAs);
        at = text.find(name, at + shownAs.size());
    }
    return text;
}

std::string homeAsTilde(std::string text) { return shownFolder(std::move(text), home(), "~"); }

namespace {
// The XDG rules: a relative value is ignored.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
    if (auto value = environment(variable); value && !value->empty() && (*value)[0] == '/') return *value;
    return home() / fallbackBelowHome;
}
}  // namespace

std::filesystem::path applicationSupportBase() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path applicationSupport() { return applicationSupportBase() / "Corvane"; }

std::filesystem::path stateFolder() {
    if (auto value = environment("CORVANE_STATE_HOME")) return std::filesystem::path(*value);
    return applicationSupport();
}

std::filesystem::path configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config") / "Corvane"; }

std::filesystem::path cacheFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache") / "Corvane"; }

std::optional<std::filesystem::path> policyHomeOverride() {
    if (auto value = environment("CORVANE_POLICY_HOME")) return std::filesystem::path(*value);
    return std::nullopt;
}

std::filesystem::path workspace() {
    // An empty value counts as unset, as for the workspace layout, so the quick prompt's workspace
    // and the Meetings folder always agree.
    if (auto value = environment("CORVANE_WORKSPACE"); value && !value->empty()) return std::filesystem::path(*value);
    return home() / "Corvane";
}

}  // namespace corvane::locations
