/*
 * Turns folder paths into policy scopes and gathers the distinct ones to offer. A candidate path
 * is trimmed, checked on disk, standardized and compared with the folder of the person's file
 * before it becomes a scope. Because roots are standardized first, plain string equality is enough
 * to spot repeats.
 */
#include "Policy/PolicyScope.hpp"

#include "Foundation/Hashing.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// "." components dropped, ".." resolved, no trailing "/" (except for the root itself).
std::string standardized(const std::filesystem::path& path) {
    // Works on the text alone and follows no links: "/a/./b/../c/" becomes "/a/c/", and the loop
    // below takes off the last slash.
    std::string result = path.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace

std::optional<std::string> PolicyScope::projectRoot() const {
    if (const auto* p = std::get_if<Project>(&value)) return p->root;
    return std::nullopt;
}

std::string PolicyScope::label() const {
    if (const auto* p = std::get_if<Project>(&value)) {
        std::filesystem::path root(p->root);
        std::string name = root.filename().string();
        // The root folder "/" has no last component, so its path is shown instead.
        return name.empty() ? p->root : name;
    }
    return l10n::tr("Everywhere");
}

std::optional<PolicyScope> PolicyScope::project(std::string_view path, const std::filesystem::path& globalFile) {
    const std::string trimmed = text::trimmed(path);
    if (trimmed.empty() || trimmed.front() != '/') return std::nullopt;
    // With an error code, a folder that can't be examined gives no scope instead of an exception.
    std::error_code error;
    if (!std::filesystem::is_directory(trimmed, error)) return std::nullopt;
    std::string root = standardized(trimmed);
    if (root == standardized(globalFile.parent_path())) return std::nullopt;
    return PolicyScope::project(std::move(root));
}

// Order decides which entry stays: if the selected root and a session both name "/a/b", the scope
// keeps its first place.
std::vector<PolicyScope> PolicyScope::candidates(const PolicyScope& selected,
                                                 const std::optional<std::string>& remembered,
                                                 const std::vector<std::string>& sessions,
                                                 const std::filesystem::path& globalFile) {
    std::vector<std::string> paths;
    if (auto root = selected.projectRoot()) paths.push_back(*root);
    if (remembered) paths.push_back(*remembered);
    paths.insert(paths.end(), sessions.begin(), sessions.end());
    std::vector<PolicyScope> scopes;
    for (const auto& path : paths) {
        auto scope = project(path, globalFile);
        if (!scope) continue;
        bool seen = false;
        for (const auto& existing : scopes) seen = seen || existing == *scope;
        if (!seen) scopes.push_back(std::move(*scope));
    }
    return scopes;
}

RulesListState rulesListStateOf(bool exists, bool parseFailed, bool isEmpty) {
    // Tested first, so a file that failed to parse never shows as empty or missing.
    if (parseFailed) return RulesListState::unreadable;
    if (exists) return isEmpty ? RulesListState::empty : RulesListState::listing;
    return RulesListState::missing;
}

}  // namespace corvane

size_t std::hash<corvane::PolicyScope>::operator()(const corvane::PolicyScope& scope) const noexcept {
    // Everywhere hashes as nullopt, and projects by the root that equality compares.
    return corvane::detail::hashAll(scope.projectRoot());
}
