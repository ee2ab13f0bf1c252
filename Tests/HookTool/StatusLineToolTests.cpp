/*
 * Runs the built corvane-hook program as a child process with --statusline, feeds it input, and
 * checks what it prints and what it stores. Storage is usage.json and session-names.json in a
 * state folder that most tests redirect through CORVANE_STATE_HOME. What it prints is the output
 * of a shell command passed in Base64 after --chain-b64. The two sides must not spoil each other:
 * a bad command still leaves the usage saved, and an unusable state folder still lets the
 * command's output through.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/Base64.hpp"

namespace corvane {
namespace {

using test::ChildOptions;
using test::ChildProcess;
using test::modeOf;
using test::readFile;

// Two details matter to the tests: the name holds a slash, which the writer escapes, and seven_day
// has no resets_at, so the stored entry must leave resetsAt out. There is no newline at the end.
const char* kStatusLine =
    R"({"session_id":"f3a1","session_name":"Tidy the /tmp folder","model":{"display_name":"Opus"},)"
    R"("rate_limits":{"five_hour":{"used_percentage":42,"resets_at":1767240000},)"
    R"("seven_day":{"used_percentage":7.5}}})";

class StatusLineToolTest : public test::IsolatedTest {
protected:
    std::filesystem::path hook() const { return test::buildBin() / "corvane-hook"; }
    test::ChildRun statusLine(std::vector<std::string> arguments, const std::string& input) {
        arguments.insert(arguments.begin(), "--statusline");
        return ChildProcess::run(hook(), arguments, ChildOptions{.input = input});
    }
};

TEST_F(StatusLineToolTest, UsageAndNameAreWrittenWithTheirKeys) {
    // Two levels deep, so the tool has to create the parent as well; the modes of both are checked
    // at the end.
    auto state = home.root() / "state" / "nested";
    home.setEnv("CORVANE_STATE_HOME", state.string());
    auto before = Date::now();
    auto run = statusLine({}, kStatusLine);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    auto usage = parseJson(readFile(state / "usage.json"));
    ASSERT_TRUE(usage);
    // Reset times arrive in seconds and are stored in milliseconds: 1767240000 becomes
    // 1767240000000.
    EXPECT_EQ((*usage)["fiveHour"], nlohmann::json::parse(R"({"usedPercentage":42,"resetsAt":1767240000000})"));
    EXPECT_EQ((*usage)["sevenDay"], nlohmann::json::parse(R"({"usedPercentage":7.5})"));
    // Indexing a missing key yields null, so this stops the test before get<double>() would throw
    // on it.
    ASSERT_TRUE((*usage)["capturedAt"].is_number());
    EXPECT_NEAR((*usage)["capturedAt"].get<double>(), before.milliseconds(), 5000);

    auto namesText = readFile(state / "session-names.json");
    auto names = parseJson(namesText);
    ASSERT_TRUE(names);
    EXPECT_EQ((*names)["names"]["f3a1"]["name"], "Tidy the /tmp folder");
    // A parser reads "\/" and "/" alike, so the escaping can only be seen in the raw text.
    EXPECT_NE(namesText.find("Tidy the \\/tmp folder"), std::string::npos);
    EXPECT_NEAR((*names)["names"]["f3a1"]["at"].get<double>(), before.milliseconds(), 5000);

    EXPECT_EQ(modeOf(state / "usage.json"), 0600u);
    EXPECT_EQ(modeOf(state / "session-names.json"), 0600u);
    EXPECT_EQ(modeOf(state), 0700u);
    EXPECT_EQ(modeOf(state.parent_path()), 0700u);
}

TEST_F(StatusLineToolTest, DefaultStateFolderIsApplicationSupport) {
    auto run = statusLine({}, kStatusLine);
    EXPECT_EQ(run.exitStatus, 0);
    auto folder = home.root() / ".local/share/Corvane";
    EXPECT_TRUE(UsageSnapshot::load(folder / "usage.json"));
    EXPECT_TRUE(std::filesystem::exists(folder / "session-names.json"));
}

TEST_F(StatusLineToolTest, ChainedOutputPassesThroughVerbatim) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    struct Case {
        const char* name;
        std::string command;
        std::string expected;
    };
    // The doubled backslashes reach the shell's printf as \033 and \n, which turns them into the
    // bytes expected here. Exit status 2 of the third command must not become the tool's own.
    const Case cases[] = {
        {"the person's line as printed", "printf '\\033[1mOpus\\033[0m  ~/work \\n'", "\033[1mOpus\033[0m  ~/work \n"},
        {"same input", "cat", kStatusLine},
        {"failing command", "printf partial; exit 2", "partial"},
        {"nothing printed", "true", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = statusLine({"--chain-b64", Base64::encode(c.command)}, kStatusLine);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
    }
    // Not JSON: nothing recorded, the chained command still sees the same bytes.
    std::filesystem::remove_all(home.root() / "state");
    // Five bytes in, five counted: a newline added on the way would give 6. The state folder was
    // removed first because the cases above had filled it.
    auto run = statusLine({"--chain-b64", Base64::encode("wc -c")}, "hello");
    EXPECT_EQ(run.out, "5\n");
    EXPECT_FALSE(std::filesystem::exists(home.root() / "state"));
}

TEST_F(StatusLineToolTest, BadChainValuePrintsNothing) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    // '%' is outside the Base64 alphabet. In the second value 0xC3 opens a two-byte UTF-8 sequence
    // that the quote after it cannot complete, so the decoded command is not valid UTF-8.
    for (std::string chain : {std::string("%%%"), Base64::encode("printf '\xc3'"), std::string("cHJpbnRmIHg")}) {
        SCOPED_TRACE(chain);
        auto run = statusLine({"--chain-b64", chain}, kStatusLine);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    // --chain-b64 as the last argument has no value.
    auto run = statusLine({"--chain-b64"}, kStatusLine);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(UsageSnapshot::load(home.root() / "state" / "usage.json"));
}

TEST_F(StatusLineToolTest, SlowChainedCommandIsCutOffNearThreeSeconds) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    auto run = statusLine({"--chain-b64", Base64::encode("printf 'before '; sleep 30; printf after")}, kStatusLine);
    EXPECT_EQ(run.exitStatus, 0);
    // Output printed before the cut-off is kept, not thrown away with the command.
    EXPECT_EQ(run.out, "before ");
    EXPECT_EQ(run.err, "");
    // Cut off at its three seconds, not before, and long before the 30 s sleep ends.
    EXPECT_GE(run.seconds, 2.9);
    EXPECT_LT(run.seconds, 3.0 + 10.0);
    // Usage was saved before the command ran.
    EXPECT_TRUE(UsageSnapshot::load(home.root() / "state" / "usage.json"));
}

TEST_F(StatusLineToolTest, ChainedCommandGetsNoDescriptorOfTheTool) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    // Our runner gives the tool exactly 0, 1 and 2; the chained shell must see no more than those.
    // A simple command, not a pipeline: while a pipeline starts, the shell itself holds the pipe's
    // two ends for a moment, and a listing taken then would show them.
    auto run = statusLine({"--chain-b64", Base64::encode("ls /proc/$$/fd; :")}, kStatusLine);
    // $$ is the shell's own process id, so the listing shows the shell's descriptors and not those
    // of ls. The trailing ":" keeps ls from being the last command, which a shell may run in its
    // own place.
    EXPECT_EQ(run.out, "0\n1\n2\n");
}

TEST_F(StatusLineToolTest, UnwritableStateStillShowsTheLine) {
    // A regular file at this path means no folder can be made there, whatever the user's rights.
    test::writeFile(home.root() / "blocked", "a file where the state folder should be");
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "blocked").string());
    auto run = statusLine({"--chain-b64", Base64::encode("printf ok")}, kStatusLine);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "ok");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace corvane
