/*
 * Exercises how the program's arguments and the CORVANE_DEMO variable become launch choices, and
 * how an application is recognised as Corvane itself. The option readers are fed plain lists and
 * optional strings, so those tests need no process state. The argument-free isDemoMode() is the
 * exception: it reads the stored arguments and the environment, which its test sets and then
 * clears. LaunchCommand is checked for which action a list of arguments yields and for the texts
 * it prints. Tables of cases carry most of the rules, with a trace that names the failing row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "Foundation/Version.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

TEST(LaunchOptionsTest, ArgumentsMatchAsWholeStrings) {
    std::vector<std::string> args{"--demo=1", "--lang", "es", "--demo-x"};
    EXPECT_FALSE(LaunchOptions::contains(args, "--demo"));
    EXPECT_TRUE(LaunchOptions::contains(args, "--lang"));
    EXPECT_EQ(LaunchOptions::valueAfter(args, "--lang"), "es");
    EXPECT_EQ(LaunchOptions::valueAfter({"--speed", "--lang"}, "--speed"), "--lang");  // whatever follows
    EXPECT_EQ(LaunchOptions::valueAfter({"--a", "1", "--a", "2"}, "--a"), "1");        // the first occurrence
    // A name in last place has nothing after it, so the result is absent, which differs from an
    // empty string.
    EXPECT_EQ(LaunchOptions::valueAfter({"--lang"}, "--lang"), std::nullopt);
}

TEST(LaunchOptionsTest, DemoModeFromArgumentOrVariable) {
    EXPECT_TRUE(LaunchOptions::isDemoMode({"--demo"}, false));
    EXPECT_FALSE(LaunchOptions::isDemoMode({"--demo=1"}, false));
    EXPECT_TRUE(LaunchOptions::isDemoMode({}, true));
    EXPECT_FALSE(LaunchOptions::isDemoMode({}, false));
}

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
    // The stored arguments outlive this test, so they are emptied again; otherwise a "--demo"
    // would still be there for tests that run later in the same process.
    LaunchOptions::setArguments({});
}

TEST(LaunchOptionsTest, DemoGateSeconds) {
    struct Case {
        std::optional<std::string> value;
        int64_t expected;
    };
    // The whole string must be one signed decimal number, or the default of 90 is used. "007"
    // gives 7 and "-3" is kept as it is, while "5 " and "0x10" fall back because characters remain
    // after the digits. The last row does not fit an int64_t and falls back too.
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

TEST(LaunchOptionsTest, FinishedSessionSecondsTakeOnlyAWholeNumberAboveZero) {
    struct Case {
        std::optional<std::string> value;
        int64_t expected;
    };
    // Stricter than the demo gate: a sign is refused even in "+2", and 0 gives the default of 30
    // where the gate keeps 0. Leading zeros are still accepted, so "007" is 7.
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

TEST(LaunchOptionsTest, IsCorvane) {
    int self = static_cast<int>(::getpid());
    EXPECT_TRUE(isCorvane({self, std::nullopt}));
    // The process id self + 1 differs from ours, so here the application ID alone makes the match.
    EXPECT_TRUE(isCorvane({self + 1, std::string(kApplicationID)}));
    EXPECT_FALSE(isCorvane({self + 1, std::nullopt}));
    EXPECT_FALSE(isCorvane({self + 1, std::string("org.gnome.Terminal")}));
    EXPECT_FALSE(isCorvane({self + 1, std::string("corvane")}, self, std::nullopt));
    EXPECT_TRUE(isCorvane({self, std::nullopt}, self, std::nullopt));
}

TEST(LaunchCommandTest, HelpVersionAndUnknownOptions) {
    using Action = LaunchCommand::Action;
    // An empty command is the plain launch. Help beats version, and version beats an unknown
    // option even when that comes first. Of several unknown options the first is reported: "-x" in
    // the row that also has "--y".
    const struct {
        std::vector<std::string> arguments;
        LaunchCommand command;
    } cases[] = {
        {{}, {}},
        {{"--help"}, {Action::help, {}}},
        {{"-h"}, {Action::help, {}}},
        {{"--version"}, {Action::version, {}}},
        {{"--version", "--help"}, {Action::help, {}}},
        {{"--bogus"}, {Action::unknownOption, "--bogus"}},
        {{"--demo", "-x", "--y"}, {Action::unknownOption, "-x"}},
        {{"--bogus", "--version"}, {Action::version, {}}},
        // The program's own switches and their values.
        {{"--demo", "--settings", "--try-these", "--onboarding", "--whats-new", "--whats-new-sample",
          "--usage-question", "--crash-question"},
         {}},
        {{"--state-gallery"}, {}},
        {{"--state-gallery", "A16"}, {}},
        {{"--state-gallery", "~/shots", "--demo"}, {}},
        {{"--frame-loop", "2"}, {}},
        {{"--frame-loop", "--demo"}, {}},
        {{"--whats-new-html", "1.2.0", "--lang", "es"}, {}},
        // A value that looks like an option is still the value of a switch that takes one.
        {{"--lang", "--nonsense"}, {}},
        // An optional value is never one that begins with "-".
        {{"--frame-loop", "-3"}, {Action::unknownOption, "-3"}},
        // Links, paths and a lone "-" are no options; the toolkit's standard options are known.
        {{"corvane://open?tab=agents", "some/file", "-"}, {}},
        {{"-platform", "offscreen", "--style", "Fusion", "-reverse"}, {}},
        {{"--demo=1"}, {Action::unknownOption, "--demo=1"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(LaunchCommand::read(c.arguments), c.command);
    }
}

TEST(LaunchCommandTest, TheTexts) {
    const std::string usage = LaunchCommand::usage();
    EXPECT_TRUE(usage.starts_with("Usage: Corvane [OPTION]\u2026 [corvane:LINK]\u2026\n\nOptions:\n")) << usage;
    // The newline and two spaces before the name, and the space after it, pin each option to the
    // start of its own row, so a mention inside another option's description does not satisfy the
    // check.
    for (const char* name : {"--help", "--version", "--settings", "--demo", "--notes-from-recording"})
        EXPECT_NE(usage.find("\n  " + std::string(name) + " "), std::string::npos) << name;
    // Accepting a switch and listing it are separate matters: "--state-gallery", "--frame-loop"
    // and "--whats-new-sample" are read without complaint in the cases above, yet must not show up
    // in the help.
    for (const char* name : {"--state-gallery", "--frame-loop", "--outage", "--whats-new-sample", "--no-local-model"})
        EXPECT_EQ(usage.find(name), std::string::npos) << name;
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_EQ(LaunchCommand::versionLine("v" + std::string(kVersion)), "Corvane v" + std::string(kVersion) + "\n");
    EXPECT_EQ(LaunchCommand::unknownLine("--bogus"), "Corvane: unknown option '--bogus'\n");
}
