#include <gtest/gtest.h>

#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

TEST(PretendOutageTests, TheDrillInForceIsAnnouncedOnAppAndInTheMeetingsLog) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {{"Corvane"}, {}},
        {{"Corvane", "--outage", "521"}, {"pretend outage on: online services answer 521"}},
        {{"Corvane", "--outage"}, {"pretend outage on: online services refuse every connection"}},
        {{"Corvane", "--no-apple-intelligence"}, {"pretending Apple Intelligence is switched off"}},
        {{"Corvane", "--outage", "503", "--no-apple-intelligence"},
         {"pretend outage on: online services answer 503", "pretending Apple Intelligence is switched off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        test::LogCapture log;
        std::vector<std::string> meetings;
        const auto drill = PretendOutage::fromArguments(c.arguments);
        EXPECT_EQ(drill.isActive(), !c.lines.empty());
        drill.announce([&](const std::string& line) { meetings.push_back(line); });
        EXPECT_EQ(meetings, c.lines);
        for (const auto& line : c.lines) EXPECT_TRUE(log.contains("app", line)) << line;
        EXPECT_EQ(log.lines().size(), c.lines.size());
    }
}

}  // namespace
}  // namespace corvane
