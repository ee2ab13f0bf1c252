#include <gtest/gtest.h>

#include <set>
#include <thread>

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
    std::set<const Logger*> seen;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const Logger* a = &Log::category("agents");
            std::lock_guard lock(mutex);
            seen.insert(a);
        });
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
