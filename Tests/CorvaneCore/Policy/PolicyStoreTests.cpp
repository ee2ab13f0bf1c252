/*
 * Exercises PolicyStore on real files below a test's own home folder: loading and merging the
 * person's and a project's policy.yaml, adding and removing rules as edits of the text, writing
 * the starter files, and noticing changes made from outside. The fixture hands out a new store on
 * each call to store(), so a test that writes with one and loads with the next checks what reached
 * the disk. The tests of caching and watching instead keep one store and change the files between
 * its loads. They read through loadShared, the load a decision uses, or through load, and
 * fileChecks tells them how often the store looked at files. rewriteInPlace and replaceByRename
 * imitate the two usual ways of saving. PolicyScope and rulesListStateOf are checked on the side.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/AtomicFile.hpp"
#include "Policy/PolicyScope.hpp"
#include "Policy/PolicyStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::modeOf;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// All paths are built on home.root(), which the base class provides. store() returns a new object
// each time, so a test about remembered state must hold one store in a variable of its own.
class PolicyStoreTest : public test::IsolatedTest {
protected:
    fs::path root() const { return home.root(); }
    fs::path globalFile() const { return root() / ".corvane/policy.yaml"; }
    PolicyStore store() const { return PolicyStore(globalFile()); }
    // Makes the folder but no .corvane inside it, so a project starts without a policy file.
    std::string makeProject(const std::string& name) const {
        fs::create_directories(root() / name);
        return (root() / name).string();
    }
};

TEST_F(PolicyStoreTest, DefaultGlobalFileFollowsThePolicyHomeVariable) {
    EXPECT_EQ(PolicyStore::defaultGlobalFilePath(), root() / ".corvane" / "policy.yaml");
    // The variable names the folder that directly holds policy.yaml; no .corvane is put in
    // between.
    home.setEnv("CORVANE_POLICY_HOME", "/tmp/p");
    EXPECT_EQ(PolicyStore::defaultGlobalFilePath(), fs::path("/tmp/p/policy.yaml"));
    home.setEnv("CORVANE_POLICY_HOME", "");
    EXPECT_EQ(PolicyStore::defaultGlobalFilePath(), fs::path("policy.yaml"));
    // This only joins path parts, so the project folder need not exist.
    EXPECT_EQ(PolicyStore::projectFilePath("/a/b"), fs::path("/a/b/.corvane/policy.yaml"));
}

TEST_F(PolicyStoreTest, StarterTextsAreExact) {
    // The exact count of line breaks catches a line that is added to or lost from the template,
    // including lines that the searches below don't look for.
    EXPECT_EQ(std::count(PolicyStore::globalTemplate.begin(), PolicyStore::globalTemplate.end(), '\n'), 30);
    EXPECT_EQ(PolicyStore::globalTemplate.back(), '\n');
    // The files name the program the person runs.
    EXPECT_TRUE(PolicyStore::globalTemplate.starts_with("# Corvane policy\n#\n")) << PolicyStore::globalTemplate;
    EXPECT_NE(
        PolicyStore::globalTemplate.find(
            "#   risk floor   \xE2\x86\x92 always asks, even if allowed (rm -rf, sudo, force push, \xE2\x80\xA6)\n"),
        std::string::npos);
    EXPECT_NE(PolicyStore::globalTemplate.find("  # Hard bans \xE2\x80\x94 uncomment or add your own.\n"),
              std::string::npos);
    // The text ends with an open “allow:”, so the first allow rule added to a project lands on the
    // last line of the file.
    EXPECT_EQ(PolicyStore::projectTemplate,
              "# Corvane project policy \xE2\x80\x94 merged over ~/.corvane/policy.yaml.\n"
              "# Project deny rules always beat global allow rules.\n"
              "version: 1\n"
              "\n"
              "allow:\n");
}

TEST_F(PolicyStoreTest, LoadsMissingFilesAsTheEmptyPolicy) {
    // nullopt means no project, so just the person's file is looked for. A missing file is no
    // problem, and loading does not create it.
    auto result = store().load(std::nullopt);
    EXPECT_EQ(result.policy, Policy{});
    EXPECT_TRUE(result.problems.empty());
    EXPECT_FALSE(fs::exists(globalFile()));
}

TEST_F(PolicyStoreTest, LoadingTheHomeFolderAsProjectReadsThePersonsFileOnce) {
    writeFile(globalFile(), "allow:\n  - Read\n");
    // For this root the project's file path is the person's file itself. Merged over itself it
    // would list Read twice, hence the expected size of 1.
    auto result = store().load(root().string());
    EXPECT_EQ(result.policy.allow.size(), 1u);
    auto plain = store().load(std::nullopt);
    EXPECT_EQ(plain.policy, result.policy);
}

TEST_F(PolicyStoreTest, AFaultyProjectFileIsOneProblemAndThePersonsRulesStillApply) {
    writeFile(globalFile(), "ask_timeout: 0\nallow:\n  - Read\n");
    const auto project = makeProject("app");
    writeFile(PolicyStore::projectFilePath(project), "allow:\n\t- Grep\n");
    auto result = store().load(project);
    ASSERT_EQ(result.problems.size(), 1u);
    // A problem is the path of the file, a comma with a space, and then the parser's sentence.
    const std::string prefix = PolicyStore::projectFilePath(project).string() + ", line";
    EXPECT_EQ(result.problems[0].substr(0, prefix.size()), prefix);
    EXPECT_EQ(result.problems[0], PolicyStore::projectFilePath(project).string() +
                                      ", line 2: tabs aren't allowed here. Indent with spaces instead.");
    ASSERT_EQ(result.policy.allow.size(), 1u);
    EXPECT_EQ(result.policy.allow[0].text, "Read");
    // Zero is a timeout that was set, so it must come through as 0 and not give way to the default
    // of 300.
    EXPECT_EQ(result.policy.askTimeout, 0.0);
}

TEST_F(PolicyStoreTest, CombinesThePersonsAndTheProjectsFiles) {
    writeFile(globalFile(), "ask_timeout: 0\nallow:\n  - Read\ndeny:\n  - Bash(rm *)\n");
    const auto project = makeProject("app");
    writeFile(PolicyStore::projectFilePath(project), "ask_timeout: 60\nallow:\n  - Grep\ndeny:\n  - Write\n");
    auto result = store().load(project);
    EXPECT_TRUE(result.problems.empty());
    // The project's 60 replaces the person's 0, while both lists are joined with the person's
    // rules in front.
    EXPECT_EQ(result.policy.askTimeout, 60.0);
    ASSERT_EQ(result.policy.allow.size(), 2u);
    EXPECT_EQ(result.policy.allow[1].text, "Grep");
    ASSERT_EQ(result.policy.deny.size(), 2u);
    EXPECT_EQ(result.policy.deny[0].text, "Bash(rm *)");

    // loadFile reads a single file without merging, so only the project's own allow rule is there.
    auto own = store().loadFile(PolicyStore::projectFilePath(project));
    EXPECT_EQ(own.policy.allow.size(), 1u);
    EXPECT_EQ(own.policy.askTimeout, 60.0);
}

TEST_F(PolicyStoreTest, UnreadableAndNonUtf8FilesAreProblems) {
    // This can't be read as a file even by root, whom permission bits would not stop.
    fs::create_directories(globalFile());  // a folder where the file should be
    auto result = store().load(std::nullopt);
    ASSERT_EQ(result.problems.size(), 1u);
    // The + 2 takes in the comma and the space after the path; what follows them is left unchecked
    // here.
    EXPECT_EQ(result.problems[0].substr(0, globalFile().string().size() + 2), globalFile().string() + ", ");
    // remove also deletes a folder as long as it is empty, which clears the place for the file
    // below.
    fs::remove(globalFile());
    // The byte 0xFF never occurs in UTF-8. The literal is split after it because “a” and “d” are
    // hex digits and would be read as part of the escape.
    writeFile(globalFile(),
              "allow:\n  - Re\xFF"
              "ad\n");
    result = store().load(std::nullopt);
    ASSERT_EQ(result.problems.size(), 1u);
    // A file that isn't valid UTF-8 gives no rules at all; the bad byte is not replaced or
    // skipped.
    EXPECT_EQ(result.policy, Policy{});
}

TEST_F(PolicyStoreTest, AddingToAMissingFileWritesTheStarterFileFirst) {
    EXPECT_TRUE(store().add("Bash(npm test)", PolicyRuleKind::allow, std::nullopt));
    std::string expected = PolicyStore::globalTemplate;
    // The new rule goes directly below “allow:”, ahead of the rules already there. The 7 is the
    // length of “allow:” with its line break.
    expected.replace(expected.find("allow:\n"), 7, "allow:\n  - Bash(npm test)\n");
    EXPECT_EQ(readFile(globalFile()), expected);
    EXPECT_EQ(modeOf(globalFile().parent_path()), 0700u);
    // The process's default mode for the file itself.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // umask can only be read by setting it, hence the two calls that read it and put it back. With
    // a mask of 022 the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(modeOf(globalFile()), 0666u & ~mask);

    // The two spellings differ in spacing alone and share one canonical text, so the rule counts
    // as present and the file keeps its bytes.
    EXPECT_FALSE(store().add("Bash(npm  test)", PolicyRuleKind::allow, std::nullopt));
    EXPECT_EQ(readFile(globalFile()), expected);
}

TEST_F(PolicyStoreTest, AddedRulesWithCommentMarksKeepTheFileWhole) {
    // Written unquoted, " #" began a comment, the file stopped parsing and its deny rule with it.
    struct Case {
        // A rule with “ #” or “: ” in it is written in single quotes, with each single quote
        // inside doubled: 'a' becomes ''a''. A rule that needs no quotes stays bare.
        const char* rule;
        const char* line;
    } cases[] = {
        {"Bash(ls | wc -l # count)", "  - 'Bash(ls | wc -l # count)'"},
        {"Bash(git commit -m wip #42)", "  - 'Bash(git commit -m wip #42)'"},
        {"Bash(cd src && make test # quick)", "  - 'Bash(cd src && make test # quick)'"},
        {"Bash(echo 'a' # b)", "  - 'Bash(echo ''a'' # b)'"},
        {"Bash(printf a: b)", "  - 'Bash(printf a: b)'"},
        {"Bash(npm test)", "  - Bash(npm test)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The file is reset for each rule, because the checks below count rules and compare the
        // whole text.
        writeFile(globalFile(), "allow:\n  - Read\ndeny:\n  - Bash(rm *)\n");
        ASSERT_TRUE(store().add(c.rule, PolicyRuleKind::allow, std::nullopt));
        const std::string text = readFile(globalFile());
        EXPECT_NE(text.find(std::string("allow:\n") + c.line + "\n"), std::string::npos) << text;
        auto loaded = store().load(std::nullopt);
        EXPECT_TRUE(loaded.problems.empty());
        ASSERT_EQ(loaded.policy.allow.size(), 2u);
        // The new rule is first since it was inserted at the top of its list. That it reads back
        // as its canonical text shows that the quotes added on writing come off again on reading.
        EXPECT_EQ(loaded.policy.allow[0].text, PolicyRule::parsing(c.rule).canonicalText());
        ASSERT_EQ(loaded.policy.deny.size(), 1u);
        // The deny rule stands below the inserted line. If that line stopped the file from
        // parsing, this ban would be lost too, so it is checked for each spelling.
        EXPECT_EQ(loaded.policy.deny[0].text, "Bash(rm *)");
        // Added once: the same rule again is found in the file.
        EXPECT_FALSE(store().add(c.rule, PolicyRuleKind::allow, std::nullopt));
        // remove has to find the rule in its quoted form and then take out that one line, which
        // undoes the add byte for byte.
        EXPECT_TRUE(store().remove(c.rule, PolicyRuleKind::allow, std::nullopt));
        EXPECT_EQ(readFile(globalFile()), "allow:\n  - Read\ndeny:\n  - Bash(rm *)\n");
    }
}

TEST_F(PolicyStoreTest, AnEditThatWouldNotParseIsNotWritten) {
    const std::string broken = "allow:\n\t- Grep\n";
    writeFile(globalFile(), broken);
    EXPECT_THROW(store().add("Read", PolicyRuleKind::deny, std::nullopt), PolicyEditRefused);
    EXPECT_EQ(readFile(globalFile()), broken);
    try {
        store().add("Bash(make)", PolicyRuleKind::allow, std::nullopt);
        FAIL() << "the edit was not refused";
    } catch (const PolicyEditRefused& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Corvane couldn't change the policy file without breaking it, so the file was left unchanged.");
    }
    // A refused edit must leave the person's text as it is, faults included, so that they can
    // still repair it by hand.
    EXPECT_EQ(readFile(globalFile()), broken);
}

TEST_F(PolicyStoreTest, AByteOrderMarkBeforeTheFirstKeyIsSkipped) {
    // These three bytes are the UTF-8 byte order mark. Left in the text they would become part of
    // the first key, and “allow” would not be recognized. The literal is split because “a” is a
    // hex digit.
    writeFile(globalFile(),
              "\xEF\xBB\xBF"
              "allow:\n  - Read\ndeny:\n  - Bash(rm *)\n");
    auto result = store().load(std::nullopt);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.policy.allow.size(), 1u);
    EXPECT_EQ(result.policy.allow[0].text, "Read");
    ASSERT_EQ(result.policy.deny.size(), 1u);
    // A mark anywhere else is text as before and makes the file faulty.
    writeFile(globalFile(),
              "allow:\n  - Read\n\xEF\xBB\xBF"
              "deny:\n  - Bash(rm *)\n");
    EXPECT_EQ(store().load(std::nullopt).problems.size(), 1u);
}

TEST_F(PolicyStoreTest, AddingARuleTheStarterFileHoldsGivesFalse) {
    // The starter file is written before the rule is looked up in it, so false means that no rule
    // was added, not that nothing was written.
    EXPECT_FALSE(store().appendAllowRule("Read", std::nullopt));
    EXPECT_EQ(readFile(globalFile()), PolicyStore::globalTemplate);
}

TEST_F(PolicyStoreTest, AddingAnInvalidRuleLeavesTheStarterFile) {
    // A rule that doesn't parse gives false, whereas a bad project root or a credential throws.
    // The starter file is made here all the same.
    EXPECT_FALSE(store().add("Bash(", PolicyRuleKind::deny, std::nullopt));
    EXPECT_EQ(readFile(globalFile()), PolicyStore::globalTemplate);
}

TEST_F(PolicyStoreTest, AddingToAProjectUsesTheProjectTemplate) {
    const auto project = makeProject("app");
    // The “/./” at the end is resolved away, so the rule lands in the same file as with the plain
    // project path.
    EXPECT_TRUE(store().add("Bash(make)", PolicyRuleKind::allow, project + "/./"));
    EXPECT_EQ(readFile(PolicyStore::projectFilePath(project)),
              "# Corvane project policy \xE2\x80\x94 merged over ~/.corvane/policy.yaml.\n"
              "# Project deny rules always beat global allow rules.\n"
              "version: 1\n"
              "\n"
              "allow:\n"
              "  - Bash(make)\n");
    EXPECT_FALSE(fs::exists(globalFile()));
    // The project template has no “deny:” line, so add has to open that list itself.
    EXPECT_TRUE(store().add("Write", PolicyRuleKind::deny, project));
    EXPECT_NE(readFile(PolicyStore::projectFilePath(project)).find("\ndeny:\n  - Write\n"), std::string::npos);
}

// An always-allow answer for one project must never widen into the person's global file.
TEST_F(PolicyStoreTest, AddingWithAnInvalidProjectRootIsRefusedAndWritesNothing) {
    writeFile(root() / "a-file", "x");
    const std::string invalid[] = {
        "relative/app",
        "",
        "   ",
        (root() / "missing").string(),
        (root() / "a-file").string(),
        // The folder that holds the person's file, and a root whose project file is the person's file.
        (root() / ".corvane").string(),
        root().string(),
    };
    // The folder has to exist, or its case could be refused merely for being missing, and the rule
    // about the folder with the person's file would go untested.
    fs::create_directories(root() / ".corvane");
    for (const auto& projectRoot : invalid) {
        SCOPED_TRACE(projectRoot);
        // nullopt is what selects the person's file. A bad root therefore has to throw: treated as
        // no project, it would turn an answer for one folder into a rule for all of them.
        EXPECT_THROW(store().add("Bash(npm test)", PolicyRuleKind::allow, projectRoot), InvalidProjectRoot);
        EXPECT_FALSE(fs::exists(globalFile()));
        EXPECT_FALSE(fs::exists(root() / "relative"));
        EXPECT_FALSE(fs::exists(root() / ".corvane/.corvane"));
    }
}

// A rule that would keep a credential is refused before any file is made or changed.
TEST_F(PolicyStoreTest, ARuleHoldingACredentialIsRefusedAndWritesNothing) {
    const auto project = makeProject("app");
    // Four shapes of credential: a variable assignment, an authorization header, a user and
    // password inside a URL, and a password option.
    const std::string rules[] = {"Bash(export TOKEN=abc123 && deploy)", "Bash(curl -H 'Authorization: Bearer x' u)",
                                 "Bash(git clone https://me:pw@host/r)", "Bash(deploy --password hunter2)"};
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule);
        // The refusal applies to both kinds and both scopes, so a deny rule can't keep a
        // credential in the file either.
        EXPECT_THROW(store().add(rule, PolicyRuleKind::allow, project), CredentialInRule);
        EXPECT_THROW(store().add(rule, PolicyRuleKind::deny, std::nullopt), CredentialInRule);
        EXPECT_FALSE(fs::exists(PolicyStore::projectFilePath(project)));
        EXPECT_FALSE(fs::exists(globalFile()));
    }
    // The same command without a credential is accepted for the same project, which shows that
    // what was refused above was the credential and not the command or the folder.
    EXPECT_TRUE(store().add("Bash(deploy *)", PolicyRuleKind::allow, project));
}

TEST_F(PolicyStoreTest, RemovingRules) {
    // Unlike add, remove has no reason to create anything: without a file it gives false and
    // leaves the folder unmade as well.
    EXPECT_FALSE(store().remove("Read", PolicyRuleKind::allow, std::nullopt));
    EXPECT_FALSE(fs::exists(globalFile()));
    EXPECT_FALSE(fs::exists(globalFile().parent_path()));

    ASSERT_TRUE(store().writeGlobalTemplateIfMissing());
    // Rules are compared in canonical form, so extra spaces in the request still find “Bash(git
    // diff)”.
    EXPECT_TRUE(store().remove("Bash(git   diff)", PolicyRuleKind::allow, std::nullopt));
    const std::string text = readFile(globalFile());
    EXPECT_EQ(text.find("  - Bash(git diff)\n"), std::string::npos);
    // The comparison covers whole rules, so “Bash(git diff *)” stays although it begins with the
    // same words.
    EXPECT_NE(text.find("  - Bash(git diff *)\n"), std::string::npos);
    EXPECT_FALSE(store().remove("Bash(git diff)", PolicyRuleKind::allow, std::nullopt));
    EXPECT_EQ(readFile(globalFile()), text);
}

TEST_F(PolicyStoreTest, WritesTheStarterFileOnlyOnce) {
    // True says that this call wrote the file, false that there already was one. A project has a
    // file and a template of its own.
    EXPECT_TRUE(store().writeTemplateIfMissing(std::nullopt));
    EXPECT_EQ(readFile(globalFile()), PolicyStore::globalTemplate);
    EXPECT_FALSE(store().writeTemplateIfMissing(std::nullopt));
    const auto project = makeProject("app");
    EXPECT_TRUE(store().writeTemplateIfMissing(project));
    EXPECT_EQ(readFile(PolicyStore::projectFilePath(project)), PolicyStore::projectTemplate);
    EXPECT_FALSE(store().writeTemplateIfMissing(project));
}

TEST_F(PolicyStoreTest, FileSystemErrorsReachTheCaller) {
    // A file where the ".corvane" folder should be: no folder can be made, even by root.
    const auto project = makeProject("blocked");
    writeFile(fs::path(project) / ".corvane", "not a folder");
    // Writing needs the .corvane folder, which can't be made where a file has that name, so
    // writeTemplateIfMissing and add pass the error on. remove finds no policy file below it and
    // gives false.
    EXPECT_THROW(store().writeTemplateIfMissing(project), FileError);
    EXPECT_THROW(store().add("Read", PolicyRuleKind::allow, project), FileError);
    EXPECT_FALSE(store().remove("Read", PolicyRuleKind::allow, project));
    EXPECT_EQ(readFile(fs::path(project) / ".corvane"), "not a folder");
}

TEST_F(PolicyStoreTest, ScopeOfAFolder) {
    const auto app = makeProject("app");
    const auto globalFolder = root() / "policyhome";
    fs::create_directories(globalFolder);
    writeFile(root() / "file.txt", "x");
    // This file is never created; the check at the end works on its path alone.
    const fs::path global = globalFolder / "policy.yaml";

    // With the second argument, project checks and cleans up a folder typed by a person and gives
    // nullopt if it won't do. The form with one argument takes the path as it stands. Here the
    // outer spaces, the line break and the closing slash are removed.
    EXPECT_EQ(PolicyScope::project(" " + app + "/ \n", global), PolicyScope::project(app));
    EXPECT_EQ(PolicyScope::project(app + "/sub/..", global), std::nullopt);  // "sub" does not exist
    fs::create_directories(app + "/sub");
    EXPECT_EQ(PolicyScope::project(app + "/./sub/..", global), PolicyScope::project(app));
    // A relative path would depend on the folder the process happens to run in, so it is no scope.
    EXPECT_EQ(PolicyScope::project("app", global), std::nullopt);
    EXPECT_EQ(PolicyScope::project("", global), std::nullopt);
    EXPECT_EQ(PolicyScope::project((root() / "file.txt").string(), global), std::nullopt);
    EXPECT_EQ(PolicyScope::project((root() / "missing").string(), global), std::nullopt);
    // The folder that holds the person's file can't be a project, and a closing slash does not
    // hide that it is this folder.
    EXPECT_EQ(PolicyScope::project(globalFolder.string() + "/", global), std::nullopt);
}

TEST_F(PolicyStoreTest, ScopeCandidatesAndLabels) {
    const auto a = makeProject("a");
    const auto b = makeProject("b");
    const fs::path global = root() / ".corvane/policy.yaml";
    // Folder a comes in three times, as the current scope, as the folder and in the list, but
    // appears once and ahead of b. “relative” is dropped because it is not an absolute path.
    auto scopes = PolicyScope::candidates(PolicyScope::project(a), a, {b, a, "relative"}, global);
    EXPECT_EQ(scopes, (std::vector<PolicyScope>{PolicyScope::project(a), PolicyScope::project(b)}));
    // The scope for everywhere is not offered as a candidate, so the list is empty here.
    EXPECT_EQ(PolicyScope::candidates(PolicyScope::everywhere(), std::nullopt, {}, global).size(), 0u);

    // The label is the last part of the path, and the folder need not exist for it.
    EXPECT_EQ(PolicyScope::project("/Users/me/code/app").label(), "app");
    EXPECT_EQ(PolicyScope::everywhere().label(), "Everywhere");
    EXPECT_EQ(PolicyScope::everywhere().projectRoot(), std::nullopt);
    EXPECT_EQ(PolicyScope::project("/x").projectRoot(), "/x");
    // Equal hashes would be legal for different values; this check asks for more than std::hash
    // promises.
    EXPECT_NE(std::hash<PolicyScope>{}(PolicyScope::project("/x")),
              std::hash<PolicyScope>{}(PolicyScope::everywhere()));
}

// The flags are tested in a fixed order. The second one gives unreadable whatever the others say;
// otherwise a false first flag means missing, and the third then separates empty from listing.
TEST(RulesListState, Of) {
    EXPECT_EQ(rulesListStateOf(false, true, true), RulesListState::unreadable);
    EXPECT_EQ(rulesListStateOf(true, true, false), RulesListState::unreadable);
    EXPECT_EQ(rulesListStateOf(true, false, true), RulesListState::empty);
    EXPECT_EQ(rulesListStateOf(true, false, false), RulesListState::listing);
    EXPECT_EQ(rulesListStateOf(false, false, true), RulesListState::missing);
}

// Gives 0 if the file can't be examined. Two such failures would compare equal, so it should be
// used on files known to exist.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Puts the text in place in the same inode, with a modification time chosen by the test.
void rewriteInPlace(const fs::path& path, const std::string& text, timespec modified) {
    {
        // Opening with trunc keeps the inode and drops the old content. The inner block closes the
        // stream before the times are set; text flushed afterwards would move the modification
        // time again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {modified, modified};
    // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(PolicyStoreTest, AnEditInTheSameSecondWithTheSameSizeIsSeenByTheNextRead) {
    fs::create_directories(globalFile().parent_path());
    const std::string before = "allow:\n  - Bash(make build)\n";
    const std::string after = "allow:\n  - Bash(make check)\n";
    // The test is about a change that the size can't reveal, so the two texts must stay equally
    // long when they are edited.
    ASSERT_EQ(before.size(), after.size());
    const time_t second = 1'700'000'000;
    rewriteInPlace(globalFile(), before, {second, 100});
    const ino_t inode = inodeOf(globalFile());

    PolicyStore policies = store();
    // The store must have read the first text before the edit, or it would hold nothing outdated
    // that it could wrongly return.
    ASSERT_EQ(policies.load().policy.allow.size(), 1u);
    EXPECT_EQ(policies.load().policy.allow[0].text, "Bash(make build)");

    // Size, inode and whole second stay the same, and the nanoseconds go from 100 to 200. A cache
    // that compared full seconds would still answer “make build”.
    rewriteInPlace(globalFile(), after, {second, 200});
    // Makes sure that the edit kept the inode. With a new one, the change could be noticed by that
    // alone.
    ASSERT_EQ(inodeOf(globalFile()), inode);
    auto loaded = policies.load();
    ASSERT_EQ(loaded.policy.allow.size(), 1u);
    EXPECT_EQ(loaded.policy.allow[0].text, "Bash(make check)");
}

TEST_F(PolicyStoreTest, AFileThatAppearsVanishesOrTurnsFaultyIsSeenAtOnce) {
    PolicyStore policies = store();
    // This load finds no file. What the store remembers of that must not hide the file that
    // appears next.
    EXPECT_TRUE(policies.load().policy.allow.empty());
    fs::create_directories(globalFile().parent_path());
    writeFile(globalFile(), "allow:\n  - Read\n");
    EXPECT_EQ(policies.load().policy.allow.size(), 1u);
    // A copy of the store shares what was parsed and sees the same file.
    PolicyStore copy = policies;
    EXPECT_EQ(copy.load().policy.allow.size(), 1u);

    writeFile(globalFile(), "allow: [\xff\n");
    auto faulty = policies.load();
    // The last good version is not kept in use: once the file is faulty, its Read rule is gone.
    EXPECT_TRUE(faulty.policy.allow.empty());
    ASSERT_EQ(faulty.problems.size(), 1u);
    // Unchanged, the problem is reported again without reading the file again.
    EXPECT_EQ(policies.load().problems, faulty.problems);

    fs::remove(globalFile());
    auto gone = policies.load();
    EXPECT_TRUE(gone.policy.allow.empty());
    // The problem goes away with the file, since a missing file is not a fault.
    EXPECT_TRUE(gone.problems.empty());
}

// The project's file as a decision reads it (the shared load): it may appear, change in place
// within the same second at the same size, be a link that is pointed elsewhere, lead nowhere, or
// vanish, and the very next load sees each state.
TEST_F(PolicyStoreTest, TheProjectFileAsADecisionLoadsItFollowsEveryChangeAtOnce) {
    const std::string project = makeProject("proj");
    const fs::path file = PolicyStore::projectFilePath(project);
    const fs::path elsewhere = root() / "elsewhere";
    fs::create_directories(elsewhere);
    PolicyStore policies = store();
    // Gives the project's allow rules together with the number of problems. The count tells a
    // missing file (no rules, 0) from a broken one (no rules, 1).
    auto allowed = [&] {
        auto loaded = policies.loadShared(project);
        std::vector<std::string> texts;
        if (loaded.project)
            for (const auto& rule : loaded.project->allow) texts.push_back(rule.text);
        return std::pair{texts, loaded.problems.size()};
    };
    using Seen = std::pair<std::vector<std::string>, size_t>;
    const time_t second = 1'700'000'000;

    EXPECT_EQ(allowed(), (Seen{{}, 0}));  // missing, and missing again (remembered)
    EXPECT_EQ(allowed(), (Seen{{}, 0}));
    fs::create_directories(file.parent_path());
    rewriteInPlace(file, "allow:\n  - Bash(make build)\n", {second, 100});
    EXPECT_EQ(allowed(), (Seen{{"Bash(make build)"}, 0}));
    // Here even the nanoseconds stay at 100, so neither size nor modification time shows the edit.
    // What still moves is the status change time, which utimensat can't set to a chosen value.
    rewriteInPlace(file, "allow:\n  - Bash(make check)\n", {second, 100});
    EXPECT_EQ(allowed(), (Seen{{"Bash(make check)"}, 0}));

    // A link, then the link pointed at another file of the same size and time.
    rewriteInPlace(elsewhere / "a.yaml", "allow:\n  - Bash(make one)\n", {second, 100});
    // Both targets have the same size and modification time, so a store that compared only those
    // would take one for the other.
    rewriteInPlace(elsewhere / "b.yaml", "allow:\n  - Bash(make two)\n", {second, 100});
    fs::remove(file);
    fs::create_symlink(elsewhere / "a.yaml", file);
    EXPECT_EQ(allowed(), (Seen{{"Bash(make one)"}, 0}));
    fs::remove(file);
    fs::create_symlink(elsewhere / "b.yaml", file);
    EXPECT_EQ(allowed(), (Seen{{"Bash(make two)"}, 0}));
    // Only the target is edited; the link and its folder stay as they were.
    rewriteInPlace(elsewhere / "b.yaml", "allow:\n  - Bash(make six)\n", {second, 100});
    EXPECT_EQ(allowed(), (Seen{{"Bash(make six)"}, 0}));

    // A link that leads nowhere is a problem on every load; a vanished file is none.
    fs::remove(elsewhere / "b.yaml");
    // The link itself is still there, so this counts as a file that can't be read and not as a
    // missing one.
    EXPECT_EQ(allowed(), (Seen{{}, 1}));
    EXPECT_EQ(allowed(), (Seen{{}, 1}));
    fs::remove(file);
    EXPECT_EQ(allowed(), (Seen{{}, 0}));
}

// The allow rules of a project's decision, in order.
std::vector<std::string> allowedIn(const PolicyStore& policies, const std::string& project) {
    // The problems are dropped here, so a faulty file and a missing one both give an empty list.
    auto loaded = policies.loadShared(project);
    std::vector<std::string> texts;
    if (loaded.project)
        for (const auto& rule : loaded.project->allow) texts.push_back(rule.text);
    return texts;
}

std::string allowing(const std::string& rule) { return "allow:\n  - " + rule + "\n"; }

// Puts the text in place the way editors save: a new file beside the target, renamed over it.
void replaceByRename(const fs::path& path, const std::string& text) {
    // The temporary file lies beside the target because rename can't cross file systems. The
    // rename swaps the name in one step, so a reader finds the old file or the new one, and the
    // path then leads to a new inode.
    const fs::path temporary = path.string() + ".saving";
    writeFile(temporary, text);
    fs::rename(temporary, path);
}

// Every way a project's file may change under a store that watches it, and under one that has
// reached its watch limit (so that it looks at the files on every call): the very next decision
// sees the new state each time.
TEST_F(PolicyStoreTest, EveryChangeToAWatchedFileIsSeenByTheNextDecision) {
    struct Case {
        const char* name;
        // Puts the first version in place; the file's folder and a spare folder are given.
        std::function<void(const fs::path& file, const fs::path& spare)> before;
        // Runs after the store has answered twice, so whatever it remembers or watches belongs to
        // the first version.
        std::function<void(const fs::path& file, const fs::path& spare)> change;
    };
    const time_t second = 1'700'000'000;
    const std::vector<Case> cases = {
        {"edited in place in the same second at the same size",
         [&](auto& file, auto&) {
             rewriteInPlace(file, allowing("Bash(make one)"), {second, 100});
         },
         [&](auto& file, auto&) {
             // Both texts have the same length and get the same time, so size and modification
             // time give no hint of the edit.
             rewriteInPlace(file, allowing("Bash(make two)"), {second, 100});
         }},
        {"replaced by a rename", [](auto& file, auto&) { writeFile(file, allowing("Bash(make one)")); },
         [](auto& file, auto&) { replaceByRename(file, allowing("Bash(make two)")); }},
        {"appearing in a folder made after the first decision",
         [](auto& file, auto&) { fs::remove_all(file.parent_path()); },
         [](auto& file, auto&) {
             // At the first decision even the folder was missing, so at that point only a folder
             // further up could be watched.
             fs::create_directories(file.parent_path());
             writeFile(file, allowing("Bash(make two)"));
         }},
        {"a link whose target is edited in place",
         [&](auto& file, auto& spare) {
             rewriteInPlace(spare / "target.yaml", allowing("Bash(make one)"), {second, 100});
             fs::create_symlink(spare / "target.yaml", file);
         },
         [&](auto&, auto& spare) {
             // The write happens outside the project; neither the link nor the folder it lies in
             // changes.
             rewriteInPlace(spare / "target.yaml", allowing("Bash(make two)"), {second, 100});
         }},
        {"a link whose target is replaced by a rename",
         [](auto& file, auto& spare) {
             writeFile(spare / "target.yaml", allowing("Bash(make one)"));
             fs::create_symlink(spare / "target.yaml", file);
         },
         [](auto&, auto& spare) { replaceByRename(spare / "target.yaml", allowing("Bash(make two)")); }},
        {"edited in place through a hard link elsewhere",
         [&](auto& file, auto& spare) {
             rewriteInPlace(file, allowing("Bash(make one)"), {second, 100});
             fs::create_hard_link(file, spare / "same.yaml");
         },
         [&](auto&, auto& spare) {
             // Both names lead to one inode, so the project's file changes although its own folder
             // sees no new, removed or renamed entry.
             rewriteInPlace(spare / "same.yaml", allowing("Bash(make two)"), {second, 100});
         }},
        {"hard-linked elsewhere after the first decision, then edited there",
         [&](auto& file, auto&) {
             rewriteInPlace(file, allowing("Bash(make one)"), {second, 100});
         },
         [&](auto& file, auto& spare) {
             // At the first decision the file had a single name, so a look at its link count at
             // that time gives no warning of the second one.
             fs::create_hard_link(file, spare / "same.yaml");
             rewriteInPlace(spare / "same.yaml", allowing("Bash(make two)"), {second, 100});
         }},
        {"a file turned into a link", [](auto& file, auto&) { writeFile(file, allowing("Bash(make one)")); },
         [](auto& file, auto& spare) {
             writeFile(spare / "target.yaml", allowing("Bash(make two)"));
             fs::remove(file);
             // The name stays the same but now leads out of the project, so after this it is the
             // target that has to be followed.
             fs::create_symlink(spare / "target.yaml", file);
         }},
        {"its folder removed and made again", [](auto& file, auto&) { writeFile(file, allowing("Bash(make one)")); },
         [](auto& file, auto&) {
             fs::remove_all(file.parent_path());
             fs::create_directories(file.parent_path());
             writeFile(file, allowing("Bash(make two)"));
         }},
        {"its folder renamed away and another renamed in",
         [](auto& file, auto& spare) {
             writeFile(file, allowing("Bash(make one)"));
             fs::create_directories(spare / "other");
             writeFile(spare / "other" / file.filename(), allowing("Bash(make two)"));
         },
         [](auto& file, auto& spare) {
             // Neither policy file is written to here. Both were complete before the first
             // decision, and only what the folder's name leads to changes. A store still following
             // the old folder would see the file unaltered in its new place.
             fs::rename(file.parent_path(), spare / "old");
             fs::rename(spare / "other", file.parent_path());
         }},
        {"its folder turned into a link",
         [](auto& file, auto& spare) {
             writeFile(file, allowing("Bash(make one)"));
             fs::create_directories(spare / "other");
             writeFile(spare / "other" / file.filename(), allowing("Bash(make two)"));
         },
         [](auto& file, auto& spare) {
             fs::remove_all(file.parent_path());
             // The folder on the way to the file is now the link, while the file behind it is a
             // regular one.
             fs::create_directory_symlink(spare / "other", file.parent_path());
         }},
        {"the project folder removed and made again",
         [](auto& file, auto&) { writeFile(file, allowing("Bash(make one)")); },
         [](auto& file, auto&) {
             // Two steps up from the file is the project folder, so both folders on the way to the
             // file are replaced by new ones.
             fs::remove_all(file.parent_path().parent_path());
             fs::create_directories(file.parent_path());
             writeFile(file, allowing("Bash(make two)"));
         }},
        {"removed", [](auto& file, auto&) { writeFile(file, allowing("Bash(make one)")); },
         [](auto& file, auto&) { fs::remove(file); }},
    };
    // No limit; room for no folder at all; room for the first folders on the way only.
    for (const size_t mostWatches : {std::numeric_limits<size_t>::max(), size_t{0}, size_t{3}}) {
        for (const auto& example : cases) {
            SCOPED_TRACE(std::string(example.name) + (mostWatches == std::numeric_limits<size_t>::max()
                                                          ? std::string(", no limit")
                                                          : ", at most " + std::to_string(mostWatches) + " watches"));
            const fs::path base = root() / "cases";
            // Each example starts from an empty tree, since the one before may have left links,
            // renamed folders or no project at all.
            fs::remove_all(base);
            const std::string project = (base / "proj").string();
            const fs::path file = PolicyStore::projectFilePath(project);
            const fs::path spare = base / "spare";
            fs::create_directories(file.parent_path());
            fs::create_directories(spare);
            example.before(file, spare);
            // Made after the first version is in place, so the store starts without any memory of
            // the preparation or of the example before.
            const PolicyStore policies(globalFile(), mostWatches);
            const auto first = allowedIn(policies, project);
            EXPECT_EQ(allowedIn(policies, project), first);  // unchanged, the same answer again
            example.change(file, spare);
            const auto after = allowedIn(policies, project);
            // Makes sure that the change was one the answer can show; a stale answer would equal
            // the first.
            EXPECT_NE(after, first);
            // What a store made now reads from the same files.
            EXPECT_EQ(after, allowedIn(PolicyStore(globalFile()), project));
            // Asked again, the store must stay with the new state and not fall back to what it
            // remembered earlier.
            EXPECT_EQ(allowedIn(policies, project), after);
        }
    }
}

// A watched file that nothing changes is not looked at again; one that can't be watched (the
// watch limit reached, or a link) is looked at on every decision, as is any file after a change.
TEST_F(PolicyStoreTest, AWatchedFileIsLookedAtOnlyAfterAChange) {
    const std::string project = makeProject("proj");
    const fs::path file = PolicyStore::projectFilePath(project);
    fs::create_directories(file.parent_path());
    writeFile(file, allowing("Read"));
    fs::create_directories(globalFile().parent_path());
    writeFile(globalFile(), allowing("Grep"));
    // A second project whose policy file is a link to the first project's file.
    const fs::path link = root() / "linked" / ".corvane" / "policy.yaml";
    fs::create_directories(link.parent_path());
    fs::create_symlink(file, link);

    struct Case {
        const char* name;
        size_t mostWatches;
        std::string project;
        // A decision involves two files, the person's and the project's. Without watches both are
        // looked at each time, which makes 2. With a linked project file the person's file is
        // still watched, so only the link is looked at, which makes 1.
        size_t checksPerDecision;
    };
    const std::vector<Case> cases = {
        {"watched", std::numeric_limits<size_t>::max(), project, 0},
        {"a missing file, watched", std::numeric_limits<size_t>::max(), makeProject("bare"), 0},
        {"no room for a watch", 0, project, 2},
        {"a linked file", std::numeric_limits<size_t>::max(), (root() / "linked").string(), 1},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const PolicyStore policies(globalFile(), example.mostWatches);
        // The first decision has to read the files in any case, so it is made before the count
        // begins.
        allowedIn(policies, example.project);
        const size_t before = policies.fileChecks();
        for (int i = 0; i < 10; ++i) allowedIn(policies, example.project);
        // The difference over ten decisions is compared, for example 10 * 2 = 20 without watches,
        // so a single extra look would show.
        EXPECT_EQ(policies.fileChecks() - before, 10 * example.checksPerDecision);
    }

    // After an edit, the watched files are looked at once more, then no more; what else changes
    // beside them (the project's own files, other files in the policy folders) is no edit.
    const PolicyStore policies(globalFile());
    allowedIn(policies, project);
    const size_t before = policies.fileChecks();
    writeFile(fs::path(project) / "main.cpp", "int main() {}\n");
    // This rename takes place in the project folder, which is on the way to the policy file, but
    // it concerns another name and must not cost a look.
    replaceByRename(fs::path(project) / "main.cpp", "int main() { return 0; }\n");
    writeFile(file.parent_path() / "notes.txt", "later\n");
    writeFile(globalFile().parent_path() / "other.yaml", "allow:\n");
    fs::create_directories(root() / "elsewhere");
    for (int i = 0; i < 10; ++i) allowedIn(policies, project);
    EXPECT_EQ(policies.fileChecks() - before, 0u);
    replaceByRename(globalFile(), allowing("Glob"));
    // The load comes before the count is read, because a change is followed up by the next
    // decision. at(0) throws if the list is empty, where [0] would be undefined.
    EXPECT_EQ(policies.loadShared(project).global->allow.at(0).text, "Glob");
    // Only the person's file was replaced, yet the count goes up by 2: after a change both files
    // are looked at again.
    EXPECT_EQ(policies.fileChecks() - before, 2u);
    for (int i = 0; i < 10; ++i) allowedIn(policies, project);
    EXPECT_EQ(policies.fileChecks() - before, 2u);
}

// Decisions made while the file is replaced again and again by renames each see one version
// whole, never a mix or a missing file; once the saves stop, the last one.
TEST_F(PolicyStoreTest, DecisionsRacingSavesSeeOneVersionWhole) {
    const std::string project = makeProject("proj");
    const fs::path file = PolicyStore::projectFilePath(project);
    fs::create_directories(file.parent_path());
    // The two versions share no rule and differ in length, so a list put together from both can't
    // equal either of them.
    const std::vector<std::vector<std::string>> versions = {{"Bash(make one)", "Read"},
                                                            {"Bash(make two)", "Grep", "Glob"}};
    auto text = [](const std::vector<std::string>& rules) {
        std::string out = "allow:\n";
        for (const auto& rule : rules) out += "  - " + rule + "\n";
        return out;
    };
    // The file is there before the saver starts and is afterwards only replaced by renames, so an
    // empty list is a wrong answer at every moment of the race.
    writeFile(file, text(versions[0]));
    const PolicyStore policies(globalFile());
    // Written by the saver and read by the loop below, so it has to be atomic; a plain bool would
    // be a data race.
    std::atomic<bool> saving = true;
    constexpr int kSaves = 300;
    std::thread saver([&] {
        // Version 0 is already in place, so the saves begin with version 1 and then alternate.
        for (int i = 1; i <= kSaves; ++i) replaceByRename(file, text(versions[i % 2]));
        saving = false;
    });
    int decisions = 0;
    int mixed = 0;
    while (saving) {
        const auto seen = allowedIn(policies, project);
        // Wrong answers are counted and not asserted on the spot. An ASSERT that left the test
        // here would destroy a thread that has not been joined, and that ends the whole process.
        if (seen != versions[0] && seen != versions[1]) ++mixed;
        ++decisions;
    }
    saver.join();
    // The loop stops when the saver does, so the number of decisions varies from run to run; the
    // message gives it to show how much was tried.
    EXPECT_EQ(mixed, 0) << "of " << decisions << " decisions";
    // With the saver joined, the last rename is done. 300 % 2 is 0, so version 0 must be the one
    // in force.
    EXPECT_EQ(allowedIn(policies, project), versions[kSaves % 2]);
}

}  // namespace
}  // namespace corvane
