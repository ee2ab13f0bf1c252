/*
 * Checks how a seek request is judged against the positions a player reports afterwards:
 * confirmed, held for later, or abandoned. Each test builds a seek from a target and a request
 * time, then questions it at chosen moments around a deadline four seconds on, with or without a
 * report. In both the verdicts and the expected position, the target moves on with the clock while
 * playing and stays put while paused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Media/MediaSeek.hpp"

namespace corvane {
namespace {

constexpr Date kAsked{1000};

struct VerdictCase {
    const char* name;
    bool isPlaying;
    double reported;
    double afterRequest;  // seconds from the request to the reading
    bool sameTrack;
    MediaSeek::Verdict expected;
};

// With target 60, two seconds of playing expect 62: 61.8 is 0.2 off and confirms, 63.5 is exactly
// 1.5 off and still confirms, 63.6 is 1.6 off and holds.
TEST(MediaSeekTest, VerdictOnAReport) {
    using V = MediaSeek::Verdict;
    const VerdictCase cases[] = {
        {"playing, within tolerance of the moved target", true, 61.8, 2, true, V::confirmed},
        {"playing, off by more than the tolerance", true, 63.6, 2, true, V::hold},
        {"exactly the tolerance confirms", true, 63.5, 2, true, V::confirmed},
        {"old position just before the deadline holds", true, 30, 3.9, true, V::hold},
        {"old position at the deadline abandons", true, 30, 4, true, V::abandoned},
        {"paused does not move the target", false, 60.9, 3, true, V::confirmed},
        {"paused, too far", false, 62, 3, true, V::hold},
        {"read before the request holds whatever it says", true, 60, -0.5, true, V::hold},
        {"read before the request, far off, holds", false, 5, -10, true, V::hold},
        {"another track abandons even at the target", false, 60, 1, false, V::abandoned},
    };
    const MediaSeek seek{60, kAsked};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seek.verdict(c.reported, kAsked.addingSeconds(c.afterRequest), c.isPlaying, c.sameTrack), c.expected);
    }
}

TEST(MediaSeekTest, PatienceAndExpectedPosition) {
    const MediaSeek seek{10, kAsked};
    EXPECT_EQ(seek.deadline(), kAsked.addingSeconds(4));
    EXPECT_DOUBLE_EQ(seek.patienceRemaining(kAsked), 4);
    EXPECT_DOUBLE_EQ(seek.patienceRemaining(kAsked.addingSeconds(1.5)), 2.5);
    // Nine seconds in would leave 4 - 9 = -5, so the remainder stops at 0.
    EXPECT_DOUBLE_EQ(seek.patienceRemaining(kAsked.addingSeconds(9)), 0);
    // With no report to compare, time alone decides, and the deadline itself already counts as too
    // late.
    EXPECT_EQ(seek.verdictWithoutReport(kAsked.addingSeconds(3.99)), MediaSeek::Verdict::hold);
    EXPECT_EQ(seek.verdictWithoutReport(kAsked.addingSeconds(4)), MediaSeek::Verdict::abandoned);
    EXPECT_DOUBLE_EQ(seek.expectedPosition(kAsked.addingSeconds(2), true), 12);
    EXPECT_DOUBLE_EQ(seek.expectedPosition(kAsked.addingSeconds(2), false), 10);
    // Before the request while playing the expectation is floored at 0, never negative or NaN.
    EXPECT_DOUBLE_EQ(seek.expectedPosition(kAsked.addingSeconds(-30), true), 0);
    // A NaN target must not leak into the result; it ends at the same floor of 0.
    const MediaSeek broken{std::numeric_limits<double>::quiet_NaN(), kAsked};
    EXPECT_DOUBLE_EQ(broken.expectedPosition(kAsked.addingSeconds(1), true), 0);
}

}  // namespace
}  // namespace corvane
