/*
 * Checks where a log line ends up. While a LogCapture is alive it receives the lines with their
 * category and level; SystemLogRecorder instead puts its own writer in the place of the system
 * log. The debug switch decides what the system log gets but not what a capture sees. Switch and
 * writer belong to the whole process, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Foundation/Log.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

TEST(Log, SinkReceivesCategoryLevelAndMessage) {
    corvane::test::LogCapture capture;
    Log::session().error("could not read sessions.json: <private>");
    Log::policy().notice("policy problem");
    Log::category("whatsnew").info("shown");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].category, "session");
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].message, "could not read sessions.json: <private>");
    EXPECT_EQ(lines[1].category, "policy");
    EXPECT_TRUE(capture.contains("whatsnew", "shown"));
}

TEST(Log, EachCategoryIsOneSharedLogger) {
    // Addresses are collected, not names: eight threads asking for one category must all get the
    // same object.
    std::set<const Logger*> seen;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const Logger* a = &Log::category("agents");
            // The lock covers only the set; the lookup above stays outside it, so that the lookups
            // can overlap.
            std::lock_guard lock(mutex);
            seen.insert(a);
        });
    // After the joins no other thread touches the set, and it is read without the lock.
    for (auto& t : threads) t.join();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(Log::app().category(), "app");
    EXPECT_EQ(Log::bridge().category(), "bridge");
    EXPECT_EQ(Log::migration().category(), "migration");
    EXPECT_EQ(Log::widgets().category(), "widgets");
    EXPECT_EQ(Log::notch().category(), "notch");
}

TEST(Log, WritingWithoutASinkNeverTouchesStandardError) {
    ::testing::internal::CaptureStderr();
    Log::app().error("to the journal only");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

namespace {

// Collects what would reach the system log, and restores the switch and syslog afterwards.
class SystemLogRecorder {
public:
    // The switch is read before a test can change it. The writer holds a pointer to this object,
    // so the object must stay where it is while the writer is installed.
    SystemLogRecorder() : debugWas_(Log::debugEnabled()) {
        Log::setSystemWriter([this](LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(line));
        });
    }
    ~SystemLogRecorder() {
        // The writer goes first, before the mutex and the list it uses are destroyed.
        Log::setSystemWriter({});
        Log::setDebugEnabled(debugWas_);
    }
    std::vector<std::pair<LogLevel, std::string>> lines() {
        // The list is copied under the lock, so the caller's copy does not change with later log
        // lines.
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    bool debugWas_;
    std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

}  // namespace

TEST(Log, DebugLinesReachTheSystemLogOnlyWithTheDebugSwitchOn) {
    SystemLogRecorder recorder;
    Log::setDebugEnabled(false);
    EXPECT_FALSE(Log::bridge().debugOn());
    Log::bridge().debug("event quiet");
    Log::bridge().info("kept");
    Log::setDebugEnabled(true);
    EXPECT_TRUE(Log::bridge().debugOn());
    Log::bridge().debug("event loud");
    auto lines = recorder.lines();
    // Of three lines two arrive: "kept" is info and passes with the switch off, "event quiet" is
    // dropped, "event loud" comes after the switch is on.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(LogLevel::info, std::string("[bridge] kept")));
    EXPECT_EQ(lines[1], std::make_pair(LogLevel::debug, std::string("[bridge] event loud")));
}

TEST(Log, ATestSinkSeesDebugLinesWhateverTheSwitch) {
    SystemLogRecorder recorder;
    Log::setDebugEnabled(false);
    corvane::test::LogCapture capture;
    // A capture alone turns debugOn true, so callers that ask first still build their debug lines
    // in tests.
    EXPECT_TRUE(Log::session().debugOn());
    Log::session().debug("restored 3 session(s) from cache");
    EXPECT_TRUE(capture.contains("session", "restored 3 session(s) from cache"));
    EXPECT_TRUE(recorder.lines().empty());
}
