/*
 * Real git repositories, and small shell scripts posing as git, are run through the runner to
 * check what it reports and how it starts and stops a process. The fixture's helpers build the
 * repositories by calling git directly, so the expected state does not depend on the runner under
 * test. The repository tests compare status, top folder and operation in progress with what those
 * commands must have left behind. The script tests pin the arguments, environment, output rules
 * and time limits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "Foundation/ChildProcess.hpp"
#include "Git/GitRunner.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Real repositories made by git under a temporary home, so no personal git config leaks in.
class GitRunnerTest : public test::IsolatedTest {
protected:
    // Commits need an identity, and the expected statuses need the first branch to be called main,
    // whatever the machine's git defaults to.
    void SetUp() override {
        home.setEnv("GIT_CONFIG_NOSYSTEM", "1");
        test::writeFile(home.root() / ".gitconfig",
                        "[user]\n\tname = T\n\temail = t@example.invalid\n[init]\n\tdefaultBranch = main\n");
    }

    // After the insert, arguments[1] is the git subcommand, which names the failing step. Pass
    // false for mustSucceed where git is meant to stop on a conflict, since it then exits with a
    // non-zero status. A run without a result gives an empty string.
    std::string git(const fs::path& folder, std::vector<std::string> arguments, bool mustSucceed = true) {
        arguments.insert(arguments.begin(), "git");
        auto result = process::run(arguments, 20s, folder);
        if (mustSucceed) {
            EXPECT_TRUE(result && result->exitStatus == 0) << arguments[1];
        }
        return result ? result->output : std::string();
    }

    // Leaves a clean tree on main with one commit. Its a.txt has a single line, so two branches
    // that each change it are bound to conflict.
    fs::path repository(const std::string& name) {
        auto path = home.root() / name;
        fs::create_directories(path);
        git(path, {"init", "-q"});
        test::writeFile(path / "a.txt", "one\n");
        git(path, {"add", "a.txt"});
        git(path, {"commit", "-qm", "first"});
        return path;
    }

    // The text must differ from what is committed, because git commit fails when there is nothing
    // to commit.
    void commitFile(const fs::path& repo, const std::string& file, const std::string& text) {
        test::writeFile(repo / file, text);
        git(repo, {"add", file});
        git(repo, {"commit", "-qm", "edit " + file});
    }
};

TEST_F(GitRunnerTest, StatusOfRealRepositories) {
    // One ahead of its upstream.
    auto origin = repository("origin");
    // Cloning makes origin/main the upstream, so the one commit made afterwards gives ahead 1 and
    // behind 0.
    auto ahead = home.root() / "ahead";
    git(home.root(), {"clone", "-q", origin.string(), ahead.string()});
    commitFile(ahead, "b.txt", "b\n");

    // A merge stopped on a conflict.
    auto merging = repository("merging");
    git(merging, {"checkout", "-qb", "side"});
    commitFile(merging, "a.txt", "side\n");
    git(merging, {"checkout", "-q", "main"});
    commitFile(merging, "a.txt", "main\n");
    git(merging, {"merge", "-q", "side"}, false);
    // Staged after the merge stopped, so the status counts 2 changed entries, a.txt and c.txt, of
    // which 1 is in conflict. The facts line subtracts: 2 - 1 = 1 changed.
    test::writeFile(merging / "c.txt", "c\n");
    git(merging, {"add", "c.txt"});

    // Only new files, looked at from a subfolder.
    auto fresh = repository("fresh");
    // Git does not report empty folders, so deeper adds nothing to the count of 2 new. It serves
    // as a starting folder two levels below the root.
    fs::create_directories(fresh / "sub" / "deeper");
    test::writeFile(fresh / "sub" / "n1", "x");
    test::writeFile(fresh / "n2", "x");

    struct Case {
        fs::path folder;
        fs::path root;
        GitStatus expected;
        std::string label;
        std::string facts;
    };
    const Case cases[] = {
        {ahead, ahead, GitStatus("main", 1, 0, 0, 0, 0, std::nullopt, true), "main", "clean"},
        {merging, merging, GitStatus("main", 0, 0, 2, 0, 1, GitOperation::merge, false), "merging",
         "1 conflict \u00B7 1 changed"},
        {fresh / "sub" / "deeper", fresh, GitStatus("main", 0, 0, 0, 2, 0, std::nullopt, false), "main", "2 new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        auto root = git::topLevel(c.folder);
        ASSERT_TRUE(root);
        EXPECT_EQ(*root, c.root);
        auto status = git::status(*root);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.expected);
        EXPECT_EQ(status->headLabel(), c.label);
        EXPECT_EQ(status->factsLine(), c.facts);
        // The raw output parses the same way as through the runner.
        auto raw = git(*root, {"status", "--porcelain=v2", "--branch"});
        auto parsed = git_status_parser::parse(raw);
        // The porcelain output does not name an operation in progress, so it has to be filled in
        // from the repository before the two can be equal.
        parsed.operation = git::operation(*root);
        EXPECT_EQ(parsed, *status);
    }

    // Outside a repository, and for a folder that does not exist, the answer is an empty optional
    // and not an exception.
    EXPECT_FALSE(git::topLevel(home.root()));
    EXPECT_FALSE(git::status(home.root()));
    EXPECT_FALSE(git::topLevel(home.root() / "missing"));
}

// Git keeps the state of a cherry-pick in the worktree's own git directory, which a linked
// worktree reaches through a .git file and not a folder. The operation must therefore show in the
// linked tree and not in the main one, although both share one repository.
TEST_F(GitRunnerTest, LinkedWorktreeShowsItsOwnOperation) {
    auto main = repository("main");
    auto tree = home.root() / "tree";
    git(main, {"worktree", "add", "-q", "-b", "feature", tree.string()});
    git(main, {"checkout", "-qb", "pick"});
    commitFile(main, "a.txt", "picked\n");
    auto pick = git(main, {"rev-parse", "HEAD"});
    // Drops the newline that ends the output of rev-parse, which would otherwise become part of
    // the commit name given to cherry-pick.
    pick.pop_back();
    git(main, {"checkout", "-q", "main"});
    // The picked commit turns "one" into "picked", while this branch turned it into "feature", so
    // the cherry-pick stops on a conflict and stays in progress.
    commitFile(tree, "a.txt", "feature\n");
    git(tree, {"cherry-pick", pick}, false);

    ASSERT_TRUE(fs::is_regular_file(tree / ".git"));
    EXPECT_EQ(git::operation(tree), GitOperation::cherryPick);
    EXPECT_EQ(git::operation(main), std::nullopt);
    auto status = git::status(tree);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->headLabel(), "cherry-picking");
    EXPECT_EQ(status->branch, "feature");

    // With no "gitdir:" line there is no directory to search for markers, which counts as no
    // operation.
    test::writeFile(tree / ".git", "nothing useful\n");
    EXPECT_EQ(git::operation(tree), std::nullopt);
}

// The core.fsmonitor setting can name a program that git status runs, so merely looking at a
// repository could start something its config chose. The script leaves a marker file whenever it
// runs.
TEST_F(GitRunnerTest, RepositoryConfigNeverStartsAProgram) {
    auto repo = repository("watched");
    auto marker = home.root() / "marker";
    auto script = home.root() / "monitor.sh";
    test::writeFile(script, "#!/bin/sh\necho ran > '" + marker.string() + "'\nexit 1\n");
    fs::permissions(script, fs::perms::owner_all);
    git(repo, {"config", "core.fsmonitor", script.string()});

    // Plain git does run it: the check below could fail.
    git(repo, {"status", "--porcelain=v2"});
    ASSERT_TRUE(fs::exists(marker));
    // The marker of the plain run has to go, or the last check would find it whatever the runner
    // did.
    fs::remove(marker);

    ASSERT_TRUE(git::status(repo));
    ASSERT_TRUE(git::topLevel(repo));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(GitRunnerTest, ArgumentsAndEnvironment) {
    auto program = home.root() / "fake-git";
    // Prints each argument followed by a bar, then two environment variables and the working
    // folder. The line on stderr must not turn up in the output, which is compared exactly.
    test::writeFile(program,
                    "#!/bin/sh\nprintf '%s|' \"$@\"; printf '%s %s %s' \"$GIT_TERMINAL_PROMPT\" "
                    "\"$GIT_OPTIONAL_LOCKS\" \"$(pwd)\"; echo oops >&2\n");
    fs::permissions(program, fs::perms::owner_all);
    // Set to the opposite of the expected 0, to show that the runner overrides an inherited value.
    home.setEnv("GIT_TERMINAL_PROMPT", "1");
    // If the folder name went through a shell, the semicolon and the substitution in it would take
    // effect and could create x.
    auto folder = home.root() / "a folder; $(touch x)";
    fs::create_directories(folder);
    auto output = git::runProgram(program, {"status", "--porcelain=v2"}, folder);
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, "-c|core.fsmonitor=false|status|--porcelain=v2|0 0 " + folder.string());
    EXPECT_FALSE(fs::exists(folder / "x"));

    // A non-zero exit status discards the output, even though some was printed.
    test::writeFile(program, "#!/bin/sh\necho partial\nexit 3\n");
    EXPECT_FALSE(git::runProgram(program, {}, folder));
    // Blank output and no output are told apart: spaces and a newline trim to an empty string that
    // is present, while a program that prints nothing gives no value.
    test::writeFile(program, "#!/bin/sh\nprintf '  \\n'\n");
    EXPECT_EQ(git::runProgram(program, {}, folder), std::string());
    test::writeFile(program, "#!/bin/sh\n");
    EXPECT_FALSE(git::runProgram(program, {}, folder));
    EXPECT_FALSE(git::runProgram((home.root() / "absent").string(), {}, folder));
}

TEST_F(GitRunnerTest, AHangingRunIsStoppedWithItsGroup) {
    auto program = home.root() / "stuck-git";
    auto pidFile = home.root() / "grandchild";
    // Ignores SIGTERM, and leaves a grandchild holding the output pipe open.
    test::writeFile(program, "#!/bin/sh\ntrap '' TERM\nsleep 30 &\necho $! > '" + pidFile.string() +
                                 "'\necho early\nwhile :; do sleep 1; done\n");
    fs::permissions(program, fs::perms::owner_all);
    auto started = std::chrono::steady_clock::now();
    // The first limit is the time allowed for the run, the second the wait before the kill. Since
    // the script ignores SIGTERM, both must pass: 400 + 300 = 700 ms, checked with 50 ms of slack
    // below.
    auto output = git::runProgram(program, {}, home.root(), git::Limits{400ms, 300ms});
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(output);
    // The run promises to give up after 400 ms and kill the group 300 ms later: not early, and well
    // before the 30 s the grandchild holds the pipe, with room for a busy machine.
    EXPECT_GE(took, 650ms);
    EXPECT_LT(took, 700ms + 10s);
    // The script writes this number early in its run. A first limit too short for it to get that
    // far would make stoi throw on empty text.
    auto grandchild = std::stoi(test::readFile(pidFile));
    // The whole group got SIGKILL: the grandchild is gone (or a zombie of init, briefly).
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // The state letter follows the command name in parentheses, so searching for ") Z"
            // does not mistake a Z in the name for a zombie. Empty text means the process has no
            // entry any more.
            auto state = test::readFile("/proc/" + std::to_string(grandchild) + "/stat");
            return state.empty() || state.find(") Z") != std::string::npos;
        },
        1s));
}

}  // namespace
}  // namespace corvane
