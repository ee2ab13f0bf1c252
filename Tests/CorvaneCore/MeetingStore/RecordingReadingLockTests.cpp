// The reading lock of a call folder: held only while a live reader, of this process or another,
// holds its file; a missing file, a stale one or a link in its place is not a lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "Foundation/ChildProcess.hpp"
#include "Foundation/UniqueFd.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

UniqueFd lockFile(const fs::path& file, int how) {
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd);
    EXPECT_EQ(::flock(fd.get(), how | LOCK_NB), 0);
    return fd;
}

TEST(RecordingReadingLock, OnlyALiveReadersLockCounts) {
    TemporaryFolder temporary;
    const fs::path folder = temporary.path() / "2024-05-02 10.15 – Recording";
    fs::create_directories(folder);
    const fs::path file = folder / RecordingReadingLock::fileName;

    // No file.
    EXPECT_FALSE(RecordingReadingLock::isHeld(folder));
    // A reader that died left its file behind.
    std::ofstream(file).put('\n');
    EXPECT_FALSE(RecordingReadingLock::isHeld(folder));
    {
        // A reader of this process: the probe opens the file anew, so the reader's lock stands
        // against it.
        const UniqueFd reader = lockFile(file, LOCK_EX);
        EXPECT_TRUE(RecordingReadingLock::isHeld(folder));
        // The probe takes nothing the reader needs: it is held still.
        EXPECT_TRUE(RecordingReadingLock::isHeld(folder));
    }
    EXPECT_FALSE(RecordingReadingLock::isHeld(folder));

    // A link in the lock's place, to a file a reader holds, is not the folder's lock.
    const fs::path elsewhere = temporary.path() / "elsewhere";
    const UniqueFd other = lockFile(elsewhere, LOCK_EX);
    fs::remove(file);
    fs::create_symlink(elsewhere, file);
    EXPECT_FALSE(RecordingReadingLock::isHeld(folder));
}

TEST(RecordingReadingLock, AReaderOfAnotherProcessHoldsItUntilItEnds) {
    TemporaryFolder temporary;
    const fs::path folder = temporary.path() / "call";
    fs::create_directories(folder);
    const fs::path file = folder / RecordingReadingLock::fileName;
    std::string error;
    auto reader =
        process::ChildProcess::start({"/usr/bin/flock", "--exclusive", file.string(), "sleep", "600"}, {}, &error);
    ASSERT_TRUE(reader) << error;
    ASSERT_TRUE(waitUntil([&] { return RecordingReadingLock::isHeld(folder); }));
    // Killed, the reader's lock goes with it; its file stays.
    reader.reset();
    ASSERT_TRUE(waitUntil([&] { return !RecordingReadingLock::isHeld(folder); }));
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace corvane::test
