/*
 * Tables of text and marker names go through the pure parts of the git status code, with no git
 * process and no files. Porcelain v2 output is parsed into a status, and a status is turned into
 * its head label and its facts line. Marker names are mapped to the operation in progress, and the
 * text of a .git file to the directory it points to. Every row is an input with its full expected
 * result, so a new rule usually means a new row.
 */
#include <gtest/gtest.h>

#include "Git/GitStatus.hpp"

namespace corvane {
namespace {

using Fact = GitStatus::Fact;

TEST(GitStatusParser, Table) {
    struct Case {
        const char* name;
        const char* output;
        // The arguments are, in order: branch, ahead, behind, changed, new, conflicted, operation,
        // and whether there is an upstream.
        GitStatus expected;
    };
    // A "u" line counts as changed and as conflicted, so one "u" and one "1" line give 2 changed
    // and 1 conflicted. Renames, on "2" lines, count as changed too. An unreadable count becomes 0
    // without spoiling its neighbour: "+x -2" gives 0 ahead and 2 behind. Unknown lines are
    // skipped, and counts without an upstream line are kept while the upstream flag stays false.
    const Case cases[] = {
        {"empty output", "", GitStatus(std::nullopt, 0, 0, 0, 0, 0, std::nullopt, false)},
        {"clean tracking branch",
         "# branch.oid abc\n# branch.head main\n# branch.upstream origin/main\n# branch.ab +0 -0\n",
         GitStatus("main", 0, 0, 0, 0, 0, std::nullopt, true)},
        {"ahead and behind", "# branch.head dev\n# branch.upstream o/dev\n# branch.ab +3 -12\n",
         GitStatus("dev", 3, 12, 0, 0, 0, std::nullopt, true)},
        {"unreadable count", "# branch.head dev\n# branch.upstream o/dev\n# branch.ab +x -2\n",
         GitStatus("dev", 0, 2, 0, 0, 0, std::nullopt, true)},
        {"extra spaces between counts", "# branch.ab   +4    -1  \n",
         GitStatus(std::nullopt, 4, 1, 0, 0, 0, std::nullopt, false)},
        {"no upstream", "# branch.head topic\n1 .M N... 100644 100644 100644 a b f\n",
         GitStatus("topic", 0, 0, 1, 0, 0, std::nullopt, false)},
        {"last head line wins", "# branch.head (detached)\n# branch.head main\n",
         GitStatus("main", 0, 0, 0, 0, 0, std::nullopt, false)},
        {"detached", "# branch.head main\n# branch.head (detached)\n",
         GitStatus(std::nullopt, 0, 0, 0, 0, 0, std::nullopt, false)},
        {"rebase conflict", "# branch.head (detached)\nu UU N... 1 1 1 1 a b c f\n1 .M N... 1 1 1 a b g\n",
         GitStatus(std::nullopt, 0, 0, 2, 0, 1, std::nullopt, false)},
        {"changed, renamed, new", "1 .M N... a\n1 M. N... b\n2 R. N... c\n? d\n? e\n? f\n? g\n",
         GitStatus(std::nullopt, 0, 0, 3, 4, 0, std::nullopt, false)},
        {"ignored and unknown lines", "# branch.oid 123\n! build/\nzz what\n\n\n", GitStatus()},
        {"no trailing newline", "? x", GitStatus(std::nullopt, 0, 0, 0, 1, 0, std::nullopt, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(git_status_parser::parse(c.output), c.expected);
    }
}

TEST(GitStatus, LabelsAndFacts) {
    struct Case {
        const char* name;
        GitStatus status;
        std::vector<Fact> facts;
        std::string factsLine;
        std::string headLabel;
    };
    // The changed fact leaves out conflicts, which the changed count includes: 5 changed with 2
    // conflicted reads "2 conflicts" and "3 changed", and 3 with 3 shows no changed fact. Facts of
    // zero are dropped, and with none left the line is "clean", even when ahead or behind. The
    // head label takes the operation first, then the branch, then "No branch".
    const Case cases[] = {
        {"empty", GitStatus(), {}, "clean", "No branch"},
        {"clean but ahead", GitStatus("main", 2, 1, 0, 0, 0, std::nullopt, true), {}, "clean", "main"},
        {"rebase with a conflict",
         GitStatus(std::nullopt, 0, 0, 2, 0, 1, GitOperation::rebase, false),
         {Fact::conflicts(1), Fact::changed(1)},
         "1 conflict \u00B7 1 changed",
         "rebasing"},
        {"operation wins over branch",
         GitStatus("main", 0, 0, 0, 0, 0, GitOperation::cherryPick, false),
         {},
         "clean",
         "cherry-picking"},
        {"all three",
         GitStatus("x", 0, 0, 5, 4, 2, GitOperation::merge, false),
         {Fact::conflicts(2), Fact::changed(3), Fact::isNew(4)},
         "2 conflicts \u00B7 3 changed \u00B7 4 new",
         "merging"},
        {"only new",
         GitStatus("x", 0, 0, 0, 4, 0, GitOperation::revert, false),
         {Fact::isNew(4)},
         "4 new",
         "reverting"},
        {"only conflicts",
         GitStatus("x", 0, 0, 3, 0, 3, std::nullopt, false),
         {Fact::conflicts(3)},
         "3 conflicts",
         "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.facts(), c.facts);
        EXPECT_EQ(c.status.factsLine(), c.factsLine);
        EXPECT_EQ(c.status.headLabel(), c.headLabel);
    }
    // Conflicts are capped at the changed count, 5 down to 1 here, so that changed minus
    // conflicted cannot fall below zero.
    EXPECT_EQ(GitStatus("b", 0, 0, 1, 0, 5, std::nullopt, false).conflicted, 1);
    // Detached means that there is no branch name; the counts and the upstream play no part.
    EXPECT_TRUE(GitStatus().isDetached());
    EXPECT_FALSE(GitStatus("b", 9, 9, 0, 0, 0, std::nullopt, true).isDetached());
}

TEST(GitOperation, MarkersAndPrecedence) {
    struct Case {
        std::set<std::string> markers;
        std::optional<GitOperation> expected;
    };
    // When several markers are present, rebase wins over merge, merge over cherry-pick and
    // cherry-pick over revert. ORIG_HEAD does not count, since git leaves it behind after an
    // operation has ended.
    const Case cases[] = {
        {{"MERGE_HEAD", "rebase-apply"}, GitOperation::rebase},
        {{"rebase-merge"}, GitOperation::rebase},
        {{"MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD"}, GitOperation::merge},
        {{"CHERRY_PICK_HEAD", "REVERT_HEAD"}, GitOperation::cherryPick},
        {{"REVERT_HEAD", "ORIG_HEAD"}, GitOperation::revert},
        {{"ORIG_HEAD"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(git_operation::inProgress(c.markers), c.expected);
    // Comparing vectors pins the order as well as the names, and it is the same order as the
    // precedence above.
    EXPECT_EQ(git_operation::markers(), (std::vector<std::string>{"rebase-merge", "rebase-apply", "MERGE_HEAD",
                                                                  "CHERRY_PICK_HEAD", "REVERT_HEAD"}));
}

TEST(GitDirectory, DotGitFileTable) {
    struct Case {
        const char* name;
        std::string text;
        const char* root;
        std::optional<std::filesystem::path> expected;
    };
    // Only the first line that is not empty counts, and it must start with "gitdir:". A relative
    // target is joined to the root and its dot segments are resolved: "../.git/modules/lib" under
    // /work/app/lib gives /work/app/.git/modules/lib. The tests create none of these folders, so
    // the result has to come from the text alone.
    const Case cases[] = {
        {"absolute", "gitdir: /work/main/.git/worktrees/feature\n", "/work/feature",
         "/work/main/.git/worktrees/feature"},
        {"relative", "gitdir: ../.git/modules/lib\n", "/work/app/lib", "/work/app/.git/modules/lib"},
        {"tabs and spaces trimmed, no newline", "gitdir:\t /abs/dir \t", "/r", "/abs/dir"},
        {"carriage return ending", "gitdir: sub/x\r\nother\r\n", "/r", "/r/sub/x"},
        {"leading empty lines dropped", "\n\r\ngitdir: /abs\n", "/r", "/abs"},
        {"only spaces", "gitdir:    \n", "/r", std::nullopt},
        {"prefix on a later line only", "something\ngitdir: /abs\n", "/r", std::nullopt},
        {"line separator ends the first line", "x\u2028gitdir: /abs", "/r", std::nullopt},
        {"empty file", "", "/r", std::nullopt},
        {"dot segments resolved", "gitdir: ./a/../b", "/r/s", "/r/s/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(git_directory::target(c.text, c.root), c.expected);
    }
}

}  // namespace
}  // namespace corvane
