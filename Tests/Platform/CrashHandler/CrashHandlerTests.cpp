/*
 * Checks crash and hang reports from the signal or stall to the parsed file. Crashes happen in
 * forked children that install the handler themselves, and the parent then reads what they left,
 * as a next launch would. The hang test stays in this process: a thread beats once, falls silent
 * and waits for the watchdog's report. Both read reports through reportsIn() and
 * parseRawCrashReport(), and function names are added only afterwards, by nameFrames().
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "CrashReports/CrashReport.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Platform/CrashHandler/CrashHandler.hpp"
#include "Platform/CrashHandler/CrashSymbols.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

volatile int* gNowhere = nullptr;

// Kept out of line so that it has a frame of its own, which the report is later searched for by
// name.
[[gnu::noinline]] void crashByNullWrite() {
    *gNowhere = 1;
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void crashByAbort() {
    std::abort();
    asm volatile("" ::: "memory");
}

// The version given here is the one the test expects back in the report. The last value is how
// long the main loop may be silent, in seconds.
CrashHandler::Setup setupIn(const std::filesystem::path& folder, double hangSeconds = 5) {
    return {folder, "1.2.3", "12.8", "x86_64", hangSeconds};
}

// Runs `crash` in a child with the handler installed and answers the signal that ended it.
int crashInChild(const std::filesystem::path& folder, void (*crash)()) {
    // The handler is installed after the fork, so the test process keeps its own signal handling.
    const pid_t child = fork();
    if (child == 0) {
        CrashHandler::install(setupIn(folder));
        crash();
        // Reached only if crash() returns. _exit skips the exit handlers and buffers inherited
        // from the test process, and the caller then gets 0, which is no signal.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool namesFunction(const CrashReport& report, std::string_view part) {
    for (const auto& frame : report.frames)
        if (frame.function && frame.function->find(part) != std::string::npos) return true;
    return false;
}

TEST(CrashHandler, CrashingChildrenLeaveReportsTheNextLaunchReads) {
    const struct {
        const char* name;
        void (*crash)();
        int signal;
        const char* function;
    } cases[] = {
        {"null write", crashByNullWrite, SIGSEGV, "crashByNullWrite"},
        {"abort", crashByAbort, SIGABRT, "crashByAbort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder home;
        // Only the temporary home exists so far; the levels below it are left for the handler to
        // make.
        const auto folder = home.path() / "cache/Corvane/CrashReports";
        EXPECT_EQ(crashInChild(folder, c.crash), c.signal) << "the default action still ends the process";
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const auto reports = CrashHandler::reportsIn(folder);
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_EQ(stat(reports[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        auto report = parseRawCrashReport(readWholeFile(reports[0]).value_or(""));
        ASSERT_TRUE(report);
        EXPECT_EQ(report->signal, c.signal);
        EXPECT_EQ(report->kind, CrashReport::Kind::crash);
        EXPECT_EQ(report->version, "1.2.3");
        // Only a lower bound, enough to rule out a time that was left at zero.
        EXPECT_GT(report->time.secondsSince1970, 1'700'000'000);
        ASSERT_FALSE(report->frames.empty());
        ASSERT_FALSE(report->modules.empty());
        std::error_code error;
        // Compares the files themselves, not the spelling of their paths. The child was a fork, so
        // this process's own executable is the right one to compare with.
        EXPECT_TRUE(std::filesystem::equivalent(report->modules[0].path, "/proc/self/exe", error))
            << report->modules[0].path;
        EXPECT_EQ(report->modules[0].buildId, elfBuildId(report->modules[0].path));
        // Done here in the parent, with the crash long over. The frames are searched for the
        // function's name only after this step.
        nameFrames(*report);
        EXPECT_TRUE(namesFunction(*report, c.function)) << [&] {
            std::string all;
            for (const auto& f : report->frames)
                all += (f.module ? std::to_string(*f.module) : "-") + " " + std::to_string(f.offset) + " " +
                       f.function.value_or("?") + "\n";
            return all;
        }();
    }
}

TEST(CrashHandler, ABlockedMainLoopGivesOneHangReport) {
    test::TemporaryFolder home;
    const auto folder = home.path() / "CrashReports";
    // Written by the thread and read only after the join, so they need no lock.
    bool sawOne = false;
    std::size_t afterMore = 0;
    // This thread plays the main loop: it beats, then stops beating while it waits.
    std::thread main([&] {
        CrashHandler::install(setupIn(folder));
        CrashHandler::beat();
        sawOne = test::waitUntil([&] { return !CrashHandler::reportsIn(folder).empty(); }, std::chrono::seconds(30));
        // Stay blocked for several more looks of the watchdog: still one report for this hang.
        const auto looks = CrashHandler::watchdogLooks();
        // Counts the watchdog's looks and not seconds, so a slow machine cannot end the wait
        // before a second report had its chance.
        test::waitUntil([&] { return CrashHandler::watchdogLooks() >= looks + 8; }, std::chrono::seconds(30));
        afterMore = CrashHandler::reportsIn(folder).size();
        // Comes after the count is taken; the number of reports is checked once more after the
        // join.
        CrashHandler::uninstall();
    });
    main.join();
    ASSERT_TRUE(sawOne);
    EXPECT_EQ(afterMore, 1u);
    const auto reports = CrashHandler::reportsIn(folder);
    ASSERT_EQ(reports.size(), 1u);
    const auto report = parseRawCrashReport(readWholeFile(reports[0]).value_or(""));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, CrashReport::Kind::hang);
    EXPECT_FALSE(report->frames.empty());
}

}  // namespace
}  // namespace corvane
