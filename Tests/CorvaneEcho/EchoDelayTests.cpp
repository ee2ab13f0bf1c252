#include <gtest/gtest.h>

#include <vector>

#include "CorvaneEcho/EchoDelay.hpp"
#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

// mic[n] = reference[n + maxLag − d]: the microphone hears the reference d samples late.
std::vector<float> heardLate(const std::vector<float>& reference, std::size_t m, int maxLag, int d) {
    std::vector<float> mic(m);
    for (std::size_t n = 0; n < m; ++n) mic[n] = reference[n + std::size_t(maxLag - d)];
    return mic;
}

TEST(EchoDelay, KnownShiftsAreFound) {
    const int maxLag = 400, maxLead = 200;
    const std::size_t m = 3000;
    const auto reference = test::noise(std::size_t(maxLag + maxLead) + m, 11, 0.1f);
    for (int d : {-200, -37, 0, 1, 123, 399, 400}) {
        SCOPED_TRACE(d);
        const auto result = EchoDelay::estimate(heardLate(reference, m, maxLag, d), reference, maxLag, maxLead);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->lag, d);
        EXPECT_GT(result->strength, 8.0f);
    }
}

TEST(EchoDelay, NothingComesOfWrongLengthsEmptyOrSilentInput) {
    const auto reference = test::noise(1600, 3, 0.1f);
    const auto mic = test::noise(1000, 4, 0.1f);
    EXPECT_FALSE(EchoDelay::estimate(mic, reference, 300, 299));
    EXPECT_FALSE(EchoDelay::estimate(mic, reference, 300, 301));
    EXPECT_FALSE(EchoDelay::estimate({}, std::vector<float>(600), 300, 300));
    EXPECT_FALSE(EchoDelay::estimate(std::vector<float>(1000, 0.0f), reference, 300, 300));
    EXPECT_FALSE(EchoDelay::estimate(mic, std::vector<float>(1600, 0.0f), 300, 300));
    EXPECT_TRUE(EchoDelay::estimate(mic, reference, 300, 300));
}

TEST(EchoDelay, OfTwoEqualPeaksTheLargerLagWins) {
    const int maxLag = 300, maxLead = 300;
    const std::size_t m = 2000;
    // Two equal impulses: the correlation is symmetric about τ = 300, peaking at 200 and 400.
    std::vector<float> symmetric(std::size_t(maxLag + maxLead) + m, 0.0f);
    symmetric[std::size_t(maxLag - 100)] = 1.0f;
    symmetric[std::size_t(maxLag + 100)] = 1.0f;
    std::vector<float> click(m, 0.0f);
    click[0] = 1.0f;
    const auto tie = EchoDelay::estimate(click, symmetric, maxLag, maxLead);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->lag, 100);
}

TEST(EchoDelay, TheTransformSizeCoversBothStretches) {
    EXPECT_EQ(EchoDelay::transformSize(24000, 46400), 131072);
    EXPECT_EQ(EchoDelay::transformSize(53000, 75400), 131072);
    EXPECT_EQ(EchoDelay::transformSize(54400, 76800), 262144);
    EXPECT_EQ(EchoDelay::transformSize(64000, 86400), 262144);
}

TEST(EchoDelay, PlayedForCountsWholeLoudBlocks) {
    struct Case {
        std::vector<float> samples;
        std::int64_t atLeast;
        bool expected;
    };
    std::vector<float> twoLoud(3 * 256 + 100, 0.0f);
    std::fill(twoLoud.begin(), twoLoud.begin() + 512, 0.01f);
    std::fill(twoLoud.end() - 100, twoLoud.end(), 0.5f);  // the partial block does not count
    const std::vector<Case> cases{
        {{}, 0, true},
        {std::vector<float>(255, 1.0f), 1, false},
        {std::vector<float>(255, 1.0f), 0, true},
        {twoLoud, 512, true},
        {twoLoud, 513, false},
        {std::vector<float>(512, 1e-4f), 1, false},  // a mean square of 1e-8 is silence
        {std::vector<float>(512, 2e-4f), 512, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EchoRemover::playedFor(cases[i].samples, cases[i].atLeast), cases[i].expected);
    }
}

// One estimate after another, with the window it came from, and the tracking state it leaves.
struct Judged {
    int lag;
    float strength;
    std::int64_t start, end;
    int lagAfter;
    std::optional<int> agreedAfter;
    std::optional<int> candidateAfter;
    int realignedAfter;
};

void play(const std::vector<Judged>& steps) {
    EchoRemover remover;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& s = steps[i];
        remover.judge({s.lag, s.strength}, s.start, s.end);
        EXPECT_EQ(remover.lag(), s.lagAfter);
        EXPECT_EQ(remover.agreed(), s.agreedAfter);
        EXPECT_EQ(remover.candidate() ? std::optional<int>(remover.candidate()->lag) : std::nullopt, s.candidateAfter);
        EXPECT_EQ(remover.currentReport().realigned, s.realignedAfter);
        EXPECT_EQ(remover.currentReport().strength, s.strength);
    }
}

TEST(EchoDelayTracking, AFirstStrongEstimateLocksOrMoves) {
    play({{1100, 20, 0, 64000, 800, 1100, {}, 0}});
    play({{1300, 20, 0, 64000, 1300, 1300, {}, 1}});
    play({{1300, 7.9f, 0, 64000, 800, {}, {}, 0}});  // weak: only the strength is reported
    play({{-2000, 16, 0, 64000, -2000, -2000, {}, 1}});
}

TEST(EchoDelayTracking, AFirstDelayOfLittleClarityNeedsASecondAgreeingEstimateFromASeparateWindow) {
    // Chance peaks where no sound goes from the speakers to the microphone: they never agree.
    play({
        {12896, 9, 0, 64000, 800, {}, 12896, 0},
        {4100, 8.5f, 64000, 128000, 800, {}, 4100, 0},
        {-3000, 10, 128000, 192000, 800, {}, -3000, 0},
    });
    // Weak estimates near the alignment held: confirmed, found without moving it.
    play({{1000, 9, 0, 64000, 800, {}, 1000, 0}, {1010, 9, 64000, 128000, 800, 1010, {}, 0}});
    // A real path repeats: the second window confirms it and the alignment moves once.
    play({
        {12896, 9, 0, 64000, 800, {}, 12896, 0},
        {12890, 9, 32000, 96000, 800, {}, 12896, 0},  // the windows overlap: not yet
        {12890, 9, 64000, 128000, 12890, 12890, {}, 1},
    });
}

TEST(EchoDelayTracking, OnceLockedADifferentDelayNeedsTwoAgreeingEstimatesFromSeparateWindows) {
    play({
        {1300, 20, 0, 64000, 1300, 1300, {}, 1},
        {3000, 20, 16000, 80000, 1300, 1300, 3000, 1},   // a candidate only
        {3040, 20, 32000, 96000, 1300, 1300, 3040, 1},   // more than 2 ms off: replaces it
        {3030, 20, 48000, 112000, 1300, 1300, 3040, 1},  // its window overlaps the candidate's
        {3030, 20, 96000, 160000, 3030, 3030, {}, 2},    // a separate window: the alignment moves
    });
}

TEST(EchoDelayTracking, AgreeingEstimatesClearTheCandidateAndWeakOnesAreIgnored) {
    play({
        {1300, 20, 0, 64000, 1300, 1300, {}, 1},
        {3000, 9, 64000, 128000, 1300, 1300, {}, 1},      // below half the lock strength
        {3000, 12, 128000, 192000, 1300, 1300, 3000, 1},  // 20·0.95² halved is 9.025
        {1500, 10, 192000, 256000, 1300, 1500, {}, 1},    // within 24 ms: agrees, lag stays
    });
}

TEST(EchoDelayTracking, TheLockDecaysWithEveryEstimate) {
    EchoRemover remover;
    remover.judge({1300, 20}, 0, 64000);
    EXPECT_FLOAT_EQ(remover.lockStrength(), 20.0f);
    remover.judge({1300, 3}, 64000, 128000);
    EXPECT_FLOAT_EQ(remover.lockStrength(), 19.0f);
    remover.judge({1310, 10}, 128000, 192000);
    EXPECT_FLOAT_EQ(remover.lockStrength(), 18.05f);
    EXPECT_EQ(remover.currentReport().estimates, 2);
    EXPECT_EQ(remover.measured(), 1310);
}

}  // namespace
}  // namespace corvane::echo
