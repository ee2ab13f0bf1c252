/*
 * Runs the built corvane-setup as a child process against a home folder made for the test, and
 * compares its exit status, standard output, standard error and the files it leaves. A test
 * usually prepares files or variables under that home, calls run() and checks the results, often
 * with several commands in a row. The home on disk is the state the runs share, so the order of
 * commands within a test matters: status after uninstall means something else than status after
 * install. Most texts are compared whole, so a change to the tool's wording must be made here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Foundation/JsonWriter.hpp"
#include "Foundation/Version.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::ChildOptions;
using test::ChildProcess;
using test::modeOf;
using test::readFile;
using test::writeFile;

// The events a Claude Code install must register. The install test also expects the hooks object
// to have exactly 8 entries, so an event added to the tool has to be added here and in that count.
const char* kEvents[] = {"SessionStart", "UserPromptSubmit", "PreToolUse",  "PermissionRequest", "PostToolUse",
                         "Stop",         "SessionEnd",       "Notification"};

// Builds the English usage text as the tool prints it on standard output for help and on standard
// error after an unknown option. The source is the agent named in the three --agent lines: "codex"
// gives "[--agent codex]" there, while the closing line keeps claude-code as the default.
std::string usageText(const std::string& source) {
    return "corvane-setup — wire a coding agent's hooks to the island\n"
           "\n"
           "USAGE:\n"
           "  corvane-setup install     [--agent " +
           source +
           "] [--hook-path PATH]\n"
           "  corvane-setup status      [--agent " +
           source +
           "]\n"
           "  corvane-setup uninstall   [--agent " +
           source +
           "]\n"
           "  corvane-setup init-policy   write a starter ~/.corvane/policy.yaml\n"
           "  corvane-setup --version\n"
           "\n"
           "Agents for --agent: claude-code, codex (claude-code when not given)\n";
}

// Install prints this as its last line while the Codex hooks are untrusted, and leaves it out once
// they are trusted.
const std::string kTrustNotice =
    "Codex runs these hooks only after you trust them: run codex and choose Trust all and continue";
// The same demand in the words of status, where it follows "Codex: conflict — ".
const std::string kWaitsForTrust =
    "hooks wait for you to trust them in Codex: run codex and choose Trust all and continue";

// Replaces in place and resumes the search behind the inserted text, so a replacement that itself
// contains the searched text is not replaced again. The searched text must not be empty: an empty
// one matches at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Gives the tests the paths the tool works with. builtHook() is the hook in the build folder, the
// source of an install; staged() is the copy install puts in the home, and it is this copy that
// the written commands name.
class SetupToolTest : public test::IsolatedTest {
protected:
    // Puts the tool's and the hook's state under the test's home, which is where the status-line
    // test then looks for usage.json.
    void SetUp() override { home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string()); }
    std::filesystem::path setup() const { return test::buildBin() / "corvane-setup"; }
    std::filesystem::path builtHook() const { return test::buildBin() / "corvane-hook"; }
    std::filesystem::path staged() const { return home.root() / ".corvane/bin/corvane-hook"; }
    std::filesystem::path settings() const { return home.root() / ".claude/settings.json"; }
    // The child inherits this process's environment unless the options change it, so variables set
    // through home before the call take effect. A run that passes the limit is killed and reported
    // as timed out.
    test::ChildRun run(const std::vector<std::string>& arguments, ChildOptions options = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return ChildProcess::run(setup(), arguments, options, limit);
    }
    // When the text does not parse, the result is a null JSON value, so looking up a key and
    // comparing it shows up as a failed expectation.
    nlohmann::json settingsJson() const { return parseJson(readFile(settings())).value_or(nlohmann::json()); }
};

// Walks one home through the whole cycle: the person's settings, install, status, uninstall,
// status. What the person had must survive install and come back after uninstall.
TEST_F(SetupToolTest, InstallStatusUninstall) {
    // The model key is unrelated to hooks and must stay untouched; the padding key shows that a
    // status line is more than its command and must keep its other fields.
    const char* person =
        R"({"model":"opus","statusLine":{"type":"command","command":"~/bin/my-line --short","padding":1}})";
    writeFile(settings(), person);

    auto install = run({"install", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.err, "");
    EXPECT_EQ(install.out, "Installed Claude Code hooks → " + settings().string() + "\n" + "Hook binary → " +
                               staged().string() + "\n" +
                               "Status-line bridge installed (existing status line chained, display unchanged)\n");
    // The hook must be executable, while its folders are open to their owner alone.
    EXPECT_EQ(modeOf(staged()), 0755u);
    EXPECT_EQ(modeOf(staged().parent_path()), 0700u);
    EXPECT_EQ(modeOf(home.root() / ".corvane"), 0700u);
    // The staged hook is a byte-for-byte copy of the one passed with --hook-path.
    EXPECT_EQ(readFile(staged()), readFile(builtHook()));

    auto written = settingsJson();
    EXPECT_EQ(written["model"], "opus");
    ASSERT_TRUE(written["hooks"].is_object());
    // Counted before the loop below, because operator[] on a mutable JSON object adds a missing
    // key with a null value and would change the count.
    EXPECT_EQ(written["hooks"].size(), 8u);
    // The path stands in single quotes since a shell runs the command; a home with a space in its
    // path still gives one word.
    const std::string invocation = "'" + staged().string() + "' --source claude-code --event ";
    for (const char* event : kEvents) {
        SCOPED_TRACE(event);
        const auto& groups = written["hooks"][event];
        ASSERT_TRUE(groups.is_array());
        // One group per event: a second one would run the hook twice for the same event.
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]["hooks"][0]["command"], invocation + event);
    }
    auto command = written["statusLine"]["command"].get<std::string>();
    // Compared by its beginning, as the argument after --chain-b64 depends on the status line that
    // was there before.
    EXPECT_TRUE(command.starts_with("'" + staged().string() + "' --statusline --chain-b64 "));
    EXPECT_EQ(written["statusLine"]["padding"], 1);

    auto status = run({"status"});
    EXPECT_EQ(status.exitStatus, 0);
    EXPECT_EQ(status.out, "Claude Code: installed\n");
    EXPECT_EQ(status.err, "");

    auto uninstall = run({"uninstall"});
    EXPECT_EQ(uninstall.exitStatus, 0);
    EXPECT_EQ(uninstall.err, "");
    EXPECT_EQ(uninstall.out, "Removed Claude Code managed hooks from " + settings().string() + "\n");
    auto restored = settingsJson();
    EXPECT_EQ(restored["model"], "opus");
    // The person's own command and padding must return together, though install had replaced the
    // command.
    EXPECT_EQ(restored["statusLine"],
              nlohmann::json::parse(R"({"type":"command","command":"~/bin/my-line --short","padding":1})"));
    // Uninstall may either drop the hooks key or leave it empty; both count as removed.
    EXPECT_FALSE(restored.contains("hooks") && !restored["hooks"].empty());

    EXPECT_EQ(run({"status"}).out, "Claude Code: not installed\n");
}

// Goes past the text of the settings and runs the command that install wrote, which catches
// quoting mistakes and wrong options that comparing strings would miss.
TEST_F(SetupToolTest, InstalledStatusLineRunsTheStagedHook) {
    ASSERT_EQ(run({"install", "--hook-path", builtHook().string()}).exitStatus, 0);
    auto command = settingsJson()["statusLine"]["command"].get<std::string>();
    // Claude Code runs the status line through the shell.
    auto line = ChildProcess::run("/bin/sh", {"-c", command},
                                  ChildOptions{.input = R"({"rate_limits":{"seven_day":{"used_percentage":12}}})"});
    EXPECT_EQ(line.exitStatus, 0);
    // Nothing was chained in this home, so the bridge has no status line to show and prints
    // nothing.
    EXPECT_EQ(line.out, "");
    // Shows that the hook took in the rate limits from its input: the file appears in the state
    // folder set in SetUp, which the shell and the hook inherit.
    EXPECT_TRUE(std::filesystem::exists(home.root() / "state" / "usage.json"));
}

// The install names a chained status line only when the person had one of their own.
TEST_F(SetupToolTest, TheStatusLineIsSaidToBeChainedOnlyWhenThereWasOne) {
    const std::string chained = "Status-line bridge installed (existing status line chained, display unchanged)\n";
    const std::string plain = "Status-line bridge installed\n";
    // A settings value of nullopt means that no file is written before the install. An empty
    // command counts as no status line, so it gives the plain message.
    const struct {
        const char* name;
        std::optional<std::string> settings;
        std::string said;
    } cases[] = {
        {"no settings file", std::nullopt, plain},
        {"settings without a status line", R"({"model":"opus"})", plain},
        {"an empty command", R"({"statusLine":{"type":"command","command":""}})", plain},
        {"the person's own status line", R"({"statusLine":{"type":"command","command":"~/bin/line"}})", chained},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without the settings of the one before, whose bridge would otherwise be
        // found as an existing status line.
        std::filesystem::remove_all(settings().parent_path());
        if (c.settings) writeFile(settings(), *c.settings);
        auto install = run({"install", "--hook-path", builtHook().string()});
        EXPECT_EQ(install.exitStatus, 0);
        // Guards the subtraction below: with output shorter than the expected ending, the unsigned
        // difference would wrap and substr would throw instead of reporting a mismatch.
        ASSERT_GE(install.out.size(), c.said.size());
        // Compares the ending alone, since the lines before it carry paths of this home.
        EXPECT_EQ(install.out.substr(install.out.size() - c.said.size()), c.said) << install.out;
        // Installing again keeps what was chained, and says the same.
        auto again = run({"install", "--hook-path", builtHook().string()});
        // By now the settings hold the tool's own bridge. It must not be mistaken for a line of
        // the person's, so the plain cases stay plain on the second install.
        EXPECT_EQ(again.out.substr(again.out.size() - c.said.size()), c.said) << again.out;
    }
}

// For Codex the output ends with the trust notice where Claude Code's has the status-line message,
// and the hooks go to .codex/config.toml.
TEST_F(SetupToolTest, CodexInstallHasNoStatusLine) {
    auto install = run({"install", "--agent", "codex", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.out, "Installed Codex hooks → " + (home.root() / ".codex/config.toml").string() + "\n" +
                               "Hook binary → " + staged().string() + "\n" + kTrustNotice + "\n");
    // Installed but untrusted hooks are reported as a conflict, as Codex would not run them yet.
    EXPECT_EQ(run({"status", "--agent", "codex"}).out, "Codex: conflict — " + kWaitsForTrust + "\n");
    // The agents are independent: without --agent, status asks about Claude Code, which the Codex
    // install must not have touched.
    EXPECT_EQ(run({"status"}).out, "Claude Code: not installed\n");
    EXPECT_FALSE(std::filesystem::exists(settings()));
    auto uninstall = run({"uninstall", "--agent", "codex"});
    EXPECT_EQ(uninstall.out,
              "Removed Codex managed hooks from " + (home.root() / ".codex/config.toml").string() + "\n");
    EXPECT_EQ(run({"status", "--agent", "codex"}).out, "Codex: not installed\n");
}

// The file as Codex left it after the person chose "Trust all": its trust tables and a [tui]
// table sit inside the managed block.
TEST_F(SetupToolTest, CodexTrustInsideTheBlockIsKept) {
    const auto config = home.root() / ".codex/config.toml";
    // The trust tables are keyed by the path of the config file, so the fixture's home is replaced
    // by this test's home before use; otherwise the keys would not belong to the file written
    // here.
    std::string captured = readFile(std::filesystem::path(CORVANE_SETUP_FIXTURES) / "codex/config-after-trust.toml");
    replaceAll(captured, "/home/you", home.root().string());
    writeFile(config, captured);
    const auto codexFrom = captured.find("[hooks.state]");
    // Cuts out what lies between the first trust table and the closing marker "# <<<". This is
    // Codex's text, although it stands inside the managed block.
    const std::string codexWrote = captured.substr(codexFrom, captured.find("# <<<") - codexFrom);
    // Everything before the opening marker "# >>>" is the person's own text.
    const std::string personWrote = captured.substr(0, captured.find("# >>>"));

    auto install = run({"install", "--agent", "codex", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.out.find(kTrustNotice), std::string::npos) << "the hooks are trusted already";
    // Installing over the block may rewrite the hooks, but the tables Codex wrote must come
    // through byte for byte, or the person would have to trust the hooks again.
    EXPECT_NE(readFile(config).find(codexWrote), std::string::npos);
    EXPECT_EQ(run({"status", "--agent", "codex"}).out, "Codex: installed\n");

    EXPECT_EQ(run({"uninstall", "--agent", "codex"}).exitStatus, 0);
    // Uninstall takes away the markers and the managed hooks and keeps the rest: the person's
    // text, a line break, then Codex's tables.
    EXPECT_EQ(readFile(config), personWrote + "\n" + codexWrote);
    EXPECT_EQ(readFile(config).find("corvane-hook"), std::string::npos);
}

// A second install with nothing to change must not write the file at all, which is stricter than
// leaving the same content.
TEST_F(SetupToolTest, CodexInstallTwiceLeavesTheFileAlone) {
    const auto config = home.root() / ".codex/config.toml";
    ASSERT_EQ(run({"install", "--agent", "codex", "--hook-path", builtHook().string()}).exitStatus, 0);
    const std::string first = readFile(config);
    struct stat before {};
    ASSERT_EQ(::stat(config.c_str(), &before), 0);

    auto again = run({"install", "--agent", "codex", "--hook-path", builtHook().string()});
    EXPECT_EQ(again.exitStatus, 0);
    // The notice depends on whether the hooks are trusted, not on whether the file changed, so it
    // is printed again.
    EXPECT_NE(again.out.find(kTrustNotice), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(config.c_str(), &after), 0);
    EXPECT_EQ(readFile(config), first);
    // Equal content alone would not show that nothing was written. Replacing the file by a rename
    // would change its inode, and rewriting it in place would change its modification time, so
    // both are compared, the latter to the nanosecond.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Codex adds its trust tables once the person trusts the hooks.
    EXPECT_EQ(run({"status", "--agent", "codex"}).out, "Codex: conflict — " + kWaitsForTrust + "\n");
    std::string trusted = first;
    // Tables for these three events are enough for status to go from conflict to installed. The
    // marker is searched again in each round because the previous insertion moved it, and
    // inserting before it keeps the tables inside the managed block.
    for (const char* event : {"session_start", "user_prompt_submit", "stop"}) {
        trusted.insert(trusted.find("# <<<"),
                       "\n[hooks.state.\"" + config.string() + ":" + event + ":0:0\"]\ntrusted_hash = \"sha256:ab\"\n");
    }
    writeFile(config, trusted);
    EXPECT_EQ(run({"status", "--agent", "codex"}).out, "Codex: installed\n");
}

TEST_F(SetupToolTest, FindsTheHookBesideItselfAlsoThroughPath) {
    // Started by bare name through PATH, its first argument names no folder.
    home.setEnv("PATH", test::buildBin().string() + ":/usr/bin:/bin");
    // filename() is the bare "corvane-setup". ChildProcess finds it through PATH but still passes
    // the bare name as the first argument, so the tool must learn its own folder in another way.
    auto install = ChildProcess::run(setup().filename(), {"install"});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.err, "");
    EXPECT_EQ(readFile(staged()), readFile(builtHook()));

    // Through a symbolic link elsewhere, the hook is looked for beside the link's target.
    auto link = home.root() / "links" / "corvane-setup";
    // The folder of the link holds nothing but the link, so a tool that looked beside the link
    // would find no hook and fail.
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(setup(), link);
    auto viaLink = ChildProcess::run(link, {"install"});
    EXPECT_EQ(viaLink.exitStatus, 0);
    EXPECT_EQ(viaLink.err, "");
}

// Covers two failures with different messages: no hook found beside the tool, which points to
// --hook-path, and a given --hook-path that does not exist.
TEST_F(SetupToolTest, MissingHookTool) {
    // A copy of the tool alone in a folder, with no corvane-hook beside it.
    auto lonely = home.root() / "lonely" / "corvane-setup";
    std::filesystem::create_directories(lonely.parent_path());
    std::filesystem::copy_file(setup(), lonely);
    auto install = ChildProcess::run(lonely, {"install"});
    EXPECT_EQ(install.exitStatus, 1);
    EXPECT_EQ(install.out, "");
    EXPECT_EQ(install.err, "Could not find the corvane-hook binary next to this tool. Pass --hook-path.\n");

    auto missing = run({"install", "--hook-path", (home.root() / "nowhere" / "corvane-hook").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("Install failed: ")) << missing.err;
    EXPECT_TRUE(missing.err.ends_with("\n"));
    // The text after the prefix is left open, but the message must be a single line.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    // A failed install must not leave settings that name a hook which was never staged.
    EXPECT_FALSE(std::filesystem::exists(settings()));
}

// Settings that are not valid JSON make both install and uninstall fail with status 1, each with
// its own prefix.
TEST_F(SetupToolTest, FailureAfterStagingReportsInstallFailed) {
    writeFile(settings(), "{ this is not json");
    auto install = run({"install", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 1);
    EXPECT_EQ(install.out, "");
    EXPECT_TRUE(install.err.starts_with("Install failed: ")) << install.err;
    // The broken file stays as it was, so the person can still repair it.
    EXPECT_EQ(readFile(settings()), "{ this is not json");

    auto uninstall = run({"uninstall"});
    EXPECT_EQ(uninstall.exitStatus, 1);
    EXPECT_EQ(uninstall.out, "");
    EXPECT_TRUE(uninstall.err.starts_with("Uninstall failed: ")) << uninstall.err;
}

// Covers a first run, a repeated run, the default place and a folder that cannot be used.
TEST_F(SetupToolTest, InitPolicyTwice) {
    auto policyHome = home.root() / "policies";
    home.setEnv("CORVANE_POLICY_HOME", policyHome.string());
    auto file = policyHome / "policy.yaml";
    // init-policy has nothing to do with agents, so an unknown agent name is no error here, unlike
    // for install.
    auto first = run({"init-policy", "--agent", "no-such-agent"});
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, "Wrote starter policy → " + file.string() + "\n");
    EXPECT_FALSE(readFile(file).empty());
    auto second = run({"init-policy"});
    // An existing policy is a success with its own message, so the command can be repeated in
    // scripts.
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.out, "Policy already exists: " + file.string() + "\n");

    // Without the variable the policy goes to .corvane in the home. No policy is there yet, so the
    // starter is written again.
    home.setEnv("CORVANE_POLICY_HOME", std::nullopt);
    EXPECT_EQ(run({"init-policy"}).out,
              "Wrote starter policy → " + (home.root() / ".corvane/policy.yaml").string() + "\n");

    // A file where the folder should be.
    writeFile(home.root() / "blocked", "x");
    home.setEnv("CORVANE_POLICY_HOME", (home.root() / "blocked").string());
    auto failed = run({"init-policy"});
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(failed.err.starts_with("Could not write policy: ")) << failed.err;
}

TEST_F(SetupToolTest, UnknownAgent) {
    struct Case {
        std::vector<std::string> arguments;
        std::string agent;
    };
    // The agent is checked before the command: "frobnicate" is no command, yet the message is
    // about the agent. Names are matched with their case, so "Claude-Code" is unknown, and a
    // missing command makes no difference.
    const Case cases[] = {
        {{"install", "--agent", "cursor"}, "cursor"},
        {{"frobnicate", "--agent", "Claude-Code"}, "Claude-Code"},
        {{"--agent", "x"}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        auto result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Unknown agent '" + c.agent + "'. Known: claude-code, codex\n");
    }
}

// status and install treat such a file differently: status reports that nothing is installed and
// succeeds, while install refuses, because it would have to replace something it cannot read.
TEST_F(SetupToolTest, SettingsThatAreNotARegularFileCountAsUnreadable) {
    // A FIFO in place of the settings file once blocked the tool in open() for good.
    std::filesystem::create_directories(settings().parent_path());
    ASSERT_EQ(::mkfifo(settings().c_str(), 0600), 0);

    // Five seconds instead of the usual twenty, so that a tool hanging on the FIFO fails the test
    // soon.
    auto status = run({"status"}, {}, std::chrono::seconds(5));
    EXPECT_FALSE(status.timedOut);
    EXPECT_EQ(status.exitStatus, 0);
    EXPECT_EQ(status.out, "Claude Code: not installed\n");

    auto install = run({"install", "--hook-path", builtHook().string()}, {}, std::chrono::seconds(5));
    EXPECT_FALSE(install.timedOut);
    EXPECT_EQ(install.exitStatus, 1);
    EXPECT_EQ(install.err, "Install failed: Could not read " + settings().string() + ".\n");
    // Install must not have put a regular file in place of the FIFO.
    EXPECT_TRUE(std::filesystem::is_fifo(settings()));
}

TEST_F(SetupToolTest, AReadOnlySettingsFileIsLeftAsItIs) {
    const std::string person = R"({"model":"opus"})";
    writeFile(settings(), person);
    // Replacing a file by a rename needs write permission on the folder alone, so mode 0444 would
    // not stop it by itself; the tool has to respect the mode on its own account.
    ASSERT_EQ(::chmod(settings().c_str(), 0444), 0);
    auto install = run({"install", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 1);
    EXPECT_EQ(install.out, "");
    EXPECT_EQ(install.err, "Install failed: " + settings().string() + " is read-only, so Corvane left it unchanged.\n");
    EXPECT_EQ(readFile(settings()), person);
    EXPECT_EQ(modeOf(settings()), 0444u);
    // The refusal comes before any backup is left beside the settings.
    EXPECT_FALSE(std::filesystem::exists(settings().string() + ".corvane.bak"));
}

TEST_F(SetupToolTest, SettingsWithAByteOrderMarkAreRead) {
    // The three bytes are the UTF-8 byte order mark. The hex escape ends at the brace because that
    // is no hex digit; a letter from a to f there would be read as part of it.
    writeFile(settings(), "\xEF\xBB\xBF{\"model\":\"opus\"}");
    auto install = run({"install", "--hook-path", builtHook().string()});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.err, "");
    EXPECT_EQ(settingsJson()["model"], "opus");
    EXPECT_EQ(run({"status"}).out, "Claude Code: installed\n");
}

// Asking for help and giving no usable command both print the usage on standard output with status
// 0; unknown options are the case that fails.
TEST_F(SetupToolTest, UsageText) {
    struct Case {
        std::vector<std::string> arguments;
        std::string source;
    };
    // A command counts in first place and in lower case: "--agent codex install" and "Install"
    // both print the usage and install nothing. The agent given still decides which name the usage
    // shows.
    const Case cases[] = {
        {{}, "claude-code"},          {{"help"}, "claude-code"},   {{"--agent", "codex", "install"}, "codex"},
        {{"Install"}, "claude-code"}, {{"--help"}, "claude-code"}, {{"-h", "--agent", "codex"}, "codex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments[0]);
        auto result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, usageText(c.source));
    }
    EXPECT_FALSE(std::filesystem::exists(settings()));
}

// The usage follows the person's language; the results stay as scripts read them.
TEST_F(SetupToolTest, UsageTextInSpanish) {
    home.setEnv("LANGUAGE", "es");
    auto result = run({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out,
              "corvane-setup — conecta los hooks de un agente de programación con la isla\n"
              "\n"
              "USO:\n"
              "  corvane-setup install     [--agent claude-code] [--hook-path RUTA]\n"
              "  corvane-setup status      [--agent claude-code]\n"
              "  corvane-setup uninstall   [--agent claude-code]\n"
              "  corvane-setup init-policy   escribe un ~/.corvane/policy.yaml inicial\n"
              "  corvane-setup --version\n"
              "\n"
              "Agentes para --agent: claude-code, codex (claude-code si no se indica)\n");
    // LANGUAGE is still "es" here, so this shows that a result line is not translated.
    EXPECT_EQ(run({"status"}).out, "Claude Code: not installed\n");
}

// An option the tool does not know is a mistake, told on standard error with status 2, wherever it
// stands; nothing is done.
TEST_F(SetupToolTest, AnUnknownOptionIsAMistakeAndTheVersionIsPrinted) {
    // Options are checked before anything is carried out, so "--bogus --version" reports the
    // mistake and prints no version. The usage that follows names the agent given, as in the case
    // with codex.
    const struct {
        std::vector<std::string> arguments;
        std::string option;
        std::string source;
    } cases[] = {
        {{"--bogus"}, "--bogus", "claude-code"},
        {{"-x"}, "-x", "claude-code"},
        {{"install", "--no-apple-intelligence"}, "--no-apple-intelligence", "claude-code"},
        {{"status", "--agent", "codex", "--verbose"}, "--verbose", "codex"},
        {{"--bogus", "--version"}, "--bogus", "claude-code"},
        {{"init-policy", "--force"}, "--force", "claude-code"},
    };
    const auto policyHome = home.root() / "policies";
    // Gives init-policy a known place to write to, so that the check after the loop can show that
    // "init-policy --force" wrote nothing.
    home.setEnv("CORVANE_POLICY_HOME", policyHome.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        auto result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "corvane-setup: unknown option '" + c.option + "'\n" + usageText(c.source));
    }
    EXPECT_FALSE(std::filesystem::exists(policyHome / "policy.yaml"));
    auto version = run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::string("corvane-setup ") + kVersion + "\n");
    EXPECT_FALSE(std::filesystem::exists(settings()));
}

}  // namespace
}  // namespace corvane
