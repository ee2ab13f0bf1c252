#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Foundation/AtomicFile.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

class AtomicFileTest : public IsolatedTest {};

TEST_F(AtomicFileTest, CreatesPrivateFileAndFoldersUnderUmask022) {
    auto old = ::umask(022);
    auto target = home.root() / "a/b/state.json";
    // Watch the folder while a large file is written: neither the temporary nor the final file may
    // ever be wider than 0600.
    createFolders(target.parent_path());
    std::atomic<bool> done{false};
    std::atomic<mode_t> widest{0};
    std::atomic<int> temporaries{0};
    std::thread watcher([&] {
        while (!done) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
                auto mode = modeOf(entry.path());
                if (mode && entry.path() != target) ++temporaries;
                if ((mode & 0077) != 0) widest = mode;
            }
        }
    });
    // On a busy machine the watcher may not run at all while one file is written, so the file is
    // written again until it has seen a temporary at least once.
    std::string big(4 * 1024 * 1024, 'x');
    for (int attempt = 0; attempt < 100 && temporaries == 0; ++attempt) writeFileAtomically(target, big);
    done = true;
    watcher.join();
    ::umask(old);
    EXPECT_EQ(widest.load(), 0u);
    EXPECT_GT(temporaries.load(), 0);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(modeOf(home.root() / "a"), 0700u);
    EXPECT_EQ(modeOf(home.root() / "a/b"), 0700u);
    EXPECT_EQ(readFile(target).size(), big.size());
}

TEST_F(AtomicFileTest, DefaultModeFollowsTheUmask) {
    auto old = ::umask(022);
    auto target = home.root() / "policy.yaml";
    writeFileAtomically(target, "allow:\n", std::nullopt);
    ::umask(old);
    EXPECT_EQ(modeOf(target), 0644u);
}

TEST_F(AtomicFileTest, ReplacesAndLeavesNoTemporaryBehind) {
    auto target = home.root() / "f.json";
    writeFileAtomically(target, "one");
    writeFileAtomically(target, "two");
    EXPECT_EQ(readFile(target), "two");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.root())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(AtomicFileTest, CrashBeforeRenameLeavesOldFileIntact) {
    auto target = home.root() / "sessions.json";
    writeFileAtomically(target, "old contents");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        std::string huge(64 * 1024 * 1024, 'n');
        char go = 1;
        (void)!::write(ready[1], &go, 1);
        writeFileAtomically(target, huge);
        ::_exit(0);
    }
    // Kill the writer as soon as its temporary file exists.
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    bool sawTemporary = false;
    for (int i = 0; i < 200000 && !sawTemporary; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(home.root()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) sawTemporary = true;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(sawTemporary);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readFile(target), "old contents");
}

TEST_F(AtomicFileTest, FailureThrowsAndLeavesNothingBehind) {
    // A folder in the target's place makes the final rename fail, even for root.
    auto target = home.root() / "occupied";
    writeFileAtomically(target / "inside", "keep");
    EXPECT_THROW(writeFileAtomically(target, "new"), FileError);
    EXPECT_FALSE(tryWriteFileAtomically(target, "new"));
    EXPECT_EQ(readFile(target / "inside"), "keep");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.root())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(AtomicFileTest, ReadWholeFileReportsMissing) {
    EXPECT_FALSE(readWholeFile(home.root() / "missing").has_value());
    writeFileAtomically(home.root() / "present", std::string("a\0b", 3));
    EXPECT_EQ(readWholeFile(home.root() / "present"), std::string("a\0b", 3));
}

TEST_F(AtomicFileTest, PersonalTextFileDropsOnlyALeadingByteOrderMark) {
    struct Case {
        std::string stored;
        std::string read;
    } cases[] = {
        {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
        {"\xEF\xBB\xBF", ""},
        {"{\"a\":\"\xEF\xBB\xBF\"}", "{\"a\":\"\xEF\xBB\xBF\"}"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"\xEF\xBBx", "\xEF\xBBx"},
        {"plain", "plain"},
    };
    auto path = home.root() / "text";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeFileAtomically(path, c.stored);
        EXPECT_EQ(readPersonalTextFile(path), c.read);
    }
}

TEST_F(AtomicFileTest, PersonalTextFileRefusesWhatIsNotARegularFile) {
    // A FIFO with no writer would block an ordinary open for good; it must come back at once.
    auto fifo = home.root() / "settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int error = 0;
    EXPECT_FALSE(readPersonalTextFile(fifo, &error).has_value());
    EXPECT_EQ(error, EINVAL);

    std::filesystem::create_directory(home.root() / "folder");
    EXPECT_FALSE(readPersonalTextFile(home.root() / "folder", &error).has_value());
    EXPECT_EQ(error, EISDIR);

    EXPECT_FALSE(readPersonalTextFile(home.root() / "missing", &error).has_value());
    EXPECT_EQ(error, ENOENT);

    // State files and the former program's settings are read the same way.
    EXPECT_FALSE(readWholeFile(fifo).has_value());
    EXPECT_FALSE(readWholeFile(home.root() / "folder").has_value());
    EXPECT_TRUE(readWholeFile("/proc/self/stat").has_value());
}
