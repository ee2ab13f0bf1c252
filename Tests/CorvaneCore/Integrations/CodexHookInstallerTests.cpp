#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Integrations/CodexHookInstaller.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const char* kHook = "/home/me/.corvane/bin/corvane-hook";

const std::string kBlock =
    "# >>> corvane hooks (managed block \xe2\x80\x94 do not edit)\n"
    "[[hooks.SessionStart]]\n"
    "hooks = [{ type = \"command\", command = \"/home/me/.corvane/bin/corvane-hook --source codex --event "
    "SessionStart\" }]\n"
    "[[hooks.UserPromptSubmit]]\n"
    "hooks = [{ type = \"command\", command = \"/home/me/.corvane/bin/corvane-hook --source codex --event "
    "UserPromptSubmit\" }]\n"
    "[[hooks.Stop]]\n"
    "hooks = [{ type = \"command\", command = \"/home/me/.corvane/bin/corvane-hook --source codex --event Stop\" }]\n"
    "# <<< corvane hooks\n";

const std::string kWaitsForTrust =
    "hooks wait for you to trust them in Codex: run codex and choose Trust all and continue";

// The trust tables Codex writes once the person chooses "Trust all" for the hooks of `config`,
// leaving out the events in `untrusted`.
std::string trust(const fs::path& config, std::vector<std::string> untrusted = {}) {
    std::string text = "\n[hooks.state]\n";
    for (const char* event : {"session_start", "user_prompt_submit", "stop"}) {
        if (std::find(untrusted.begin(), untrusted.end(), event) != untrusted.end()) continue;
        text += "\n[hooks.state.\"" + config.string() + ":" + event + ":0:0\"]\n";
        text += "trusted_hash = \"sha256:00ff\"\n";
    }
    return text;
}

// The captured file after trust, its home folder paths moved to `home`.
std::string configAfterTrust(const fs::path& home) {
    std::string text = test::readFile(fs::path(CORVANE_INTEGRATIONS_FIXTURES) / "codex" / "config-after-trust.toml");
    for (size_t at = text.find("/home/you"); at != std::string::npos; at = text.find("/home/you", at))
        text.replace(at, 9, home.string());
    return text;
}

// The lines Codex wrote inside the block: its trust tables and its [tui] table.
std::string codexLines(const std::string& text) {
    auto from = text.find("[hooks.state]");
    auto to = text.find("# <<< corvane hooks");
    if (from == std::string::npos) return {};
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

class CodexHookInstallerTests : public test::IsolatedTest {
protected:
    fs::path config = home.root() / ".codex" / "config.toml";
    CodexHookInstaller installer;

    void write(std::string_view text) {
        fs::create_directories(config.parent_path());
        test::writeFile(config, text);
    }
    std::string read() const { return test::readFile(config); }
};

TEST_F(CodexHookInstallerTests, NoFileGivesExactlyTheBlock) {
    EXPECT_EQ(installer.configPath(), config.string());
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    installer.install(kHook);
    EXPECT_EQ(read(), kBlock);
    EXPECT_EQ(installer.status(), HookInstallStatus::awaitingTrust(kWaitsForTrust));
    installer.uninstall();
    EXPECT_EQ(read(), "") << "a file that held only the block becomes empty";
}

TEST_F(CodexHookInstallerTests, AppendedAfterOneEmptyLineAndRemovedCleanly) {
    write("model = \"o3\"\n[profiles.fast]\nmodel = \"mini\"");
    ::chmod(config.c_str(), 0644);
    installer.install(kHook);
    EXPECT_EQ(read(), "model = \"o3\"\n[profiles.fast]\nmodel = \"mini\"\n\n" + kBlock);
    EXPECT_EQ(test::modeOf(config), 0644u);
    installer.install(kHook);
    EXPECT_EQ(read(), "model = \"o3\"\n[profiles.fast]\nmodel = \"mini\"\n\n" + kBlock)
        << "a second install changes nothing";
    installer.uninstall();
    EXPECT_EQ(read(), "model = \"o3\"\n[profiles.fast]\nmodel = \"mini\"\n");
    EXPECT_EQ(test::readFile(config.string() + ".corvane.bak"), "model = \"o3\"\n[profiles.fast]\nmodel = \"mini\"");
}

// Some editors begin a file with a byte-order mark; it is the person's and stays where it was.
TEST_F(CodexHookInstallerTests, ALeadingByteOrderMarkStaysThroughInstallAndUninstall) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string before;
        std::string installed;
        std::string uninstalled;
    };
    const Case cases[] = {
        {"settings", mark + "model = \"o3\"\n", mark + "model = \"o3\"\n\n" + kBlock, mark + "model = \"o3\"\n"},
        {"only the mark", mark, mark + kBlock, mark},
        {"block already there", mark + "a = 1\n\n" + kBlock, mark + "a = 1\n\n" + kBlock, mark + "a = 1\n"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        write(each.before);
        installer.install(kHook);
        EXPECT_EQ(read(), each.installed);
        EXPECT_EQ(installer.status(), HookInstallStatus::awaitingTrust(kWaitsForTrust));
        installer.uninstall();
        EXPECT_EQ(read(), each.uninstalled);
        fs::remove(config.string() + ".corvane.bak");
    }
    // Without a mark none is added.
    write("a = 1\n");
    installer.install(kHook);
    EXPECT_FALSE(read().starts_with(mark));
}

TEST_F(CodexHookInstallerTests, BlockInTheMiddleMovesToTheEnd) {
    write("a = 1\n" + kBlock + "b = 2\n\n  \n\t\n");
    installer.install(kHook);
    EXPECT_EQ(read(), "a = 1\nb = 2\n\n" + kBlock);
}

TEST_F(CodexHookInstallerTests, BlockWithoutEndMarkerRunsToTheEnd) {
    EXPECT_EQ(CodexHookInstaller::removingManagedBlock("a = 1\n" + kBlock.substr(0, kBlock.rfind("# <<<"))), "a = 1\n");
    EXPECT_EQ(CodexHookInstaller::removingManagedBlock("a = 1\n" + kBlock.substr(0, kBlock.rfind("# <<<")) +
                                                       "[tui]\nz = 2\n"),
              "a = 1\n[tui]\nz = 2\n")
        << "lines Corvane did not write stay even without an end marker";
}

TEST_F(CodexHookInstallerTests, FormerBlockAndTwoBlocks) {
    const std::string former =
        "# >>> tessivar hooks (managed block \xe2\x80\x94 do not edit)\n[[hooks.Stop]]\n"
        "hooks = [{ type = \"command\", command = \"/home/me/.tessivar/bin/tessivar-hook --source codex --event Stop\" "
        "}]\n"
        "# <<< tessivar hooks\n";
    write("a = 1\n" + former + trust(config));
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
    installer.uninstall();
    EXPECT_EQ(read(), "a = 1\n" + trust(config)) << "the block goes, Codex's trust stays";

    write(kBlock + "mid = 1\n" + former);
    installer.uninstall();
    EXPECT_EQ(read(), "mid = 1\n" + former) << "only the first block goes";
    EXPECT_TRUE(installer.status().isConflict()) << "a block remains, waiting for trust";
    EXPECT_EQ(installer.status().detail(), kWaitsForTrust);
}

TEST_F(CodexHookInstallerTests, StrayMentionIsAConflict) {
    write("notify = [\"/home/me/.corvane/bin/corvane-hook\"]\n");
    EXPECT_EQ(installer.status(), HookInstallStatus::conflict("unmanaged Corvane entries in " + config.string()));
    installer.install(kHook);
    EXPECT_EQ(installer.status(), HookInstallStatus::awaitingTrust(kWaitsForTrust));
    test::writeFile(config, read() + trust(config));
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
    write("x = \"tessivar-hook\"\n");
    EXPECT_TRUE(installer.status().isConflict());
}

TEST_F(CodexHookInstallerTests, UninstallWithoutABlockDoesNotWrite) {
    write("a = 1");
    struct stat before {};
    ::stat(config.c_str(), &before);
    installer.uninstall();
    struct stat after {};
    ::stat(config.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(read(), "a = 1");
    EXPECT_FALSE(fs::exists(config.string() + ".corvane.bak"));
}

TEST_F(CodexHookInstallerTests, PathQuoting) {
    const std::pair<const char*, const char*> table[]{
        {"/home/me/.corvane/bin/corvane-hook", "/home/me/.corvane/bin/corvane-hook"},
        {"/opt/a_b+c-d/corvane-hook", "/opt/a_b+c-d/corvane-hook"},
        {"/home/Jo Ann/.corvane/bin/corvane-hook", "'/home/Jo Ann/.corvane/bin/corvane-hook'"},
        {"/home/o'neil/corvane-hook", "'/home/o'\\\\''neil/corvane-hook'"},
        {"/home/a\"b/corvane-hook", "'/home/a\\\"b/corvane-hook'"},
        {"/home/tab\there", "'/home/tab\\u0009here'"},
    };
    for (const auto& [path, expected] : table) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CodexHookInstaller::commandPath(path), expected);
    }
    installer.install("/home/Jo Ann/.corvane/bin/corvane-hook");
    EXPECT_NE(read().find("command = \"'/home/Jo Ann/.corvane/bin/corvane-hook' --source codex --event Stop\" }]\n"),
              std::string::npos);
}

TEST_F(CodexHookInstallerTests, FilesThatAreNotTextAreNeverReplaced) {
    write("model = \"caf\xff\"\n");
    EXPECT_THROW(installer.install(kHook), HookInstallError);
    EXPECT_EQ(read(), "model = \"caf\xff\"\n");
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    installer.uninstall();
    EXPECT_EQ(read(), "model = \"caf\xff\"\n");

    fs::remove(config);
    fs::create_directories(config / "inner");
    EXPECT_THROW(installer.install(kHook), HookInstallError);
    EXPECT_TRUE(fs::is_directory(config / "inner"));
    fs::remove_all(config);

    write("a = 1\n");
    ::chmod(config.c_str(), 0000);
    if (::access(config.c_str(), R_OK) != 0) {
        EXPECT_THROW(installer.install(kHook), HookInstallError);
        ::chmod(config.c_str(), 0600);
        EXPECT_EQ(read(), "a = 1\n");
    }
}

TEST_F(CodexHookInstallerTests, SymlinkedConfigStaysALink) {
    fs::create_directories(home.root() / "dots");
    test::writeFile(home.root() / "dots" / "codex.toml", "a = 1\n");
    fs::create_directories(config.parent_path());
    fs::create_symlink("../dots/codex.toml", config);
    installer.install(kHook);
    EXPECT_TRUE(fs::is_symlink(config));
    EXPECT_EQ(test::readFile(home.root() / "dots" / "codex.toml"), "a = 1\n\n" + kBlock);
}

TEST_F(CodexHookInstallerTests, CodexTrustInsideTheBlockSurvivesInstallAndUninstall) {
    const std::string captured = configAfterTrust(home.root());
    const std::string codexWrote = codexLines(captured);
    ASSERT_NE(codexWrote.find("[tui]\nscreen_reader_detection_done = true\n"), std::string::npos);
    write(captured);
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());

    // Only the block's own lines leave; Codex's tables stay, byte for byte, where the block was.
    const std::string kept = captured.substr(0, captured.find("# >>>")) + "\n" + codexWrote;
    const std::string hook = (home.root() / ".corvane/bin/corvane-hook").string();
    installer.install(hook);
    EXPECT_EQ(read(), kept + "\n" + CodexHookInstaller::managedBlock(hook));
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());

    installer.uninstall();
    EXPECT_EQ(read(), kept);
    EXPECT_EQ(read().find("corvane-hook"), std::string::npos);
}

TEST_F(CodexHookInstallerTests, InstallingTheSameTextAgainWritesNothing) {
    installer.install(kHook);
    struct stat before {};
    ::stat(config.c_str(), &before);
    installer.install(kHook);
    struct stat after {};
    ::stat(config.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(config.string() + ".corvane.bak")) << "no backup of an unchanged file";
    EXPECT_EQ(read(), kBlock);
}

TEST_F(CodexHookInstallerTests, InstalledOnlyWhenEveryEventIsTrusted) {
    const fs::path other = home.root() / "elsewhere" / "config.toml";
    struct Case {
        const char* name;
        std::string trustTables;
        bool installed;
    };
    const Case table[]{
        {"no trust yet", "", false},
        {"every event trusted", trust(config), true},
        {"the stop hook not trusted", trust(config, {"stop"}), false},
        {"session start not trusted", trust(config, {"session_start"}), false},
        {"trusted for another config file", trust(other), false},
        {"tables without a hash",
         "[hooks.state.\"" + config.string() + ":session_start:0:0\"]\n[hooks.state.\"" + config.string() +
             ":user_prompt_submit:0:0\"]\n[hooks.state.\"" + config.string() + ":stop:0:0\"]\nenabled = true\n",
         false},
        {"other indexes count too",
         "[hooks.state.\"" + config.string() + ":session_start:1:0\"]\ntrusted_hash = \"sha256:1\"\n" +
             "[hooks.state.\"" + config.string() + ":user_prompt_submit:0:2\"]\n  trusted_hash=\"sha256:2\"\n" +
             "[hooks.state.\"" + config.string() + ":stop:0:0\"]\nenabled = true\ntrusted_hash = \"sha256:3\"\n",
         true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        write("a = 1\n\n" + kBlock + c.trustTables);
        if (c.installed)
            EXPECT_EQ(installer.status(), HookInstallStatus::installed());
        else
            EXPECT_EQ(installer.status(), HookInstallStatus::awaitingTrust(kWaitsForTrust));
    }
}

}  // namespace
}  // namespace corvane
