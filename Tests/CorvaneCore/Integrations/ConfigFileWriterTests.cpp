/*
 * Exercises ConfigFileWriter on real files below the fixture's home root, checking content,
 * permission bits, links and leftover entries afterwards. A replace is expected to go through a
 * link to the file behind it, to keep the mode of an existing file, and to save the earlier text
 * once in a .corvane.bak file beside the path it was given. Failures must surface as FileError and
 * leave what was there in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "Foundation/AtomicFile.hpp"
#include "Integrations/ConfigFileWriter.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class ConfigFileWriterTests : public test::IsolatedTest {
protected:
    fs::path path(const char* relative) const { return home.root() / relative; }
    // Counts direct entries, dot files included, so a temporary file left behind shows up as one
    // too many.
    size_t entriesIn(const fs::path& folder) const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
};

TEST_F(ConfigFileWriterTests, NewFileInANewFolder) {
    auto file = path(".claude/settings.json");
    ConfigFileWriter::replace(file, "{}");
    EXPECT_EQ(test::readFile(file), "{}");
    EXPECT_EQ(test::modeOf(file), 0600u);
    EXPECT_FALSE(fs::exists(path(".claude/settings.json.corvane.bak"))) << "nothing to back up";
    EXPECT_EQ(entriesIn(file.parent_path()), 1u) << "no temporary file is left";
}

TEST_F(ConfigFileWriterTests, KeepsModeAndBacksUpOnce) {
    auto file = path("config.toml");
    test::writeFile(file, "original");
    ::chmod(file.c_str(), 0644);
    ConfigFileWriter::replace(file, "second");
    EXPECT_EQ(test::readFile(file), "second");
    EXPECT_EQ(test::modeOf(file), 0644u);
    auto backup = path("config.toml.corvane.bak");
    EXPECT_EQ(test::readFile(backup), "original");
    // The backup does not take over 0644 from the file; only the owner may read it.
    EXPECT_EQ(test::modeOf(backup), 0600u);

    // The second replace tells a backup of the first text from one of the latest: a refreshed
    // backup would now hold "second".
    ConfigFileWriter::replace(file, "third");
    EXPECT_EQ(test::readFile(file), "third");
    EXPECT_EQ(test::readFile(backup), "original") << "the backup is never updated";
}

TEST_F(ConfigFileWriterTests, WritesThroughALinkAndBacksUpBesideTheLink) {
    fs::create_directories(path("dotfiles/claude"));
    fs::create_directories(path(".claude"));
    auto real = path("dotfiles/claude/settings.json");
    test::writeFile(real, "old");
    auto link = path(".claude/settings.json");
    fs::create_symlink(real, link);

    ConfigFileWriter::replace(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readFile(real), "new");
    EXPECT_EQ(test::readFile(path(".claude/settings.json.corvane.bak")), "old");
    // The folder behind the link gains nothing: a backup or temporary file there would also raise
    // its entry count to 2.
    EXPECT_FALSE(fs::exists(path("dotfiles/claude/settings.json.corvane.bak")));
    EXPECT_EQ(entriesIn(path("dotfiles/claude")), 1u);
}

TEST_F(ConfigFileWriterTests, DanglingRelativeLinkIsCreatedWhereItPoints) {
    fs::create_directories(path(".codex"));
    fs::create_directories(path("shared"));
    auto link = path(".codex/config.toml");
    fs::create_symlink("../shared/codex.toml", link);
    // Paths compare by their parts, so this also pins that the relative target is joined to the
    // link's folder with its ".." left in.
    EXPECT_EQ(ConfigFileWriter::realFile(link), path(".codex/../shared/codex.toml"));

    ConfigFileWriter::replace(link, "x = 1\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readFile(path("shared/codex.toml")), "x = 1\n");
    EXPECT_EQ(test::readFile(link), "x = 1\n");
}

TEST_F(ConfigFileWriterTests, LinkLoopFailsWithELOOP) {
    // Each link points at the other, so following them never reaches a file.
    fs::create_symlink(path("b"), path("a"));
    fs::create_symlink(path("a"), path("b"));
    try {
        ConfigFileWriter::replace(path("a"), "x");
        FAIL() << "a loop of links was written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber, ELOOP);
    }
    EXPECT_TRUE(fs::is_symlink(path("a")));
    EXPECT_TRUE(fs::is_symlink(path("b")));
}

TEST_F(ConfigFileWriterTests, LinkAtTheBackupPlaceIsReplacedByARealBackup) {
    auto file = path("settings.json");
    test::writeFile(file, "before");
    auto victim = path("victim.txt");
    test::writeFile(victim, "untouched");
    // A plain write to the backup path would follow this link and put "before" into victim.txt.
    fs::create_symlink(victim, path("settings.json.corvane.bak"));

    ConfigFileWriter::replace(file, "after");
    EXPECT_FALSE(fs::is_symlink(path("settings.json.corvane.bak")));
    EXPECT_EQ(test::readFile(path("settings.json.corvane.bak")), "before");
    EXPECT_EQ(test::readFile(victim), "untouched");
}

TEST_F(ConfigFileWriterTests, CreatePrivateFileRefusesAnExistingPath) {
    auto file = path("taken");
    test::writeFile(file, "mine");
    try {
        ConfigFileWriter::createPrivateFile(file, "theirs");
        FAIL() << "an existing file was overwritten";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber, EEXIST);
    }
    EXPECT_EQ(test::readFile(file), "mine");

    auto fresh = path("fresh");
    ::umask(077);
    ConfigFileWriter::createPrivateFile(fresh, "data");
    ::umask(022);
    EXPECT_EQ(test::modeOf(fresh), 0600u);
    EXPECT_EQ(test::readFile(fresh), "data");
}

TEST_F(ConfigFileWriterTests, AFolderInTheWayFailsAndLeavesNothing) {
    auto file = path("settings.json");
    // A folder with something in it sits at the very path to be written, so no file can take its
    // place.
    fs::create_directories(file / "inner");
    EXPECT_THROW(ConfigFileWriter::replace(file, "x"), FileError);
    EXPECT_TRUE(fs::is_directory(file));
    // Scans only the folder that holds the target. The backup suffix .corvane.bak does not match
    // the searched text, which ends in a hyphen.
    for (const auto& item : fs::directory_iterator(home.root()))
        EXPECT_EQ(item.path().filename().string().find(".corvane-"), std::string::npos) << "temporary file left";
}

}  // namespace
}  // namespace corvane
