/*
 * Parses argument lists against two small syntaxes, one with a flag and three options that take a
 * value, the other with two options and no flag, and compares what CommandLine then answers. Three
 * tests walk a table of cases, with the case's name in the trace so that a failure tells which one
 * it was. An absent value or command is expected as nullopt, which differs from an empty text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/CommandLine.hpp"

namespace corvane {
namespace {

using Arguments = std::vector<std::string>;

// The hook tool's syntax, and the setup tool's.
const CommandLineSyntax kHook{{"--statusline"}, {"--source", "--event", "--chain-b64"}};
const CommandLineSyntax kSetup{{}, {"--agent", "--hook-path"}};

TEST(CommandLine, OptionValues) {
    struct Case {
        const char* name;
        Arguments arguments;
        std::optional<std::string> source;
        std::optional<std::string> event;
    };
    const Case cases[] = {
        {"both given", {"--source", "codex", "--event", "Stop"}, "codex", "Stop"},
        {"none given", {}, std::nullopt, std::nullopt},
        {"last without a value", {"--event", "Stop", "--source"}, std::nullopt, "Stop"},
        {"first occurrence wins", {"--event", "Stop", "--event", "PreToolUse"}, std::nullopt, "Stop"},
        {"a value may start with a dash", {"--event", "-x"}, std::nullopt, "-x"},
        {"an empty value is a value", {"--source", ""}, "", std::nullopt},
        // A name counts wherever it stands, also where it is another option's value.
        {"a name as a value", {"--event", "--source", "codex"}, "codex", "--source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine line(c.arguments, kHook);
        EXPECT_EQ(line.value("--source"), c.source);
        EXPECT_EQ(line.value("--event"), c.event);
        EXPECT_EQ(line.value("--chain-b64"), std::nullopt);
    }
}

TEST(CommandLine, Flags) {
    struct Case {
        const char* name;
        Arguments arguments;
        bool statusLine;
    };
    // A flag matches only as a whole argument in the same case, so "--statusline=yes" does not set
    // it. Its place does not matter: after "--chain-b64" it stands as that option's value and
    // still sets the flag.
    const Case cases[] = {
        {"alone", {"--statusline"}, true},
        {"among options", {"--source", "claude-code", "--statusline", "--event", "Stop"}, true},
        {"as an option's value", {"--chain-b64", "--statusline"}, true},
        {"absent", {"--source", "claude-code"}, false},
        {"different case", {"--StatusLine"}, false},
        {"with a value attached", {"--statusline=yes"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLine(c.arguments, kHook).has("--statusline"), c.statusLine);
    }
}

TEST(CommandLine, PositionalsAndCommand) {
    struct Case {
        const char* name;
        Arguments arguments;
        Arguments positionals;
        std::optional<std::string> command;
    };
    // A command is the first argument or none at all: "--agent codex install" has the positional
    // "install" but no command, because an option stands first. An unknown option takes no value
    // with it, so "install" after "--help" stays positional.
    const Case cases[] = {
        {"command first", {"install", "--agent", "codex"}, {"install"}, "install"},
        {"command after an option", {"--agent", "codex", "install"}, {"install"}, std::nullopt},
        {"option values are not positional",
         {"status", "--hook-path", "/bin/x", "extra"},
         {"status", "extra"},
         "status"},
        {"a lone dash is positional", {"-", "x"}, {"-", "x"}, "-"},
        {"an unknown option first", {"--help", "install"}, {"install"}, std::nullopt},
        {"nothing", {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine line(c.arguments, kSetup);
        EXPECT_EQ(line.positionals(), c.positionals);
        EXPECT_EQ(line.command(), c.command);
    }
}

TEST(CommandLine, UnknownOptionsAreListedAndRefusedOnRequest) {
    CommandLine line({"install", "--force", "--agent", "--verbose", "-q", "--hook-path"}, kSetup);
    // "--verbose" is the value of "--agent"; the others are not the tool's.
    EXPECT_EQ(line.unknownOptions(), (Arguments{"--force", "-q"}));
    EXPECT_EQ(line.value("--agent"), "--verbose");
    // This option is known but has nothing after it, so it is missing from the unknown list and
    // its value is nullopt.
    EXPECT_EQ(line.value("--hook-path"), std::nullopt);
    try {
        line.requireKnownOptions();
        ADD_FAILURE() << "an unknown option was accepted";
    } catch (const CommandLineError& error) {
        // The message names the first unknown option in argument order; "-q" is not mentioned.
        EXPECT_STREQ(error.what(), "unknown option '--force'");
    }

    CommandLine known({"status", "--agent", "codex"}, kSetup);
    EXPECT_TRUE(known.unknownOptions().empty());
    EXPECT_NO_THROW(known.requireKnownOptions());
}

TEST(CommandLine, TheProgramIsNotAnArgument) {
    // A flag in the program's place must be skipped, so the count of 4 leaves three arguments:
    // "--source", "codex" and "install".
    const char* argv[] = {"--statusline", "--source", "codex", "install", nullptr};
    CommandLine line(4, argv, kHook);
    EXPECT_FALSE(line.has("--statusline"));
    EXPECT_EQ(line.value("--source"), "codex");
    EXPECT_EQ(line.positionals(), Arguments{"install"});

    const char* programOnly[] = {"corvane-setup", nullptr};
    EXPECT_EQ(CommandLine(1, programOnly, kSetup).command(), std::nullopt);
    // With a count of 0 there is no program name to skip, and the result must still have no
    // command even though the array holds a name.
    EXPECT_EQ(CommandLine(0, programOnly, kSetup).command(), std::nullopt);
}

}  // namespace
}  // namespace corvane
