#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// Where a rule edit goes: a project's own policy file, or the person's file ("everywhere").
struct PolicyScope {
    struct Project {
        std::string root;  // absolute and standardized
        bool operator==(const Project&) const = default;
    };
    struct Everywhere {
        bool operator==(const Everywhere&) const = default;
    };

    std::variant<Project, Everywhere> value;

    static PolicyScope project(std::string root) { return PolicyScope{Project{std::move(root)}}; }
    static PolicyScope everywhere() { return PolicyScope{Everywhere{}}; }

    // The project's root, nullopt for everywhere.
    std::optional<std::string> projectRoot() const;
    // The root's last component for a project; "Everywhere" in the current language.
    std::string label() const;

    // The scope of a folder: the path with white space and line breaks removed at both ends must
    // begin with "/" and name an existing folder; it is standardized ("." dropped, ".." resolved);
    // the folder that holds the person's policy file gives none.
    static std::optional<PolicyScope> project(std::string_view path, const std::filesystem::path& globalFile);

    // The project scopes to offer, without repeats: the selected scope's root, the remembered
    // root, then the session roots, each kept only when project() accepts it.
    static std::vector<PolicyScope> candidates(const PolicyScope& selected,
                                               const std::optional<std::string>& remembered,
                                               const std::vector<std::string>& sessions,
                                               const std::filesystem::path& globalFile);

    bool operator==(const PolicyScope&) const = default;
};

// How a rule list of the settings shows.
enum class RulesListState { missing, unreadable, empty, listing };

// unreadable when the file failed to parse; else, when it exists, empty or listing; else missing.
RulesListState rulesListStateOf(bool exists, bool parseFailed, bool isEmpty);

}  // namespace corvane

template <>
struct std::hash<corvane::PolicyScope> {
    size_t operator()(const corvane::PolicyScope& scope) const noexcept;
};
