/*
 * Checks the clean-up of work folders left in the shelf by a run that was cut short, using real
 * files in a temporary home.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Shelf/StaleWorkFolders.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

TEST(StaleWorkFolders, OnlyTheDropBoxsOwnLeftoverFoldersGo) {
    TemporaryHome home;
    // The link targets lie outside the shelf, so following a link while deleting would destroy
    // precious.txt and be noticed at the end.
    const fs::path shelf = home.root() / "Shelf";
    const fs::path outside = home.root() / "outside";
    fs::create_directories(outside);
    writeFile(outside / "precious.txt", "keep");

    // What a killed run leaves: a work folder with a half-written output, and one holding a link out.
    writeFile(shelf / ".corvane-work-a1B2c3" / "Report.pdf", "half");
    fs::create_directories(shelf / ".corvane-work-zZ9yY8");
    fs::create_symlink(outside, shelf / ".corvane-work-zZ9yY8" / "out");
    // What is not a leftover of ours.
    fs::create_symlink(outside, shelf / ".corvane-work-linked");
    writeFile(shelf / ".corvane-work-file", "file");
    fs::create_directories(shelf / ".corvane-work-");
    writeFile(shelf / "Report.pdf", "done");
    fs::create_directories(shelf / "corvane-work-folder");

    // Only real folders with something after the prefix count. The link, the plain file, the bare
    // prefix and the name without its leading dot all stay.
    EXPECT_EQ(removeStaleWorkFolders(shelf), 2);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(shelf)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{".corvane-work-linked", ".corvane-work-file", ".corvane-work-", "Report.pdf",
                                           "corvane-work-folder"}));
    // The link inside the second work folder was removed as a link, and its target kept its
    // content.
    EXPECT_EQ(readFile(outside / "precious.txt"), "keep");
    // With nothing left to remove, or no shelf folder at all, the answer is zero and not an error.
    EXPECT_EQ(removeStaleWorkFolders(shelf), 0);
    EXPECT_EQ(removeStaleWorkFolders(home.root() / "missing"), 0);
}

}  // namespace
