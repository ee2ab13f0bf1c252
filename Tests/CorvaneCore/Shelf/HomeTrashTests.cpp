/*
 * Checks how a file is moved into a home trash folder: the name it is stored under, the info file
 * written beside it, and what is left behind when the move fails. The fixture points the home and
 * data folders into a temporary root before a trash is made, so the default folder resolves there.
 * The name tests call candidateName alone, and the move tests then use it to work out where a file
 * should have landed. A move reports through its return value, 0 for success or an error number,
 * so failures are compared with errno codes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

#include "Shelf/HomeTrash.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// "é" is two bytes: 127 of them and one "x" make a 255-byte name, the most a file system allows.
std::string longestName() {
    std::string name;
    for (int i = 0; i < 127; ++i) name += "\xC3\xA9";
    return name + "x";
}

// Looks at lead and continuation bytes only, which is enough to notice a name that was cut inside
// a character.
bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110
        // four. For 0xC3, shifting right by 5 gives 6, so 2. A stray continuation byte matches
        // nothing and gives 0.
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        // The second test catches a character cut off at the end, such as a lone 0xC3 as last
        // byte: i + 2 is then past the size. It also keeps the loop below inside the string.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

class HomeTrashTest : public IsolatedTest {
protected:
    // Both variables must be set before defaultFolder() is called. The data folder is deliberately
    // not created, so the first move has to make it.
    void SetUp() override {
        home.setEnv("HOME", home.root().string());
        home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
        shelf = home.root() / "shelf";
        fs::create_directories(shelf);
    }
    fs::path shelf;
};

TEST(HomeTrashNames, CandidatesFitWithTheirInfoExtensionAndCutOnACharacter) {
    struct Row {
        std::string name;
        int attempt;
        std::string expected;
    };
    const std::string longest = longestName();
    // The number goes before the last extension, and a leading dot does not start one. Long names
    // are cut to 245 bytes in all, leaving 10 for the info extension. At attempt 7, " 7" leaves
    // 243 bytes, which would split a two-byte character, so 242 are kept. With " 2.pdf", 239
    // remain and 238 are kept.
    const Row rows[] = {
        {"Report.pdf", 1, "Report.pdf"},
        {"Report.pdf", 2, "Report 2.pdf"},
        {"archive.tar.gz", 3, "archive.tar 3.gz"},
        {".bashrc", 2, ".bashrc 2"},
        {"no extension", 12, "no extension 12"},
        {longest, 1, longest.substr(0, 244)},  // 122 "é" (244 bytes): the 245th byte would split one
        {longest, 7, longest.substr(0, 242) + " 7"},
        {longest.substr(0, 240) + ".pdf", 2, longest.substr(0, 238) + " 2.pdf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " #" + std::to_string(row.attempt));
        const std::string name = HomeTrash::candidateName(row.name, row.attempt);
        EXPECT_EQ(name, row.expected);
        // 10 is the length of ".trashinfo", which is appended to the stored name; the info file's
        // name has to fit in 255 bytes too.
        EXPECT_LE(name.size() + 10, 255u);
        EXPECT_TRUE(validUtf8(name));
    }
}

TEST_F(HomeTrashTest, ALongestNameGoesAtOnceWithItsInfoIntoATrashMadeForIt) {
    const HomeTrash trash(HomeTrash::defaultFolder());
    EXPECT_EQ(trash.folder(), home.root() / "data" / "Trash");
    ASSERT_FALSE(fs::exists(trash.folder()));
    const fs::path file = shelf / longestName();
    writeFile(file, "kept");
    // The time is fixed, but the checks below use only the length of the written date, so the
    // local time zone does not matter.
    ASSERT_EQ(trash.moveToTrash(file, Date{1767225600}), 0);
    // symlink_status looks at the entry itself, so a leftover link would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(modeOf(trash.folder()), 0700u);
    const std::string stored = HomeTrash::candidateName(longestName(), 1);
    // At once: its first name was taken, and no other claim was left behind.
    for (const char* part : {"files", "info"})
        EXPECT_EQ(std::distance(fs::directory_iterator(trash.folder() / part), fs::directory_iterator()), 1) << part;
    EXPECT_EQ(readFile(trash.folder() / "files" / stored), "kept");
    const std::string info = readFile(trash.folder() / "info" / (stored + ".trashinfo"));
    // Joining an empty path adds the trailing slash. The info holds the full original name,
    // percent-encoded byte by byte, although the stored name was shortened; that is how the
    // original name survives.
    std::string escaped = (shelf / "").string();
    for (int i = 0; i < 127; ++i) escaped += "%C3%A9";
    escaped += "x";
    // rfind with position 0 can match at the start only, so this is a prefix check.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + escaped + "\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(info.back(), '\n');
    // With the prefix known, the exact size shows that the date has the expected length and that
    // nothing follows it but the final newline.
    EXPECT_EQ(info.size(),
              std::string("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size() + escaped.size());
}

TEST_F(HomeTrashTest, TheSameNameTwiceGetsAFreeNameAndNothingIsReplaced) {
    const HomeTrash trash(HomeTrash::defaultFolder());
    // Each successful move empties the place on the shelf, so the same path can be written again.
    // The contents tell afterwards which round got which name.
    for (const char* content : {"first", "second", "third"}) {
        writeFile(shelf / "notes.txt", content);
        ASSERT_EQ(trash.moveToTrash(shelf / "notes.txt"), 0);
    }
    EXPECT_EQ(readFile(trash.folder() / "files" / "notes.txt"), "first");
    EXPECT_EQ(readFile(trash.folder() / "files" / "notes 2.txt"), "second");
    EXPECT_EQ(readFile(trash.folder() / "files" / "notes 3.txt"), "third");
    for (const char* name : {"notes.txt", "notes 2.txt", "notes 3.txt"})
        EXPECT_TRUE(fs::exists(trash.folder() / "info" / (std::string(name) + ".trashinfo"))) << name;

    // A folder goes whole; a link goes as the link, never what it points at.
    fs::create_directories(shelf / "folder" / "inner");
    writeFile(shelf / "folder" / "inner" / "a", "a");
    // The link is made before its target exists, which is allowed. The target stays on the shelf
    // and must still be readable after the link has gone.
    fs::create_symlink(shelf / "notes-target", shelf / "link");
    writeFile(shelf / "notes-target", "target");
    ASSERT_EQ(trash.moveToTrash(shelf / "folder"), 0);
    ASSERT_EQ(trash.moveToTrash(shelf / "link"), 0);
    EXPECT_EQ(readFile(trash.folder() / "files" / "folder" / "inner" / "a"), "a");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(trash.folder() / "files" / "link")));
    EXPECT_EQ(readFile(shelf / "notes-target"), "target");
}

TEST_F(HomeTrashTest, FailuresLeaveTheFileWhereItIsAndReturn) {
    const HomeTrash trash(HomeTrash::defaultFolder());
    EXPECT_EQ(trash.moveToTrash(shelf / "never-was"), ENOENT);

    // Every free name taken: the mover gives up after its bounded tries.
    writeFile(shelf / "busy.txt", "busy");
    // The files folder stays empty here: the names are taken by info files alone. So a name counts
    // as taken once its info file exists, even when nothing is stored under it.
    fs::create_directories(trash.folder() / "info");
    fs::create_directories(trash.folder() / "files");
    for (int attempt = 1; attempt <= 200; ++attempt)
        writeFile(trash.folder() / "info" / (HomeTrash::candidateName("busy.txt", attempt) + ".trashinfo"), "");
    EXPECT_EQ(trash.moveToTrash(shelf / "busy.txt"), EEXIST);
    EXPECT_EQ(readFile(shelf / "busy.txt"), "busy");

    // A trash that cannot be made (its place is a file) refuses without touching the file.
    const HomeTrash blocked(home.root() / "blocked");
    writeFile(home.root() / "blocked", "");
    EXPECT_NE(blocked.moveToTrash(shelf / "busy.txt"), 0);
    EXPECT_EQ(readFile(shelf / "busy.txt"), "busy");

    // Another file system: nothing is copied, the file stays, the info claim is taken back.
    struct stat here {
    }, there{};
    // Runs only where /dev/shm exists and is a different device from the shelf; elsewhere this
    // part is skipped. A rename cannot cross file systems and fails with EXDEV.
    if (::stat("/dev/shm", &there) == 0 && ::stat(shelf.c_str(), &here) == 0 && here.st_dev != there.st_dev) {
        // This folder lies outside the test's temporary root, so the process id keeps parallel
        // runs apart and it has to be removed by hand below.
        const HomeTrash elsewhere(fs::path("/dev/shm") / ("corvane-trash-" + std::to_string(::getpid())));
        EXPECT_EQ(elsewhere.moveToTrash(shelf / "busy.txt"), EXDEV);
        EXPECT_EQ(readFile(shelf / "busy.txt"), "busy");
        EXPECT_TRUE(fs::is_empty(elsewhere.folder() / "info"));
        fs::remove_all(elsewhere.folder());
    }
}

}  // namespace
