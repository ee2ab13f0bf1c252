/*
 * Drives the status line bridge against a throwaway home folder and real shell commands. One half
 * goes through process, which stores the usage and session name found in the input and then hands
 * the same bytes to an optional base64-encoded command whose output it returns. The other half
 * calls run directly to pin down how the child is handled: pipes, time-out, process group and open
 * descriptors. Several tests read /proc and so depend on Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Foundation/JsonWriter.hpp"
#include "StatusLine/StatusLineBridge.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/Base64.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using test::readFile;

std::string base64(std::string_view bytes) { return Base64::encode(bytes); }

constexpr const char* kStatusLine =
    R"({"session_id":"abc-123","session_name":"Fix the build","rate_limits":{"five_hour":{"used_percentage":42,"resets_at":1767240000}}})";

class StatusLineBridgeTest : public IsolatedTest {
protected:
    // No test here creates the state folder, so saving has to make it, with the modes checked
    // below.
    std::filesystem::path cache() const { return home.root() / "state" / "usage.json"; }
    std::filesystem::path names() const { return home.root() / "state" / "session-names.json"; }
    std::string process(std::string_view input, std::optional<std::string> chain, double timeout = 3) {
        return StatusLineBridge::process(input, cache(), names(), chain, timeout);
    }
};

TEST_F(StatusLineBridgeTest, WithoutChainSavesUsageAndNameAndPrintsNothing) {
    auto before = Date::now();
    EXPECT_EQ(process(kStatusLine, std::nullopt), "");
    auto usage = UsageSnapshot::load(cache());
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->fiveHour, (RateLimitWindow{42, Date{1767240000}}));
    // The cache file keeps times in milliseconds, so the value read back may differ slightly from
    // the clock; 0.001 allows one millisecond.
    EXPECT_GE(usage->capturedAt.secondsSince1970, before.secondsSince1970 - 0.001);

    auto saved = parseJson(readFile(names()));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["names"]["abc-123"]["name"], "Fix the build");
    EXPECT_TRUE((*saved)["names"]["abc-123"]["at"].is_number());
    EXPECT_EQ(test::modeOf(names()), 0600u);
    EXPECT_EQ(test::modeOf(cache()), 0600u);
    EXPECT_EQ(test::modeOf(home.root() / "state"), 0700u);
}

TEST_F(StatusLineBridgeTest, NotJsonSavesNothingButStillRunsTheChain) {
    // The byte 0xff can't occur in UTF-8, so getting the input back unchanged from cat also shows
    // that it isn't treated as text on the way.
    const std::string input = "plain bytes \x01\xff not json";
    EXPECT_EQ(process(input, base64("cat")), input);
    EXPECT_FALSE(std::filesystem::exists(cache()));
    EXPECT_FALSE(std::filesystem::exists(names()));
}

TEST_F(StatusLineBridgeTest, EmptyOrMistypedNameIsNotRecorded) {
    // In order: an empty name, an id that is a number, no id at all, and a null name. Each still
    // carries a usable window, so usage must be saved although the name is not.
    const char* cases[] = {
        R"({"session_id":"s","session_name":"","rate_limits":{"seven_day":{"used_percentage":3}}})",
        R"({"session_id":7,"session_name":"x","rate_limits":{"seven_day":{"used_percentage":3}}})",
        R"({"session_name":"x","rate_limits":{"seven_day":{"used_percentage":3}}})",
        R"({"session_id":"s","session_name":null,"rate_limits":{"seven_day":{"used_percentage":3}}})",
    };
    for (const char* input : cases) {
        SCOPED_TRACE(input);
        // Without this, the cache saved by the previous case would satisfy the load below.
        std::filesystem::remove(cache());
        EXPECT_EQ(process(input, std::nullopt), "");
        EXPECT_TRUE(UsageSnapshot::load(cache()));
        EXPECT_FALSE(std::filesystem::exists(names()));
    }
}

TEST_F(StatusLineBridgeTest, ChainedOutputPassesThroughVerbatim) {
    struct Case {
        const char* name;
        std::string command;
        std::string expected;
    };
    const Case cases[] = {
        {"no newline added or removed", "printf '  left \\n\\n'", "  left \n\n"},
        {"reads the same input", "cat", kStatusLine},
        {"non-zero exit keeps its output", "printf 'half'; exit 3", "half"},
        {"standard error is not shown", "echo hidden >&2; printf shown", "shown"},
        {"unicode command", "printf 'caf\xc3\xa9 \xe2\x9c\x93'", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"environment is inherited", "printf %s \"$CORVANE_STATUS_TEST\"", "inherited"},
    };
    // Set in this process; the last case passes only if the shell is started with the same
    // environment.
    home.setEnv("CORVANE_STATUS_TEST", "inherited");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(process(kStatusLine, base64(c.command)), c.expected);
    }
}

TEST_F(StatusLineBridgeTest, UndecodableChainPrintsNothing) {
    // The last case passes its length, 8 for "printf x", 1 for the NUL and 12 for the rest,
    // because a string built from the bare literal would end at the NUL. That would leave a valid
    // command which prints x.
    const std::string cases[] = {
        "not base64!",
        base64("printf x").substr(1),   // wrong length
        "cHJpbnRmIHg",                  // missing padding
        "cHJp bnRm",                    // space inside
        base64("printf '\xff\xfe'"),    // not UTF-8
        base64("printf \xed\xa0\x80"),  // an encoded surrogate
        base64(std::string("printf x\0; touch file", 21)),
    };
    for (const auto& chain : cases) {
        SCOPED_TRACE(chain);
        EXPECT_EQ(process(kStatusLine, chain), "");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "file"));
    EXPECT_EQ(process(kStatusLine, ""), "");  // empty command: the shell runs nothing
}

TEST_F(StatusLineBridgeTest, CommandThatIgnoresItsInputStillReturnsOutput) {
    // A megabyte of input to a command that exits at once: the write fails with EPIPE instead of
    // raising SIGPIPE, which would end this test process.
    ASSERT_NE(::signal(SIGPIPE, SIG_DFL), SIG_ERR);
    // 1 << 20 is 1048576 bytes, more than a Linux pipe holds by default, so the write can't finish
    // unless somebody reads.
    std::string input(1 << 20, 'x');
    EXPECT_EQ(StatusLineBridge::run("printf done", input, 3), "done");
    // Here the shell closes its standard input itself and goes on running, so the write can fail
    // while output is still to come.
    EXPECT_EQ(StatusLineBridge::run("exec 0<&-; printf closed", input, 3), "closed");
}

TEST_F(StatusLineBridgeTest, LargeInputAndOutputFlowTogether) {
    std::string input;
    for (int i = 0; i < 200000; ++i) input += std::to_string(i) + "\n";
    // The input is 1288890 bytes and cat echoes it as it reads. Writing everything before reading
    // anything would hang: cat blocks on its full output pipe, stops reading, and the input pipe
    // fills up too.
    EXPECT_EQ(StatusLineBridge::run("cat", input, 10), input);
}

TEST_F(StatusLineBridgeTest, SlowCommandIsCutOffWithWhatItPrinted) {
    auto start = std::chrono::steady_clock::now();
    auto output = StatusLineBridge::run("printf early; sleep 30; printf late", "", 0.5);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(output, "early");
    // Cut off at its time-out, not before, and long before the 30 s sleep ends.
    EXPECT_GE(elapsed, 0.45);
    EXPECT_LT(elapsed, 0.5 + 10.0);
}

// Waits up to two seconds for the process to vanish or become a zombie. A killed orphan stays in
// /proc as state Z until its new parent reaps it, so Z counts as gone.
bool processGone(pid_t pid) {
    return test::waitUntil(
        [&] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) return true;
            // The command name stands in parentheses and may itself hold spaces or ")", so the
            // state is found from the last one. In "123 (sleep) Z 1" that is index 10, and the
            // state is at 12.
            auto close = line.rfind(')');
            return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
        },
        std::chrono::seconds(2));
}

TEST_F(StatusLineBridgeTest, GrandchildHoldingThePipeIsKilledWithTheGroup) {
    // The shell exits at once but leaves a background sleep that keeps standard output open.
    auto start = std::chrono::steady_clock::now();
    // $! is the pid of the background sleep, so the output tells the test which process to look
    // for afterwards.
    auto output = StatusLineBridge::run("sleep 30 & printf '%s' $!", "", 0.5);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(output);
    // By the time-out at the latest, not when the grandchild's 30 s sleep ends.
    EXPECT_LT(elapsed, 0.5 + 10.0);
    // std::stol throws on an empty string, so this must stop the test first.
    ASSERT_FALSE(output->empty());
    EXPECT_TRUE(processGone(static_cast<pid_t>(std::stol(*output))));
}

TEST_F(StatusLineBridgeTest, ChildGetsNoDescriptorOfOurs) {
    // What the shell may hold: its three standard streams, plus whatever this test process itself
    // inherited without close-on-exec from whoever started it.
    std::set<int> expected{0, 1, 2};
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        // The iterator's own directory descriptor appears in the listing too, but it is
        // close-on-exec and so isn't added.
        int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC)) expected.insert(fd);
    }
    // The trailing ":" keeps the shell from replacing itself with ls.
    auto output = StatusLineBridge::run("ls /proc/$$/fd; :", "", 3);
    ASSERT_TRUE(output);
    std::set<int> held;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) held.insert(std::stoi(line));
    EXPECT_EQ(held, expected);
}

TEST_F(StatusLineBridgeTest, CommandRunsInItsOwnProcessGroup) {
    // Field 5 of /proc/<pid>/stat is the process group ("sh" has no space in its name).
    auto output = StatusLineBridge::run("cut -d' ' -f5 /proc/$$/stat; echo $$", "", 3);
    ASSERT_TRUE(output);
    std::istringstream lines(*output);
    long group = 0, shell = 0;
    lines >> group >> shell;
    // A group id equal to the shell's pid makes the shell the group leader, so signalling that
    // group reaches the children it starts but not this test process.
    EXPECT_EQ(group, shell);
    EXPECT_NE(group, static_cast<long>(::getpgrp()));
}

}  // namespace
}  // namespace corvane
