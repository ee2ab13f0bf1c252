/*
 * Exercises copying the hook program to its place under the home folder, finding the program to
 * copy beside the running executable, and deciding when the copy is out of date. The fixture
 * builds an app folder with both programs inside an isolated home but leaves the destination
 * empty, so a test that needs a copy stages it first. Refreshing acts only on a copy that is
 * already there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/AtomicFile.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class HookBinaryStagerTests : public test::IsolatedTest {
protected:
    void SetUp() override {
        appFolder = home.root() / "app" / "bin";
        fs::create_directories(appFolder);
        executable = appFolder / "corvane-setup";
        test::writeFile(executable, "setup");
        source = appFolder / "corvane-hook";
        // The source gets mode 0700 while the copy is expected to have 0755, so staging has to set
        // the mode itself and cannot just carry it over. The text is as long as "hook build 2",
        // which lets later tests change the bytes without changing the size.
        test::writeFile(source, "hook build 1");
        ::chmod(source.c_str(), 0700);
        destination = HookBinaryStager::defaultStagedURL();
    }
    fs::path appFolder, executable, source, destination;
};

TEST_F(HookBinaryStagerTests, DefaultPlace) {
    EXPECT_EQ(destination, home.root() / ".corvane" / "bin" / "corvane-hook");
}

TEST_F(HookBinaryStagerTests, StageCreatesPrivateFoldersAndAnExecutableCopy) {
    EXPECT_EQ(HookBinaryStager::stage(source, destination), destination);
    EXPECT_EQ(test::readFile(destination), "hook build 1");
    EXPECT_EQ(test::modeOf(destination), 0755u);
    // Folders that staging has to create are closed to other users, although the file inside them
    // is 0755.
    EXPECT_EQ(test::modeOf(home.root() / ".corvane"), 0700u);
    EXPECT_EQ(test::modeOf(home.root() / ".corvane" / "bin"), 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

// Staging sets the mode of folders it makes itself; one that was there before is not tightened to
// 0700.
TEST_F(HookBinaryStagerTests, ExistingFolderKeepsItsMode) {
    fs::create_directories(destination.parent_path());
    ::chmod(destination.parent_path().c_str(), 0755);
    HookBinaryStager::stage(source, destination);
    EXPECT_EQ(test::modeOf(destination.parent_path()), 0755u);
}

// Whatever stands at the destination gives way to a regular file: an older file together with its
// mode, a folder with contents, and a symbolic link.
TEST_F(HookBinaryStagerTests, StagingReplacesFilesFoldersAndLinks) {
    fs::create_directories(destination.parent_path());
    test::writeFile(destination, "old");
    ::chmod(destination.c_str(), 0600);
    HookBinaryStager::stage(source, destination);
    EXPECT_EQ(test::readFile(destination), "hook build 1");
    EXPECT_EQ(test::modeOf(destination), 0755u);

    fs::remove(destination);
    // The inner folder matters: fs::remove fails on a folder that is not empty, and a file cannot
    // be renamed over a folder, so staging has to clear the whole tree.
    fs::create_directories(destination / "inner");
    HookBinaryStager::stage(source, destination);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destination)));

    auto elsewhere = home.root() / "elsewhere";
    test::writeFile(elsewhere, "keep me");
    fs::remove(destination);
    fs::create_symlink(elsewhere, destination);
    HookBinaryStager::stage(source, destination);
    // symlink_status does not follow links, so a link left in place would fail here even though it
    // points to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destination)));
    EXPECT_EQ(test::readFile(elsewhere), "keep me") << "never written through a link";
}

// The failure has to come before the existing copy is touched, otherwise a missing source would
// cost the user a working hook.
TEST_F(HookBinaryStagerTests, StageFailsForAMissingSourceAndLeavesTheCopy) {
    HookBinaryStager::stage(source, destination);
    EXPECT_THROW(HookBinaryStager::stage(appFolder / "missing", destination), FileError);
    EXPECT_EQ(test::readFile(destination), "hook build 1");
}

// The hook is looked for in the executable's own folder. An absent executable path or a folder
// without a hook gives an empty result, not an error.
TEST_F(HookBinaryStagerTests, Locate) {
    EXPECT_FALSE(HookBinaryStager::locateSourceHook(std::nullopt));
    EXPECT_EQ(HookBinaryStager::locateSourceHook(executable), source);
    EXPECT_FALSE(HookBinaryStager::locateSourceHook(home.root() / "nowhere" / "corvane-setup"));

    // Reached through a link: the hook is looked up beside the link's target.
    auto links = home.root() / "links";
    fs::create_directories(links);
    fs::create_symlink(executable, links / "corvane-setup");
    EXPECT_EQ(HookBinaryStager::locateSourceHook(links / "corvane-setup"), source);
    // With a hook beside the link as well, the answer must not change: the link is resolved before
    // its folder is taken.
    test::writeFile(links / "corvane-hook", "decoy");
    EXPECT_EQ(HookBinaryStager::locateSourceHook(links / "corvane-setup"), source);
}

// A missing copy counts as outdated, and so does a missing source even though the copy exists.
// Otherwise size and bytes both have to agree.
TEST_F(HookBinaryStagerTests, Outdated) {
    EXPECT_TRUE(HookBinaryStager::isOutdated(source, destination));
    HookBinaryStager::stage(source, destination);
    EXPECT_FALSE(HookBinaryStager::isOutdated(source, destination));
    test::writeFile(destination, "hook build 2");  // same size, other bytes
    EXPECT_TRUE(HookBinaryStager::isOutdated(source, destination));
    test::writeFile(destination, "hook build 1 but longer");
    EXPECT_TRUE(HookBinaryStager::isOutdated(source, destination));
    EXPECT_TRUE(HookBinaryStager::isOutdated(appFolder / "missing", destination));
}

TEST_F(HookBinaryStagerTests, RefreshOnlyWhenStagedAndOutdated) {
    EXPECT_FALSE(HookBinaryStager::refreshIfInstalled(executable, destination)) << "never a first copy";
    EXPECT_FALSE(fs::exists(destination));

    HookBinaryStager::stage(source, destination);
    // A new file renamed over the copy would have another inode number. The contents are identical
    // either way, so they could not show whether a replacement took place.
    struct stat before {};
    ::stat(destination.c_str(), &before);
    EXPECT_FALSE(HookBinaryStager::refreshIfInstalled(executable, destination));
    struct stat after {};
    ::stat(destination.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "an identical copy is not written";

    test::writeFile(source, "hook build 2");
    EXPECT_TRUE(HookBinaryStager::refreshIfInstalled(executable, destination));
    EXPECT_EQ(test::readFile(destination), "hook build 2");
    // Without an executable path there is no source to look up, so the copy stays as it is and the
    // result is false.
    EXPECT_FALSE(HookBinaryStager::refreshIfInstalled(std::nullopt, destination));
}

}  // namespace
}  // namespace corvane
