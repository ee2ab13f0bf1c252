#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// An operation that git has left half done in a working tree.
enum class GitOperation { rebase, merge, cherryPick, revert };

namespace git_operation {
// "rebasing", "merging", "cherry-picking", "reverting".
std::string label(GitOperation operation);
// The names whose presence in a git directory shows an operation in progress, in lookup order.
const std::vector<std::string>& markers();
// The operation told by the marker names found; rebase wins over merge over cherry-pick over revert.
std::optional<GitOperation> inProgress(const std::set<std::string>& markers);
}  // namespace git_operation

// The state of one working tree as git's machine-readable status reports it.
struct GitStatus {
    // One short fact about the changes, each shown only when its count is above 0.
    struct Fact {
        struct Conflicts {
            long long count = 0;
            bool operator==(const Conflicts&) const = default;
        };
        struct Changed {
            long long count = 0;
            bool operator==(const Changed&) const = default;
        };
        struct New {
            long long count = 0;
            bool operator==(const New&) const = default;
        };
        std::variant<Conflicts, Changed, New> value;
        bool operator==(const Fact&) const = default;

        static Fact conflicts(long long n) { return Fact{Conflicts{n}}; }
        static Fact changed(long long n) { return Fact{Changed{n}}; }
        static Fact isNew(long long n) { return Fact{New{n}}; }
        // "1 conflict", "3 changed", "4 new".
        std::string text() const;
    };

    std::optional<std::string> branch;  // none for a detached head
    long long ahead = 0;
    long long behind = 0;
    long long changed = 0;  // tracked entries with changes, conflicted ones included
    long long untracked = 0;
    long long conflicted = 0;  // never more than `changed`
    std::optional<GitOperation> operation;
    bool hasUpstream = false;

    GitStatus() = default;
    // Keeps `conflicted` within `changed`.
    GitStatus(std::optional<std::string> branch, long long ahead, long long behind, long long changed,
              long long untracked, long long conflicted, std::optional<GitOperation> operation, bool hasUpstream);
    bool operator==(const GitStatus&) const = default;

    bool isClean() const { return changed == 0 && untracked == 0; }
    bool isDetached() const { return !branch.has_value(); }
    std::vector<Fact> facts() const;
    // "clean", or the facts joined with " · ".
    std::string factsLine() const;
    // The operation in progress, else the branch, else "No branch".
    std::string headLabel() const;
};

namespace git_status_parser {
// Reads `git status --porcelain=v2 --branch` output. Never fails: unknown lines are skipped.
GitStatus parse(std::string_view output);
}  // namespace git_status_parser

namespace git_directory {
// The git directory that a `.git` file names ("gitdir: <path>", relative paths against `root`),
// or none when its first line names none.
std::optional<std::filesystem::path> target(std::string_view dotGitFile, const std::filesystem::path& root);
}  // namespace git_directory

}  // namespace corvane
