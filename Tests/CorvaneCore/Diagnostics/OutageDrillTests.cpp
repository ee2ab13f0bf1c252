/*
 * Checks the command-line switches that make the app act as if online services were down or the
 * local model were absent. OutageDrill::failure turns the arguments into an optional Failure,
 * which logLine puts into words, and hidesLocalModel reads its own switch from the same arguments.
 */
#include <gtest/gtest.h>

#include "Diagnostics/OutageDrill.hpp"

namespace corvane {
namespace {

using OutageDrill::Failure;

// Without the exact flag there is no failure. With it there always is one: a whole number from 500
// to 599, with at most one plus sign, becomes that server error, and anything else falls back to
// noReply, including 499, "503a" and a number too large to hold. Only the first flag counts, so
// 502 followed by 503 gives 502.
TEST(OutageDrillTests, TheStatusAfterTheFirstFlag) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Failure> expected;
    };
    const Case cases[] = {
        {{"Corvane"}, std::nullopt},
        {{"Corvane", "--settings"}, std::nullopt},
        {{"Corvane", "--outage"}, Failure::noReply()},
        {{"Corvane", "--outage", ""}, Failure::noReply()},
        {{"Corvane", "--outage", "503"}, Failure::serverError(503)},
        {{"Corvane", "--outage", "+500"}, Failure::serverError(500)},
        {{"Corvane", "--outage", "500"}, Failure::serverError(500)},
        {{"Corvane", "--outage", "599"}, Failure::serverError(599)},
        {{"Corvane", "--outage", "499"}, Failure::noReply()},
        {{"Corvane", "--outage", "600"}, Failure::noReply()},
        {{"Corvane", "--outage", "404"}, Failure::noReply()},
        {{"Corvane", "--outage", "-503"}, Failure::noReply()},
        {{"Corvane", "--outage", "abc"}, Failure::noReply()},
        {{"Corvane", "--outage", " 503"}, Failure::noReply()},
        {{"Corvane", "--outage", "503a"}, Failure::noReply()},
        {{"Corvane", "--outage", "++503"}, Failure::noReply()},
        {{"Corvane", "--outage", "99999999999999999999"}, Failure::noReply()},
        {{"Corvane", "--outage", "--settings"}, Failure::noReply()},
        {{"Corvane", "--outage", "502", "--outage", "503"}, Failure::serverError(502)},
        {{"Corvane", "--Outage", "503"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string trace;
        // The brackets make an empty argument or a leading space visible in a failure message.
        for (const auto& argument : c.arguments) trace += "[" + argument + "]";
        SCOPED_TRACE(trace);
        EXPECT_EQ(OutageDrill::failure(c.arguments), c.expected);
    }
}

TEST(OutageDrillTests, AnnouncementsAndTheOtherSwitch) {
    EXPECT_EQ(OutageDrill::logLine(Failure::serverError(503)), "pretend outage on: online services answer 503");
    EXPECT_EQ(OutageDrill::logLine(Failure::noReply()), "pretend outage on: online services refuse every connection");
    // The switch's first name is still understood; only the new one is listed.
    for (const char* flag : {"--no-local-model", "--no-apple-intelligence"}) {
        SCOPED_TRACE(flag);
        EXPECT_TRUE(OutageDrill::hidesLocalModel({"Corvane", flag}));
        EXPECT_EQ(OutageDrill::failure({"Corvane", flag}), std::nullopt);
    }
    EXPECT_FALSE(OutageDrill::hidesLocalModel({"Corvane", "--outage"}));
    // The switch must match in full; one extra letter at the end is enough for it to be ignored.
    EXPECT_FALSE(OutageDrill::hidesLocalModel({"Corvane", "--no-local-models"}));
    EXPECT_EQ(OutageDrill::deadFeedURL, "https://127.0.0.1:9/appcast.xml");
}

}  // namespace
}  // namespace corvane
