/*
 * Checks how command-line arguments and environment values are turned into launch settings, and
 * how a running application is recognised as Corvane. Most checks pass the input in directly; the
 * test that reads afresh goes through the stored arguments and the real environment instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "CorvaneApp/ShellRules/LaunchOptions.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

// "--demo=1" and "--demo-x" both begin with --demo, yet neither counts as it.
TEST(LaunchOptionsTest, ArgumentsMatchAsWholeStrings) {
    std::vector<std::string> args{"--demo=1", "--lang", "es", "--demo-x"};
    EXPECT_FALSE(LaunchOptions::contains(args, "--demo"));
    EXPECT_TRUE(LaunchOptions::contains(args, "--lang"));
    EXPECT_EQ(LaunchOptions::valueAfter(args, "--lang"), "es");
    EXPECT_EQ(LaunchOptions::valueAfter({"--speed", "--lang"}, "--speed"), "--lang");  // whatever follows
    EXPECT_EQ(LaunchOptions::valueAfter({"--a", "1", "--a", "2"}, "--a"), "1");        // the first occurrence
    EXPECT_EQ(LaunchOptions::valueAfter({"--lang"}, "--lang"), std::nullopt);
}

TEST(LaunchOptionsTest, DemoModeFromArgumentOrVariable) {
    EXPECT_TRUE(LaunchOptions::isDemoMode({"--demo"}, false));
    EXPECT_FALSE(LaunchOptions::isDemoMode({"--demo=1"}, false));
    EXPECT_TRUE(LaunchOptions::isDemoMode({}, true));
    EXPECT_FALSE(LaunchOptions::isDemoMode({}, false));
}

// Nothing may be remembered between calls: setting or removing the variable, or replacing the
// arguments, shows in the very next answer.
TEST(LaunchOptionsTest, DemoModeIsReadAfreshEachTime) {
    corvane::test::TemporaryHome home;
    LaunchOptions::setArguments({});
    EXPECT_FALSE(LaunchOptions::isDemoMode());
    home.setEnv("CORVANE_DEMO", "");  // an empty value counts
    EXPECT_TRUE(LaunchOptions::isDemoMode());
    home.setEnv("CORVANE_DEMO", std::nullopt);
    EXPECT_FALSE(LaunchOptions::isDemoMode());
    LaunchOptions::setArguments({"--demo"});
    EXPECT_TRUE(LaunchOptions::isDemoMode());
    // The arguments are kept for the whole process, so they are emptied again for the tests that
    // follow.
    LaunchOptions::setArguments({});
}

// The whole text must be an optional single sign followed by decimal digits. Zero and negative
// numbers are kept, so "-3" gives -3, while a space, a fraction or a number too large for 64 bits
// gives 90.
TEST(LaunchOptionsTest, DemoGateSeconds) {
    struct Case {
        std::optional<std::string> value;
        int64_t expected;
    };
    const Case cases[] = {
        {std::nullopt, 90}, {"", 90},     {"5", 5},     {"+7", 7},  {"-3", -3},
        {"0", 0},           {"word", 90}, {" 5", 90},   {"5 ", 90}, {"1.5", 90},
        {"+", 90},          {"--5", 90},  {"0x10", 90}, {"007", 7}, {"99999999999999999999", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<absent>"));
        EXPECT_EQ(LaunchOptions::demoGateSeconds(c.value), c.expected);
    }
}

// Stricter than the gate above: a sign is refused even when it is a plus, so "+2" gives 30 here
// where "+7" gives 7 there. Zero also falls back to 30, but leading zeros are fine.
TEST(LaunchOptionsTest, FinishedSessionSecondsTakeOnlyAWholeNumberAboveZero) {
    struct Case {
        std::optional<std::string> value;
        int64_t expected;
    };
    const Case cases[] = {
        {std::nullopt, 30},
        {"", 30},
        {"2", 2},
        {"120", 120},
        {"0", 30},
        {"-3", 30},
        {"+2", 30},
        {"1.5", 30},
        {" 2", 30},
        {"word", 30},
        {"007", 7},
        {"0x10", 30},
        {"99999999999999999999", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<absent>"));
        EXPECT_EQ(LaunchOptions::finishedSessionSeconds(c.value), c.expected);
    }
}

// Either the process number or the application ID is enough. self + 1 stands for some other
// process, which then has to match by ID; a missing ID matches nothing, even when the own ID
// passed in is missing too.
TEST(LaunchOptionsTest, IsCorvane) {
    int self = static_cast<int>(::getpid());
    EXPECT_TRUE(isCorvane({self, std::nullopt}));
    EXPECT_TRUE(isCorvane({self + 1, std::string(kApplicationID)}));
    EXPECT_FALSE(isCorvane({self + 1, std::nullopt}));
    EXPECT_FALSE(isCorvane({self + 1, std::string("org.gnome.Terminal")}));
    EXPECT_FALSE(isCorvane({self + 1, std::string("corvane")}, self, std::nullopt));
    EXPECT_TRUE(isCorvane({self, std::nullopt}, self, std::nullopt));
}
