#include <gtest/gtest.h>

#include <array>

#include "Support/LogEvents.hpp"

namespace corvane {
namespace {

enum class SampleEvent { finish, settling };

constexpr std::array kSampleEventTexts{
    LogEventText{SampleEvent::finish, "{} track finish TIMED OUT after {}s"},
    LogEventText{SampleEvent::settling, "{} track settling TIMED OUT after {}s"},
};

constexpr const auto& logEventTexts(SampleEvent) { return kSampleEventTexts; }

const std::vector<std::string> kLines{"them track settling TIMED OUT after 2s", "me track finish TIMED OUT after 0.3s",
                                      "me track finish TIMED OUT after 12s"};

TEST(LogEventLines, ATestAsksForAnEventWithTheDetailsItCaresAbout) {
    EXPECT_TRUE(test::hasEventLine(kLines, SampleEvent::finish));
    EXPECT_TRUE(test::hasEventLine(kLines, SampleEvent::finish, "me", "0.3"));
    EXPECT_FALSE(test::hasEventLine(kLines, SampleEvent::finish, "them"));
    EXPECT_TRUE(test::hasEventLine(kLines, SampleEvent::finish, test::anyDetail, "12"));
    EXPECT_TRUE(test::hasEventLine(kLines, SampleEvent::finish, "me", test::startingWith("0.")));
    EXPECT_FALSE(test::hasEventLine(kLines, SampleEvent::finish, "me", test::startingWith("-")));
    EXPECT_EQ(test::countEventLines(kLines, SampleEvent::finish, "me"), 2u);
    EXPECT_EQ(test::eventLines(kLines, SampleEvent::settling), std::vector<std::string>{kLines[0]});
    EXPECT_TRUE(test::isEventLine(kLines[0], SampleEvent::settling, "them", "2"));
}

TEST(LogEventLines, TheDetailsOfALineAreReadBackFromItsPlaces) {
    EXPECT_EQ(test::eventDetails(kLines[1], SampleEvent::finish), (std::vector<std::string>{"me", "0.3"}));
    EXPECT_EQ(test::eventDetails(kLines[0], SampleEvent::finish), std::nullopt);
}

}  // namespace
}  // namespace corvane
