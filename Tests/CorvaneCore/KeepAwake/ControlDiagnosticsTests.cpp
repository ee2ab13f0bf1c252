/*
 * Checks the text of diagnostic lines: the time stamp, result codes, process exits and shortened
 * file paths.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "KeepAwake/ControlDiagnostics.hpp"

namespace corvane {
namespace {

using namespace ControlDiagnostics;

TEST(ControlDiagnostics, LineIsTimeControlAndMessage) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Zone and locale are fixed so the expected clock time holds on any machine. Both settings are
    // process-wide and stay in force after this test.
    std::setlocale(LC_TIME, "C");
    // 14:07:31 UTC on 10 June 2026.
    EXPECT_EQ(line("sleepDisplay", "pressed", 1781100451), "14:07:31  sleepDisplay  pressed\n");
}

TEST(ControlDiagnostics, HoldResultsExitsAndDestinations) {
    EXPECT_EQ(describe(0), "held");
    EXPECT_EQ(describe(1), "no logind");
    EXPECT_EQ(describe(2), "refused");
    EXPECT_EQ(describe(3), "no answer in 1 s");
    EXPECT_EQ(describe(17), "failed, 0x00000011");
    // Unlisted codes print as 32-bit hex, so −1 shows as its two's complement.
    EXPECT_EQ(describe(-1), "failed, 0xffffffff");
    EXPECT_EQ(describeExit(0, false), "exited 0");
    EXPECT_EQ(describeExit(9, true), "killed by signal 9");
    EXPECT_EQ(destination("/home/me/Pictures/Screenshot 2026-06-10 at 09.41.07.png"), "~/Pictures/*.png");
    // The file name becomes a star and its extension is kept; without one a question mark stands
    // in.
    EXPECT_EQ(destination("/home/me/Videos/clip"), "~/Videos/*.?");
}

}  // namespace
}  // namespace corvane
