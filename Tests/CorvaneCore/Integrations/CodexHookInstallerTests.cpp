#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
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

TEST_F(CodexHookInstallerTests, BlockInTheMiddleMovesToTheEnd) {
    write("a = 1\n" + kBlock + "b = 2\n\n  \n\t\n");
    installer.install(kHook);
    EXPECT_EQ(read(), "a = 1\nb = 2\n\n" + kBlock);
}

TEST_F(CodexHookInstallerTests, BlockWithoutEndMarkerRunsToTheEnd) {
    EXPECT_EQ(
        CodexHookInstaller::removingManagedBlock("a = 1\n# >>> corvane hooks (managed block \xe2\x80\x94 do not edit)\n"
                                                 "[[hooks.Stop]]\nz = 2\n"),
        "a = 1\n");
}

TEST_F(CodexHookInstallerTests, FormerBlockAndTwoBlocks) {
    const std::string former =
        "# >>> tessivar hooks (managed block \xe2\x80\x94 do not edit)\n[[hooks.Stop]]\nx = 1\n# <<< tessivar hooks\n";
    write("a = 1\n" + former);
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
    installer.uninstall();
    EXPECT_EQ(read(), "a = 1\n");

    write(kBlock + "mid = 1\n" + former);
    installer.uninstall();
    EXPECT_EQ(read(), "mid = 1\n" + former) << "only the first block goes";
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
}

TEST_F(CodexHookInstallerTests, StrayMentionIsAConflict) {
    write("notify = [\"/home/me/.corvane/bin/corvane-hook\"]\n");
    EXPECT_EQ(installer.status(), HookInstallStatus::conflict("unmanaged Corvane entries in " + config.string()));
    installer.install(kHook);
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

}  // namespace
}  // namespace corvane
