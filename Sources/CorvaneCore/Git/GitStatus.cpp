/*
 * Holds the rules for reading and wording a working tree's state, without running git or touching
 * the disk. The parser counts lines of status output into a GitStatus, whose methods turn the
 * counts into short localized facts and a head label. Separate helpers choose an operation from
 * marker names and resolve the text of a `.git` file. GitRunner supplies the output, marker names
 * and file text, and fills in the operation that the parser leaves empty.
 */
#include "Git/GitStatus.hpp"

#include <algorithm>
#include <charconv>

#include "Text/Localization.hpp"

namespace corvane {

namespace git_operation {

std::string label(GitOperation operation) {
    switch (operation) {
        case GitOperation::rebase:
            return l10n::tr("rebasing");
        case GitOperation::merge:
            return l10n::tr("merging");
        case GitOperation::cherryPick:
            return l10n::tr("cherry-picking");
        case GitOperation::revert:
            return l10n::tr("reverting");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new operation lacks a case.
    return {};
}

const std::vector<std::string>& markers() {
    // Built once and returned by reference. inProgress() tests the same spellings, so a name added
    // here has no effect until it is handled there too.
    static const std::vector<std::string> names{"rebase-merge", "rebase-apply", "MERGE_HEAD", "CHERRY_PICK_HEAD",
                                                "REVERT_HEAD"};
    return names;
}

std::optional<GitOperation> inProgress(const std::set<std::string>& markers) {
    // Several markers can be present at once: a rebase stopped at a commit may also leave
    // CHERRY_PICK_HEAD, and {"rebase-merge", "CHERRY_PICK_HEAD"} must read as a rebase.
    if (markers.contains("rebase-merge") || markers.contains("rebase-apply")) return GitOperation::rebase;
    if (markers.contains("MERGE_HEAD")) return GitOperation::merge;
    if (markers.contains("CHERRY_PICK_HEAD")) return GitOperation::cherryPick;
    if (markers.contains("REVERT_HEAD")) return GitOperation::revert;
    return std::nullopt;
}

}  // namespace git_operation

// In the initializers the names in parentheses are the parameters, not the fields, so the cap on
// `conflicted` does not depend on the order of the fields. For example, changed 2 with conflicted
// 5 stores 2.
GitStatus::GitStatus(std::optional<std::string> branch, long long ahead, long long behind, long long changed,
                     long long untracked, long long conflicted, std::optional<GitOperation> operation, bool hasUpstream)
    : branch(std::move(branch)),
      ahead(ahead),
      behind(behind),
      changed(changed),
      untracked(untracked),
      conflicted(std::min(conflicted, changed)),
      operation(operation),
      hasUpstream(hasUpstream) {}

std::string GitStatus::Fact::text() const {
    struct Visitor {
        std::string operator()(const Conflicts& c) const {
            return l10n::trPlural("1 conflict", "%lld conflicts", c.count);
        }
        std::string operator()(const Changed& c) const { return l10n::tr("%lld changed", {c.count}); }
        std::string operator()(const New& c) const { return l10n::tr("%lld new", {c.count}); }
    };
    return std::visit(Visitor{}, value);
}

// Conflicted entries are taken out of the changed count so that none is told twice: changed 5,
// conflicted 2 and untracked 1 give 2 conflicts, 3 changed, 1 new.
std::vector<GitStatus::Fact> GitStatus::facts() const {
    std::vector<Fact> result;
    if (conflicted > 0) result.push_back(Fact::conflicts(conflicted));
    if (changed - conflicted > 0) result.push_back(Fact::changed(changed - conflicted));
    if (untracked > 0) result.push_back(Fact::isNew(untracked));
    return result;
}

std::string GitStatus::factsLine() const {
    // The clean test need not look at `conflicted`, which the constructor keeps within `changed`.
    if (isClean()) return l10n::tr("clean");
    std::string line;
    for (const auto& fact : facts()) {
        if (!line.empty()) line += " \u00B7 ";
        line += fact.text();
    }
    return line;
}

std::string GitStatus::headLabel() const {
    // The operation comes first because a rebase normally detaches the head, which would otherwise
    // show as "No branch".
    if (operation) return git_operation::label(*operation);
    if (branch) return *branch;
    return l10n::tr("No branch");
}

namespace git_status_parser {

namespace {

// The whole piece must be a number that fits: "12" gives 12, while "", "12x" and an overflowing
// value give 0.
long long countOf(std::string_view digits) {
    long long value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
    return value;
}

}  // namespace

GitStatus parse(std::string_view output) {
    std::optional<std::string> branch;
    long long ahead = 0, behind = 0, changed = 0, untracked = 0, unmerged = 0;
    bool upstream = false;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        // For a last line without a newline this lands past the end and stops the loop.
        start = end + 1;
        if (line.empty()) continue;
        if (line.starts_with("# branch.head ")) {
            auto rest = line.substr(14);
            // Git writes this word in place of a branch name when the head is detached.
            if (rest == "(detached)")
                branch.reset();
            else
                branch = std::string(rest);
        } else if (line.starts_with("# branch.upstream ")) {
            // Kept apart from the counts, because git leaves out the branch.ab line when the
            // upstream is set but its commit is not present.
            upstream = true;
        } else if (line.starts_with("# branch.ab ")) {
            // The rest looks like "+2 -1", giving ahead 2 and behind 1. The sign tells which count
            // a piece sets, so the order of the pieces does not matter.
            auto rest = line.substr(12);
            size_t at = 0;
            while (at < rest.size()) {
                size_t stop = rest.find(' ', at);
                if (stop == std::string_view::npos) stop = rest.size();
                auto piece = rest.substr(at, stop - at);
                at = stop + 1;
                if (piece.empty()) continue;
                if (piece[0] == '+') ahead = countOf(piece.substr(1));
                if (piece[0] == '-') behind = countOf(piece.substr(1));
            }
        } else if (line.starts_with("1 ") || line.starts_with("2 ") || line.starts_with("u ")) {
            ++changed;
            if (line[0] == 'u') ++unmerged;
        } else if (line.starts_with("? ")) {
            ++untracked;
        }
    }
    return GitStatus(branch, ahead, behind, changed, untracked, unmerged, std::nullopt, upstream);
}

}  // namespace git_status_parser

namespace git_directory {

namespace {

// The first non-empty line, cut at any of the newline characters a text may use.
std::string_view firstLine(std::string_view text) {
    static constexpr std::string_view breaks[] = {"\r\n", "\n",       "\r",           "\v",
                                                  "\f",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    size_t start = 0;
    while (start < text.size()) {
        // Finds the nearest break of any kind from `start`. When two begin at the same place the
        // longer wins, so "\r\n" is passed over as one break and not as "\r" followed by an empty
        // line.
        size_t cut = text.size();
        size_t width = 0;
        for (auto b : breaks) {
            size_t at = text.find(b, start);
            if (at < cut || (at == cut && b.size() > width && at != std::string_view::npos)) {
                cut = at;
                width = b.size();
            }
        }
        // A cut at `start` means an empty line, which is skipped. Text without a break leaves the
        // cut at its end, so the whole rest is returned.
        if (cut > start) return text.substr(start, cut - start);
        start = cut + width;
    }
    return {};
}

}  // namespace

// With root /a/b, "gitdir: ../.git/worktrees/b" gives /a/.git/worktrees/b. The result is worked
// out from the text alone and need not exist.
std::optional<std::filesystem::path> target(std::string_view dotGitFile, const std::filesystem::path& root) {
    auto line = firstLine(dotGitFile);
    if (!line.starts_with("gitdir:")) return std::nullopt;
    auto rest = line.substr(7);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
    std::filesystem::path path{std::string(rest)};
    // An absolute path is returned as written, without normalizing.
    if (rest.front() == '/') return path;
    return (root / path).lexically_normal();
}

}  // namespace git_directory

}  // namespace corvane
