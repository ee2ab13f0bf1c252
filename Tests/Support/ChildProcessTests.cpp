/*
 * Exercises ChildProcess against real shells and small system programs, so pipes, signals and
 * process groups behave as they do in use. Tests that need only the final result go through run();
 * those that act while the child lives use start() and take their cue from lines on descriptor 3.
 * Where a shell leaves a process in the background, it prints that pid, and the test then follows
 * it in /proc after the shell is gone.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <stdexcept>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Whether a process still runs (a zombie waiting for its parent counts as gone).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The program name in parentheses may itself hold spaces or ")", so the last ")" is the one
    // that counts: in "42 (a) b) Z 1" the state letter stands two characters after it.
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(ChildProcessRunner, RunFeedsTheInputAndCollectsBothStreamsAndTheStatus) {
    auto run = ChildProcess::run("/bin/sh", {"-c", "cat; echo problem >&2; exit 3"}, {.input = "hello\nworld"});
    EXPECT_EQ(run.out, "hello\nworld");
    EXPECT_EQ(run.err, "problem\n");
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.timedOut);

    // More input than a pipe holds, while the program writes as much back.
    std::string big(1 << 20, 'x');
    // 1 MiB is far above a pipe's usual 64 KiB, so input and output must move in turns: if all
    // input were written first, cat would block on its full output and stop reading.
    auto echoed = ChildProcess::run("/bin/cat", {}, {.input = big});
    EXPECT_EQ(echoed.out.size(), big.size());
    EXPECT_EQ(echoed.exitStatus, 0);
}

TEST(ChildProcessRunner, ATimeOutKillsTheWholeProcessGroup) {
    auto run = ChildProcess::run("/bin/sh", {"-c", "sleep 30 & echo $!; wait"}, {}, 300ms);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitStatus, -1);
    EXPECT_EQ(run.signal, SIGKILL);
    // At its time-out, long before the 30 s sleep ends, with room for a busy machine.
    EXPECT_LT(run.seconds, 0.3 + 10.0);
    ASSERT_FALSE(run.out.empty());
    pid_t sleeper = static_cast<pid_t>(std::stol(run.out));
    // The sleeper is the shell's child, not the test's, so it cannot be waited for here; its state
    // is polled instead.
    EXPECT_TRUE(waitUntil([&] { return !alive(sleeper); }));
}

TEST(ChildProcessRunner, EnvironmentChangesAndAnEmptyEnvironment) {
    TemporaryHome home;
    home.setEnv("CORVANE_TEST_REMOVED", "here");
    home.setEnv("CORVANE_TEST_KEPT", "kept");
    auto changed = ChildProcess::run("/usr/bin/env", {},
                                     {.environment = {{"ADDED", "1"}, {"CORVANE_TEST_REMOVED", std::nullopt}}});
    auto has = [&](const std::string& line) {
        // The added newlines make this a whole-line match that also works on the first line:
        // "ADDED=1" matches neither "ADDED=10" nor "XADDED=1".
        return ("\n" + changed.out).find("\n" + line + "\n") != std::string::npos;
    };
    EXPECT_TRUE(has("ADDED=1")) << changed.out;
    EXPECT_TRUE(has("CORVANE_TEST_KEPT=kept")) << changed.out;
    EXPECT_TRUE(has("HOME=" + home.root().string())) << changed.out;
    EXPECT_EQ(changed.out.find("CORVANE_TEST_REMOVED"), std::string::npos) << changed.out;

    // A bare name is looked up in the child's own PATH.
    auto empty = ChildProcess::run("env", {}, {.environment = {{"PATH", "/usr/bin:/bin"}}, .emptyEnvironment = true});
    EXPECT_EQ(empty.out, "PATH=/usr/bin:/bin\n");
    EXPECT_THROW(ChildProcess::start("corvane-test-no-such-program", {}), std::runtime_error);
}

TEST(ChildProcessRunner, WorkingFolderAndArgumentZero) {
    TemporaryFolder folder;
    auto run = ChildProcess::run("/bin/sh", {"-c", "pwd; echo \"$0\""}, {.folder = folder.path(), .argv0 = "agent"});
    EXPECT_EQ(run.out, folder.path().string() + "\nagent\n");
}

TEST(ChildProcessRunner, ReportLinesThenStopEndsTheGroup) {
    auto child = ChildProcess::start("/bin/sh", {"-c", "echo ready >&3; sleep 30 & echo $! >&3; wait"},
                                     {.output = ChildOutput::discard, .errors = ChildOutput::discard, .reportFd = 3});
    EXPECT_EQ(child.readLine(), "ready");
    auto second = child.readLine();
    ASSERT_TRUE(second);
    pid_t sleeper = static_cast<pid_t>(std::stol(*second));
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.wait(50ms), std::nullopt);  // still running: the wait gives up

    child.stop();
    EXPECT_TRUE(child.finished());
    EXPECT_EQ(child.exitCode(), std::nullopt);  // ended by SIGTERM
    EXPECT_TRUE(waitUntil([&] { return !alive(sleeper); }));
}

TEST(ChildProcessRunner, SignalReachesTheProcessAndWaitGivesItsStatus) {
    auto child = ChildProcess::start(
        "/bin/sh", {"-c", "trap 'exit 7' USR1; echo trapped >&3; while :; do sleep 0.01; done"}, {.reportFd = 3});
    // Until the trap is set, SIGUSR1 would end the shell by its default action, so the signal may
    // only be sent after this line. The shell runs a trap once its foreground command returns,
    // hence the 10 ms sleeps.
    ASSERT_EQ(child.readLine(), "trapped");
    child.signal(SIGUSR1);
    EXPECT_EQ(child.wait(5s), 7);
    EXPECT_TRUE(child.finished());
}

}  // namespace
}  // namespace corvane::test
