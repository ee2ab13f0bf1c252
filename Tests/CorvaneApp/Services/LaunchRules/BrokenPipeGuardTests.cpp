#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "CorvaneApp/Services/LaunchRules/BrokenPipeGuard.hpp"
#include "Foundation/Locations.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using corvane::test::readFile;
namespace fs = std::filesystem;

namespace {
// Writes into a pipe whose reading end is closed; answers the write's errno.
int writeToClosedPipe() {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    ::close(ends[0]);
    errno = 0;
    ssize_t wrote = ::write(ends[1], "x", 1);
    int error = wrote < 0 ? errno : 0;
    ::close(ends[1]);
    return error;
}

// Writes to a closed pipe from `depth` calls down, so the stack is deeper than a report keeps.
__attribute__((noinline)) int writeFromDeepDown(int depth) {
    if (depth == 0) return writeToClosedPipe();
    const int error = writeFromDeepDown(depth - 1);
    asm volatile("" ::: "memory");  // keeps the call from becoming a jump
    return error;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
}  // namespace

class BrokenPipeGuardTest : public corvane::test::IsolatedTest {
protected:
    void TearDown() override {
        BrokenPipeGuard::install(std::nullopt);
        ::signal(SIGPIPE, SIG_DFL);
    }
};

TEST_F(BrokenPipeGuardTest, ABrokenPipeIsLoggedAndTheWriteFails) {
    fs::path log = locations::applicationSupport() / "brokenpipe.log";
    EXPECT_EQ(BrokenPipeGuard::standardLog(), log);
    BrokenPipeGuard::install(log);
    EXPECT_EQ(corvane::test::modeOf(log.parent_path()), 0700u);
    EXPECT_EQ(writeToClosedPipe(), EPIPE);
    std::string text = readFile(log);
    EXPECT_EQ(text.rfind("broken pipe at ", 0), 0u);
    EXPECT_NE(text.find(", the write failed and Corvane carried on\n"), std::string::npos);
    EXPECT_EQ(corvane::test::modeOf(log), 0600u);
}

TEST_F(BrokenPipeGuardTest, AtMostTenReportsPerInstallation) {
    fs::path log = home.root() / "logs/brokenpipe.log";
    BrokenPipeGuard::install(log);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(writeToClosedPipe(), EPIPE);
    EXPECT_EQ(occurrences(readFile(log), "broken pipe at "), 10u);
    BrokenPipeGuard::install(log);  // a new installation counts afresh
    EXPECT_EQ(writeToClosedPipe(), EPIPE);
    EXPECT_EQ(occurrences(readFile(log), "broken pipe at "), 11u);
}

TEST_F(BrokenPipeGuardTest, AnOversizedLogIsStartedAfresh) {
    fs::path log = home.root() / "brokenpipe.log";
    corvane::test::writeFile(log, std::string(BrokenPipeGuard::kMaximumLogSize + 1, 'x'));
    BrokenPipeGuard::install(log);
    EXPECT_EQ(fs::file_size(log), 0u);
    // Exactly 64 KiB is kept.
    corvane::test::writeFile(log, std::string(65536, 'x'));
    BrokenPipeGuard::install(log);
    EXPECT_EQ(fs::file_size(log), 65536u);
}

TEST_F(BrokenPipeGuardTest, AReportKeepsAtMost48Frames) {
    fs::path log = home.root() / "brokenpipe.log";
    BrokenPipeGuard::install(log);
    EXPECT_EQ(writeFromDeepDown(80), EPIPE);
    const std::string text = readFile(log);
    ASSERT_EQ(text.rfind("broken pipe at ", 0), 0u);
    // The header line, one line per frame, then the empty line that ends the report.
    const size_t frames = occurrences(text, "\n") - 2;
    EXPECT_EQ(frames, 48u) << text;
}

TEST_F(BrokenPipeGuardTest, WithoutALogTheSignalIsStillCaught) {
    BrokenPipeGuard::install(std::nullopt);
    EXPECT_EQ(writeToClosedPipe(), EPIPE);
}
