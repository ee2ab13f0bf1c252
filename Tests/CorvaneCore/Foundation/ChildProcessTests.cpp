#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Foundation/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using process::ChildProcess;
using process::SpawnOptions;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// True once the process has ended (gone, or a zombie waiting for its parent), within two seconds.
bool processEnds(pid_t pid) {
    return test::waitUntil(
        [&] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) return true;
            auto close = line.rfind(')');
            return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
        },
        2s);
}

// The first line of a file that a child writes, once it is there.
std::optional<std::string> firstLineOf(const std::filesystem::path& file) {
    std::optional<std::string> first;
    test::waitUntil(
        [&] {
            std::ifstream in(file);
            std::string line;
            if (!std::getline(in, line) || !in.good()) return false;  // a whole line, newline included
            first = line;
            return true;
        },
        5s);
    return first;
}

TEST(ChildProcess, RunCapturesOutputAndExitStatus) {
    struct Case {
        const char* script;
        const char* output;
        int exitStatus;
    };
    const Case cases[] = {
        {"printf 'one\\ntwo'", "one\ntwo", 0},
        {"printf out; printf err >&2; exit 3", "out", 3},
        {"read line; printf '[%s]' \"$line\"", "[]", 0},  // standard input is /dev/null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto result = process::run({"sh", "-c", c.script}, 5s);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->output, c.output);
        EXPECT_EQ(result->exitStatus, c.exitStatus);
        EXPECT_FALSE(result->timedOut);
        EXPECT_FALSE(result->readFailed);
    }
}

TEST(ChildProcess, RunInAFolderAndUnstartablePrograms) {
    test::TemporaryFolder folder;
    auto result = process::run({"pwd"}, 5s, folder.path());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, std::filesystem::canonical(folder.path()).string() + "\n");

    EXPECT_EQ(process::run({"corvane-no-such-program"}, 5s), std::nullopt);
    EXPECT_EQ(process::run({}, 5s), std::nullopt);
    std::string error;
    EXPECT_FALSE(ChildProcess::start({"/nonexistent/program"}, {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ChildProcess, TimeOutKillsTheWholeGroupAndKeepsTheOutput) {
    // The grandchild holds the output pipe open and would outlive a child killed alone.
    auto start = Clock::now();
    auto result = process::run({"sh", "-c", "sleep 30 & echo $!; sleep 30"}, 300ms);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->exitStatus, std::nullopt);
    // Not before its time-out, and long before the 30 s the grandchild would hold the pipe, with
    // room for a busy machine.
    EXPECT_GE(secondsSince(start), 0.25);
    EXPECT_LT(secondsSince(start), 0.3 + 10.0);
    ASSERT_FALSE(result->output.empty());
    EXPECT_TRUE(processEnds(static_cast<pid_t>(std::stol(result->output))));
}

TEST(ChildProcess, DestructionKillsTheWholeGroup) {
    test::TemporaryFolder folder;
    auto pids = folder.path() / "pids";
    SpawnOptions options;
    options.pipeOutput = true;
    pid_t child = 0;
    std::optional<std::string> grandchild;
    {
        auto started =
            ChildProcess::start({"sh", "-c", "sleep 30 & echo $! > '" + pids.string() + "'; sleep 30"}, options);
        ASSERT_TRUE(started);
        child = started->pid();
        grandchild = firstLineOf(pids);
        ASSERT_TRUE(grandchild);
    }
    // The child is reaped by the destructor; its grandchild, reparented, ends with the group.
    EXPECT_TRUE(processEnds(child));
    EXPECT_TRUE(processEnds(static_cast<pid_t>(std::stol(*grandchild))));
}

TEST(ChildProcess, FeedsInputAndKeepsOutputWithinTheLimit) {
    SpawnOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    std::string input;
    for (int i = 0; i < 100000; ++i) input += std::to_string(i) + "\n";

    auto cat = ChildProcess::start({"cat"}, options);
    ASSERT_TRUE(cat);
    auto whole = cat->finish(input, Clock::now() + 10s);
    EXPECT_EQ(whole.output, input);
    EXPECT_EQ(whole.exitStatus, 0);

    auto limited = ChildProcess::start({"cat"}, options);
    ASSERT_TRUE(limited);
    auto cut = limited->finish(input, Clock::now() + 10s, 10);
    EXPECT_EQ(cut.output, input.substr(0, 10));
    EXPECT_EQ(cut.exitStatus, 0);  // the rest was read and dropped, so cat could finish
}

TEST(ChildProcess, SignalsDoNotCutTheWaitShort) {
    struct sigaction handler {};
    handler.sa_handler = [](int) {};
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = 0;  // no SA_RESTART: every wait of ours sees EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &handler, &previous), 0);

    std::atomic<bool> done{false};
    const pthread_t waiter = ::pthread_self();
    std::thread interrupter([&] {
        while (!done) {
            ::pthread_kill(waiter, SIGUSR1);
            // A steady rain of signals for the whole wait is what is tested, not something awaited.
            std::this_thread::sleep_for(1ms);
        }
    });
    auto start = Clock::now();
    auto result = process::run({"sh", "-c", "sleep 0.3; printf done"}, 5s);
    done = true;
    interrupter.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, "done");
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_FALSE(result->timedOut);
    // However the signals interrupt its wait, the run keeps its promise to return by its time-out.
    EXPECT_LT(secondsSince(start), 5.0 + 10.0);
}

TEST(ChildProcess, DetachedProgramsLeadTheirOwnSession) {
    test::TemporaryFolder folder;
    auto file = folder.path() / "session";
    // Field 6 of /proc/<pid>/stat is the session ("sh" has no space in its name).
    ASSERT_TRUE(
        process::spawnDetached({"sh", "-c", "echo $(cut -d' ' -f6 /proc/$$/stat) $$ > '" + file.string() + "'"}));
    auto line = firstLineOf(file);
    ASSERT_TRUE(line);
    auto space = line->find(' ');
    ASSERT_NE(space, std::string::npos);
    EXPECT_EQ(line->substr(0, space), line->substr(space + 1));
    EXPECT_NE(std::stol(line->substr(0, space)), static_cast<long>(::getsid(0)));

    std::string error;
    EXPECT_FALSE(process::spawnDetached({}, {}, &error));
    EXPECT_EQ(error, "no program");
}

}  // namespace
}  // namespace corvane
