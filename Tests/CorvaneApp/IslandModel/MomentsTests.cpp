/*
 * Checks how announced moments are logged and handed to listeners. An admitted announcement is
 * logged as a notice and calls that moment's listeners in the order they registered; a repeat that
 * comes too soon gets only a debug line. The caller passes the time, so the tests set the spacing
 * exactly and never wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

constexpr Date kStart{1767225600};

std::vector<test::LogCapture::Line> momentLines(const test::LogCapture& capture) {
    std::vector<test::LogCapture::Line> lines;
    // Lines of other categories are dropped, so the indexes below count moments only.
    for (const auto& line : capture.lines()) {
        if (line.category == "moment") lines.push_back(line);
    }
    return lines;
}

TEST(Moments, LogsAdmittedAndRefusedAnnouncements) {
    test::LogCapture capture;
    Moments moments;
    int calls = 0;
    moments.listen(Moment::fileOver, [&] { ++calls; });

    moments.announce(Moment::fileOver, std::string("over the drop box"), kStart);
    moments.announce(Moment::fileOver, std::nullopt, kStart.addingSeconds(0.1));
    // Exactly 0.25 s after the admitted announcement is late enough. It is only 0.15 s after the
    // refused one, so a refusal doesn't restart the interval.
    moments.announce(Moment::fileOver, std::nullopt, kStart.addingSeconds(0.25));
    // A different moment isn't held back by fileOver at the same instant.
    moments.announce(Moment::copied, std::nullopt, kStart.addingSeconds(0.25));

    const auto lines = momentLines(capture);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, LogLevel::notice);
    EXPECT_EQ(lines[0].message, "M17 fileOver · over the drop box");
    EXPECT_EQ(lines[1].level, LogLevel::debug);
    EXPECT_EQ(lines[1].message, "M17 fileOver again within 0.250000s — once");
    EXPECT_EQ(lines[2].level, LogLevel::notice);
    EXPECT_EQ(lines[2].message, "M17 fileOver");
    EXPECT_EQ(lines[3].message, "M15 copied") << "a moment without listeners is still logged";
    EXPECT_EQ(calls, 2) << "a refused repeat calls no listener";
}

TEST(Moments, ListenersRunInRegistrationOrder) {
    Moments moments;
    std::vector<std::string> order;
    moments.listen(Moment::approved, [&] { order.push_back("first"); });
    moments.listen(Moment::denied, [&] { order.push_back("other moment"); });
    moments.listen(Moment::approved, [&] { order.push_back("second"); });
    moments.listen(Moment::approved, [&] { order.push_back("third"); });
    moments.announce(Moment::approved, std::nullopt, kStart);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(Moments, NamesFromTheAgentModels) {
    test::LogCapture capture;
    Moments moments;
    int denied = 0;
    moments.listen(Moment::denied, [&] { ++denied; });
    moments.announce(std::string("denied"), std::nullopt, kStart);
    // A name that matches no moment is still logged but calls no listener.
    moments.announce(std::string("shrugged"), std::nullopt, kStart);
    EXPECT_EQ(denied, 1);
    EXPECT_TRUE(capture.contains("moment", "M3 denied"));
    EXPECT_TRUE(capture.contains("moment", "shrugged"));
}

}  // namespace
}  // namespace corvane
