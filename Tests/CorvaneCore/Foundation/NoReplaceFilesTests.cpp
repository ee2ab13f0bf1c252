/*
 * Checks moving and copying of files and folders that must never overwrite a target, on one file
 * system and between two. The helpers build a tree with fixed modes and times and compare a copy
 * with those same values, so makeTree and expectSameTree have to change together.
 * OtherFileSystemFolder supplies the second file system, where a rename is not possible and the
 * data must be copied. Failures are checked as closely as successes: the source stays and no
 * partial target is left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include "Foundation/NoReplaceFiles.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// Looks at a link itself and not at its target. If lstat fails, the test is marked as failed and
// the caller gets a zeroed struct.
struct stat lstatOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets access and modification time alike. Without AT_SYMLINK_NOFOLLOW the call for root-link
// would act on "/" instead of the link. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void setTimes(const fs::path& path, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A folder on another file system than the test's home: /dev/shm is a tmpfs.
class OtherFileSystemFolder {
public:
    OtherFileSystemFolder() {
        // mkdtemp writes the final name over the X's in place. If it fails, path_ stays empty,
        // which the tests check before they use the folder.
        std::string pattern = "/dev/shm/corvane-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~OtherFileSystemFolder() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A small tree: a 0640 file, a link to "/", a read-only folder with a file, all with set times.
void makeTree(const fs::path& root) {
    fs::create_directories(root / "locked");
    writeFile(root / "notes.txt", "notes");
    ::chmod((root / "notes.txt").c_str(), 0640);
    writeFile(root / "locked" / "inner.bin", std::string(70000, 'x'));
    fs::create_symlink("/", root / "root-link");
    // The times are set from the inside out: a new entry renews its folder's modification time, so
    // "locked" is stamped after inner.bin and the root last of all.
    setTimes(root / "notes.txt", 1'600'000'000, 123'456'789);
    setTimes(root / "root-link", 1'500'000'000, 0);
    setTimes(root / "locked" / "inner.bin", 1'400'000'000, 5);
    ::chmod((root / "locked").c_str(), 0555);
    setTimes(root / "locked", 1'300'000'000, 0);
    setTimes(root, 1'200'000'000, 0);
}

// Access times are left out, since merely reading a file may change them. A copy passes only if it
// gives a folder its mode and time after filling it: an ordinary user cannot create inner.bin in a
// folder that is already 0555, and the new entry would renew the time.
void expectSameTree(const fs::path& copy) {
    EXPECT_EQ(readFile(copy / "notes.txt"), "notes");
    EXPECT_EQ(lstatOf(copy / "notes.txt").st_mode & 07777, 0640u);
    EXPECT_EQ(lstatOf(copy / "notes.txt").st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(lstatOf(copy / "notes.txt").st_mtim.tv_nsec, 123'456'789);
    ASSERT_TRUE(fs::is_symlink(copy / "root-link"));
    EXPECT_EQ(fs::read_symlink(copy / "root-link"), "/");
    EXPECT_EQ(lstatOf(copy / "root-link").st_mtim.tv_sec, 1'500'000'000);
    EXPECT_EQ(readFile(copy / "locked" / "inner.bin"), std::string(70000, 'x'));
    EXPECT_EQ(lstatOf(copy / "locked" / "inner.bin").st_mtim.tv_sec, 1'400'000'000);
    EXPECT_EQ(lstatOf(copy / "locked").st_mode & 07777, 0555u);
    EXPECT_EQ(lstatOf(copy / "locked").st_mtim.tv_sec, 1'300'000'000);
    EXPECT_EQ(lstatOf(copy).st_mtim.tv_sec, 1'200'000'000);
}

// An ordinary user cannot delete entries from a 0555 folder, so tests call this at the end to let
// the tree be removed.
void openUp(const fs::path& root) { ::chmod((root / "locked").c_str(), 0755); }

}  // namespace

class NoReplaceFilesTest : public IsolatedTest {};

TEST_F(NoReplaceFilesTest, MovesWithinOneFileSystem) {
    writeFile(home.root() / "invoice.pdf", "pdf");
    auto error = moveNoReplace(home.root() / "invoice.pdf", home.root() / "moved.pdf");
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(fs::exists(home.root() / "invoice.pdf"));
    EXPECT_EQ(readFile(home.root() / "moved.pdf"), "pdf");
}

TEST_F(NoReplaceFilesTest, NeverReplacesWhatIsThere) {
    struct Case {
        const char* name;
        bool sourceIsFolder;
        bool targetIsFolder;
        bool copy;
    };
    // A plain rename would silently replace the target in two of these moves, file onto file and
    // folder onto empty folder. All six cases must give the same error, whatever the types on
    // either side.
    const Case cases[] = {
        {"move file onto file", false, false, false},  {"move file onto folder", false, true, false},
        {"move folder onto file", true, false, false}, {"move folder onto empty folder", true, true, false},
        {"copy file onto file", false, false, true},   {"copy folder onto folder", true, true, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path from = home.root() / ("from" + std::to_string(round));
        // The counter advances only after both names are built, so a case gets a matching pair
        // such as from0 and to0.
        fs::path to = home.root() / ("to" + std::to_string(round++));
        if (c.sourceIsFolder) {
            fs::create_directory(from);
            writeFile(from / "inside", "source");
        } else {
            writeFile(from, "source");
        }
        if (c.targetIsFolder)
            fs::create_directory(to);
        else
            writeFile(to, "target");
        auto error = c.copy ? copyNoReplace(from, to) : moveNoReplace(from, to);
        EXPECT_EQ(error, std::errc::file_exists);
        EXPECT_TRUE(fs::exists(from));
        // An empty folder must stay empty: "inside" may not have been put into it.
        if (c.targetIsFolder)
            EXPECT_TRUE(fs::is_empty(to));
        else
            EXPECT_EQ(readFile(to), "target");
    }
}

TEST_F(NoReplaceFilesTest, MissingSourceFails) {
    EXPECT_EQ(moveNoReplace(home.root() / "gone", home.root() / "there"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(copyNoReplace(home.root() / "gone", home.root() / "there"), std::errc::no_such_file_or_directory);
    // Asks about the name itself; a plain exists follows links and would miss a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.root() / "there")));
}

TEST_F(NoReplaceFilesTest, MovesAcrossFileSystemsKeepingLinksModesAndTimes) {
    OtherFileSystemFolder other;
    ASSERT_FALSE(other.path().empty()) << "no folder on /dev/shm";
    // On a single device the move could be a mere rename, and the copying would go untested.
    ASSERT_NE(lstatOf(other.path()).st_dev, lstatOf(home.root()).st_dev) << "/dev/shm is not another file system";

    makeTree(home.root() / "tree");
    auto error = moveNoReplace(home.root() / "tree", other.path() / "tree");
    ASSERT_FALSE(error) << error.message();
    // The source must be gone entirely, including the 0555 folder, whose entries an ordinary user
    // can unlink only after its mode is widened.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.root() / "tree")));
    expectSameTree(other.path() / "tree");

    // And back: the same rules the other way; a single file too.
    error = moveNoReplace(other.path() / "tree", home.root() / "back");
    ASSERT_FALSE(error) << error.message();
    expectSameTree(home.root() / "back");
    EXPECT_FALSE(fs::exists(other.path() / "tree"));

    writeFile(other.path() / "one.txt", "one");
    EXPECT_FALSE(moveNoReplace(other.path() / "one.txt", home.root() / "one.txt"));
    EXPECT_EQ(readFile(home.root() / "one.txt"), "one");
    EXPECT_FALSE(fs::exists(other.path() / "one.txt"));
    // Only the tree in the home needs this; the one on /dev/shm was moved away again.
    openUp(home.root() / "back");
}

TEST_F(NoReplaceFilesTest, MovesAcrossFileSystemsKeepingHoles) {
    OtherFileSystemFolder other;
    ASSERT_FALSE(other.path().empty()) << "no folder on /dev/shm";
    // 256 MiB. image.raw therefore claims 512 MiB but holds only ten bytes of data, "head" and
    // "middle".
    constexpr off_t kGap = 256LL << 20;
    // Data, a hole, data, and a hole at the end; and a file that is one hole.
    struct Row {
        const char* name;
        std::vector<std::pair<off_t, std::string>> pieces;
        off_t size;
    };
    const Row rows[] = {
        {"image.raw", {{0, "head"}, {kGap, "middle"}}, 2 * kGap},
        {"empty.raw", {}, kGap},
        {"dense.bin", {{0, std::string(100000, 'd')}}, 100000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path from = home.root() / row.name;
        {
            // The inner block closes the descriptor before the file is moved.
            UniqueFd fd(::open(from.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ASSERT_TRUE(fd);
            // Writing at an offset beyond the end leaves a hole in between.
            for (const auto& [at, bytes] : row.pieces)
                ASSERT_EQ(::pwrite(fd.get(), bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
            // Extends the file without writing, which makes the hole at the end and the whole of
            // empty.raw. dense.bin already has its size and does not change.
            ASSERT_EQ(::ftruncate(fd.get(), row.size), 0);
        }
        const fs::path to = other.path() / row.name;
        const auto error = moveNoReplace(from, to);
        ASSERT_FALSE(error) << error.message();
        const struct stat moved = lstatOf(to);
        EXPECT_EQ(moved.st_size, row.size);
        // Blocks of 512 bytes: a few pages of data at most, never the holes.
        EXPECT_LT(moved.st_blocks * 512, 1 << 20);
        UniqueFd fd(::open(to.c_str(), O_RDONLY | O_CLOEXEC));
        // Data must be found at its old offset, so the holes before it have kept their length.
        for (const auto& [at, bytes] : row.pieces) {
            std::string read(bytes.size(), '\0');
            ASSERT_EQ(::pread(fd.get(), read.data(), read.size(), at), static_cast<ssize_t>(read.size()));
            EXPECT_EQ(read, bytes);
        }
        // Starts as 1, so that a byte that was never read cannot pass for the zero of a hole.
        char zero = 1;
        ASSERT_EQ(::pread(fd.get(), &zero, 1, row.size - 1), 1);
        // The last byte lies in a hole for image.raw and empty.raw and reads as zero. dense.bin is
        // exactly 100000 bytes, not more, so its last byte must be "d".
        EXPECT_EQ(zero, row.pieces.empty() || row.size > 100000 ? '\0' : 'd');
    }
}

TEST_F(NoReplaceFilesTest, CrossingMoveOntoExistingTargetLeavesBothAlone) {
    OtherFileSystemFolder other;
    ASSERT_FALSE(other.path().empty());
    writeFile(other.path() / "a.txt", "mine");
    writeFile(home.root() / "a.txt", "theirs");
    // Between two file systems there is no rename to refuse an existing target, yet the answer
    // must be the same.
    EXPECT_EQ(moveNoReplace(other.path() / "a.txt", home.root() / "a.txt"), std::errc::file_exists);
    EXPECT_EQ(readFile(other.path() / "a.txt"), "mine");
    EXPECT_EQ(readFile(home.root() / "a.txt"), "theirs");
}

TEST_F(NoReplaceFilesTest, CopyKeepsTheTreeAndTheSource) {
    makeTree(home.root() / "tree");
    auto error = copyNoReplace(home.root() / "tree", home.root() / "copy");
    ASSERT_FALSE(error) << error.message();
    expectSameTree(home.root() / "copy");
    // The source is compared as well: copying may not alter its modes or modification times.
    expectSameTree(home.root() / "tree");
    openUp(home.root() / "copy");
    openUp(home.root() / "tree");
}

TEST_F(NoReplaceFilesTest, FailedCopyLeavesNothingBehind) {
    // A socket cannot be copied; it sits after a read-only folder that was already complete.
    makeTree(home.root() / "tree");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (home.root() / "tree" / "zz.sock").string();
    // Strictly smaller, so that a zero byte is left after the path; string::copy adds none, and
    // the zeroed address supplies it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    EXPECT_EQ(copyNoReplace(home.root() / "tree", home.root() / "copy"), std::errc::not_supported);
    // The unfinished copy may already hold a 0555 folder, which an ordinary user has to make
    // writable before it can be emptied and removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.root() / "copy")));

    OtherFileSystemFolder other;
    ASSERT_FALSE(other.path().empty());
    EXPECT_EQ(moveNoReplace(home.root() / "tree", other.path() / "tree"), std::errc::not_supported);
    EXPECT_FALSE(fs::exists(fs::symlink_status(other.path() / "tree")));
    // A failed move must not have begun to remove its source.
    EXPECT_TRUE(fs::exists(home.root() / "tree" / "zz.sock"));
    openUp(home.root() / "tree");
}

TEST_F(NoReplaceFilesTest, ByteCountDoesNotFollowLinks) {
    fs::create_directories(home.root() / "folder" / "sub");
    writeFile(home.root() / "folder" / "a", std::string(1000, 'a'));
    writeFile(home.root() / "folder" / "sub" / "b", std::string(24, 'b'));
    writeFile(home.root() / "big", std::string(100000, 'c'));
    fs::create_symlink(home.root() / "big", home.root() / "folder" / "link");
    fs::create_directory_symlink("/", home.root() / "folder" / "root");
    // Only the bytes of regular files count, 1000 and 24. Following "link" would add 100000, and
    // following "root" would walk the whole system. The folders and the links add nothing for
    // themselves.
    EXPECT_EQ(byteCountNoFollow(home.root() / "folder"), 1000 + 24);
    EXPECT_EQ(byteCountNoFollow(home.root() / "big"), 100000);
    // A missing path counts as zero and is not an error.
    EXPECT_EQ(byteCountNoFollow(home.root() / "nothing"), 0);
}
