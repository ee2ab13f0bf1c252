/*
 * Checks how dropped files and folders are packed into a zip archive, and what remains on disk
 * when packing fails. Each test builds its inputs in a temporary folder, calls the packer, then
 * lists the archive with zipinfo or unpacks it with unzip, so the result is judged by other
 * programs. Failures are compared by their case, and the folder is inspected afterwards for
 * leftovers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Zip/DropBundleWork.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

using Failure = DropWork::Failure;

// GoogleTest makes a new fixture for each test, so every test starts with its own folder and no
// archive in it.
class DropBundleWorkTest : public ::testing::Test {
protected:
    fs::path make(const fs::path& relative, std::string_view bytes = "words\n") {
        // Inputs live under "in" while archives go beside it. A failed run must therefore leave
        // "in" as the folder's only entry, which the failure test counts on.
        const fs::path path = folder.path() / "in" / relative;
        fs::create_directories(path.parent_path());
        test::writeFile(path, bytes);
        return path;
    }
    fs::path archive(const std::string& name = "Archive.zip") { return folder.path() / name; }

    // The archive's entries as zipinfo lists them, one line each: mode, then name.
    static std::vector<std::string> entries(const fs::path& zip) {
        // The exit status is only expected, not asserted, since a function that returns a value
        // can't use ASSERT. After a failure the listing is still parsed and the comparison fails
        // as well.
        const test::ChildRun run = test::ChildProcess::run("zipinfo", {zip.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        std::vector<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            // Entry lines start with the mode ("drwx", "-rw-", "lrwx"); the name is the last field.
            if (line.size() < 10 || (line[0] != 'd' && line[0] != '-' && line[0] != 'l')) continue;
            // Eight fields come before the name, which may hold spaces itself.
            std::istringstream fields(line);
            std::string field;
            // Skips mode, version, system, size, type, method, date and time. Reading the rest as
            // one line keeps "Archive/readme 2" whole, where another >> would stop at the space.
            for (int i = 0; i < 8; ++i) fields >> field;
            std::string name;
            std::getline(fields >> std::ws, name);
            lines.push_back(line.substr(0, 1) + " " + name);
        }
        // Sorting makes the order in the archive irrelevant. By byte value "-" comes before "d"
        // and "d" before "l", so expected lists give files, then folders, then links, with
        // capitals ahead of small letters in each group.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Returns the case of the failure thrown. If nothing is thrown the test is already marked
    // failed, and noWords is returned only because a value is needed; no row here expects it.
    static Failure::Case failureOf(const std::vector<PictureInput>& inputs, const fs::path& at) {
        try {
            DropBundleWork::zip(inputs, at);
        } catch (const Failure& failure) {
            return failure.failure();
        }
        ADD_FAILURE() << "no failure";
        return Failure::Case::noWords;
    }

    test::TemporaryFolder folder;
};

TEST_F(DropBundleWorkTest, OneFolderIsTheSingleTopEntry) {
    make("Plans/floor.txt");
    make("Plans/rooms/kitchen.txt", "tiles\n");
    // A folder without files has no path to imply it, so it survives only if folders get entries
    // of their own.
    fs::create_directories(folder.path() / "in/Plans/empty");
    DropBundleWork::zip({PictureInput::ofFile(folder.path() / "in/Plans")}, archive("Plans.zip"));

    EXPECT_EQ(entries(archive("Plans.zip")),
              (std::vector<std::string>{"- Plans/floor.txt", "- Plans/rooms/kitchen.txt", "d Plans/", "d Plans/empty/",
                                        "d Plans/rooms/"}));
    // unzip reads back the same bytes.
    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    const test::ChildRun run =
        test::ChildProcess::run("unzip", {"-q", archive("Plans.zip").string(), "-d", out.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(test::readFile(out / "Plans/rooms/kitchen.txt"), "tiles\n");
}

TEST_F(DropBundleWorkTest, LinksAreStoredAsLinksNeverFollowed) {
    make("home/.ssh/id_ed25519", "PRIVATE KEY\n");
    make("Project/readme.txt");
    // One link is absolute and leads to a folder outside the dropped one, the other is relative
    // and stays inside. Following the first would pull the key file into the archive.
    fs::create_symlink(folder.path() / "in/home/.ssh", folder.path() / "in/Project/keys");
    fs::create_symlink("readme.txt", folder.path() / "in/Project/shortcut");
    DropBundleWork::zip({PictureInput::ofFile(folder.path() / "in/Project")}, archive("Project.zip"));

    const auto listed = entries(archive("Project.zip"));
    EXPECT_EQ(listed,
              (std::vector<std::string>{"- Project/readme.txt", "d Project/", "l Project/keys", "l Project/shortcut"}));
    const test::ChildRun read =
        test::ChildProcess::run("unzip", {"-p", archive("Project.zip").string(), "Project/keys"});
    // For a link the entry's content is its target path, so unzip -p prints the path and nothing
    // from the folder behind it.
    EXPECT_EQ(read.out, (folder.path() / "in/home/.ssh").string());
    EXPECT_EQ(test::readFile(archive("Project.zip")).find("PRIVATE KEY"), std::string::npos);

    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    ASSERT_EQ(test::ChildProcess::run("unzip", {"-q", archive("Project.zip").string(), "-d", out.string()}).exitStatus,
              0);
    EXPECT_TRUE(fs::is_symlink(out / "Project/shortcut"));
    EXPECT_EQ(fs::read_symlink(out / "Project/shortcut"), "readme.txt");
}

TEST_F(DropBundleWorkTest, SeveralInputsGoIntoOneFolderNamedAfterTheArchive) {
    const fs::path report = make("a/Report.pdf");
    // Differs from the first report only in case. Such names would collide on a file system that
    // ignores case, so the later one is numbered, as "readme" is after "README".
    const fs::path other = make("b/report.PDF");
    const fs::path notes = make("c/Notes/page.txt");
    const fs::path plain = make("d/README");
    const fs::path plainAgain = make("e/readme");
    DropBundleWork::zip(
        {PictureInput::ofFile(report), PictureInput::ofFile(other), PictureInput::ofFile(notes.parent_path()),
         PictureInput::ofFile(plain), PictureInput::ofFile(plainAgain)},
        archive());
    EXPECT_EQ(
        entries(archive()),
        (std::vector<std::string>{"- Archive/Notes/page.txt", "- Archive/README", "- Archive/Report.pdf",
                                  "- Archive/readme 2", "- Archive/report 2.PDF", "d Archive/", "d Archive/Notes/"}));
}

// Names are compared without regard to case, yet each keeps its own spelling. The number goes
// before the last extension only, so the second "a.tar.gz" becomes "A.tar 2.gz", and a third
// "Notes" gets 3.
TEST_F(DropBundleWorkTest, NamesCountFromTwoForEveryInput) {
    EXPECT_EQ(
        DropBundleWork::memberNames({"Notes", "notes", "NOTES", "Report.pdf", "report.PDF", "a.tar.gz", "A.tar.gz"}),
        (std::vector<std::string>{"Notes", "notes 2", "NOTES 3", "Report.pdf", "report 2.PDF", "a.tar.gz",
                                  "A.tar 2.gz"}));
}

TEST_F(DropBundleWorkTest, FailuresLeaveNoArchive) {
    const fs::path file = make("file.txt");
    const fs::path locked = make("locked.txt");
    ::chmod(locked.c_str(), 0);
    // Root can read a file whose mode is 0, so the rows that need an unreadable file are added
    // only when access is really denied.
    const bool rootReads = ::access(locked.c_str(), R_OK) == 0;
    struct Row {
        std::string what;
        std::vector<PictureInput> inputs;
        Failure::Case failure;
    };
    // The same missing file gives a different case by count: unwritable when it is the sole input,
    // unreadable when it is one of two. Picture data is refused even beside a good file, as only
    // files and folders can be packed.
    std::vector<Row> rows = {
        {"nothing", {}, Failure::Case::unreadable},
        {"picture data",
         {PictureInput::ofFile(file), PictureInput::ofData("\x89PNG", "Pasted.png")},
         Failure::Case::unreadable},
        {"one missing item", {PictureInput::ofFile(folder.path() / "gone.txt")}, Failure::Case::unwritable},
        {"a missing item of two",
         {PictureInput::ofFile(file), PictureInput::ofFile(folder.path() / "gone.txt")},
         Failure::Case::unreadable},
    };
    if (!rootReads) {
        rows.push_back({"one unreadable item", {PictureInput::ofFile(locked)}, Failure::Case::unwritable});
        rows.push_back({"an unreadable item of two",
                        {PictureInput::ofFile(file), PictureInput::ofFile(locked)},
                        Failure::Case::unreadable});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(failureOf(row.inputs, archive()), row.failure);
        EXPECT_FALSE(fs::exists(archive()));
        // One entry means just "in" is left, so a partly written archive under some other name
        // would be caught too.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

TEST_F(DropBundleWorkTest, NeverReplacesAnArchiveThere) {
    const fs::path file = make("file.txt");
    // The archive's path is taken before the call. Both the failure and the old bytes are checked,
    // since an error raised after overwriting would still lose the file.
    test::writeFile(archive(), "taken");
    EXPECT_EQ(failureOf({PictureInput::ofFile(file)}, archive()), Failure::Case::unwritable);
    EXPECT_EQ(test::readFile(archive()), "taken");
}

}  // namespace
