#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoLongStream.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

constexpr std::size_t second = 16000;

// The far voice through a room whose direct path lies `delays[i]` samples late from sample
// `from[i]` on, plus noise at −50 dBFS; optionally the person speaking in a stretch.
struct Call {
    std::vector<float> far, mic, near;
    Call(std::size_t seconds, std::vector<std::pair<std::size_t, int>> paths, std::size_t nearFrom = 0,
         std::size_t nearTo = 0) {
        const std::size_t length = seconds * second;
        far = test::speech("slt", length);
        mic = test::noise(length, 77, std::pow(10.0f, -50.0f / 20.0f));
        near.assign(length, 0.0f);
        for (std::size_t p = 0; p < paths.size(); ++p) {
            const auto echo = test::convolve(far, test::echoPath(paths[p].second, 5));
            const std::size_t to = p + 1 < paths.size() ? paths[p + 1].first : length;
            for (std::size_t i = paths[p].first; i < to; ++i) mic[i] += echo[i];
        }
        if (nearTo > nearFrom) {
            const auto person = test::speech("rms", (nearTo - nearFrom) * second);
            for (std::size_t i = 0; i < person.size(); ++i) near[nearFrom * second + i] = 0.5f * person[i];
            for (std::size_t i = 0; i < length; ++i) mic[i] += near[i];
        }
    }
};

// The canceller's filter sums between two moments.
struct Sums {
    double heard = 0, left = 0;
};
Sums sumsOf(const EchoRemover& remover) { return {remover.canceller().heard(), remover.canceller().leftAfterFilter()}; }
double decibels(const Sums& from, const Sums& to) {
    return 10 * std::log10((to.heard - from.heard) / (to.left - from.left));
}

TEST(EchoStream, TheFarVoiceAloneIsAlignedAndRemoved) {
    Call call(30, {{0, 1920}});
    EchoRemover remover;
    std::vector<std::pair<std::size_t, int>> estimates;  // (second, estimates)
    const auto out =
        test::streamCall(remover, call.mic, call.far, {.afterChunk = [&](const EchoRemover& r, std::size_t given) {
                             if (given % second == 0)
                                 estimates.emplace_back(given / second, r.currentReport().estimates);
                         }});
    ASSERT_EQ(out.size(), call.mic.size());
    const auto report = remover.currentReport();
    ASSERT_TRUE(report.delayMilliseconds);
    EXPECT_NEAR(*report.delayMilliseconds, 120.0, 3.0);
    EXPECT_EQ(report.realigned, 1);
    // About one strong estimate a second once the search has enough audio.
    EXPECT_GE(report.estimates, 20);
    EXPECT_LE(report.estimates, 32);
    EXPECT_GT(estimates[20].second, estimates[10].second + 7);
    EXPECT_GT(report.filterDB, 10.0);
    EXPECT_GT(report.totalDB, report.filterDB);
    // Only the last 0.3 s, whose reference had not come when the call ended, lacked it.
    EXPECT_LT(report.unmatchedBlocks, 20);
}

// An echo 280 ms late lies beyond the taps until its delay is found: the first seconds keep it,
// which the sums since the start remember and the last second does not.
TEST(EchoStream, HowWellTheEchoIsTakenOutNowLeavesTheSecondsBeforeTheDelayOut) {
    Call call(12, {{0, 4480}});
    EchoRemover remover;
    double atFound = 0;
    test::streamCall(remover, call.mic, call.far, {.afterChunk = [&](const EchoRemover& r, std::size_t) {
                         if (!atFound && r.currentReport().delayMilliseconds) atFound = r.currentReport().micSeconds;
                     }});
    const auto report = remover.currentReport();
    ASSERT_TRUE(report.delayMilliseconds);
    EXPECT_NEAR(*report.delayMilliseconds, 280.0, 3.0);
    EXPECT_GT(atFound, 1.0);
    EXPECT_GT(report.recentDB, 10.0);
    EXPECT_GT(report.recentDB, report.totalDB + 3.0) << report.totalDB << " " << atFound;
}

TEST(EchoStream, ThePersonSpeakingThroughTheFarVoiceIsKept) {
    Call call(30, {{0, 1920}}, 10, 18);
    EchoRemover remover;
    Sums at19, atEnd;
    const auto out =
        test::streamCall(remover, call.mic, call.far, {.afterChunk = [&](const EchoRemover& r, std::size_t given) {
                             if (given == 19 * second) at19 = sumsOf(r);
                         }});
    atEnd = sumsOf(remover);
    ASSERT_EQ(out.size(), call.mic.size());
    const double cleaned = test::correlation(out, call.near, 10 * second, 18 * second);
    const double raw = test::correlation(call.mic, call.near, 10 * second, 18 * second);
    EXPECT_GE(cleaned, raw);
    EXPECT_GT(decibels(at19, atEnd), 10.0);
}

TEST(EchoStream, AJumpOfTheDelayIsFollowedAfterASecondEstimate) {
    Call call(50, {{0, 1920}, {20 * second, 4800}});
    EchoRemover remover;
    std::optional<std::size_t> candidateWhileOld, movedAt;
    Sums at40;
    test::streamCall(
        remover, call.mic, call.far, {.afterChunk = [&](const EchoRemover& r, std::size_t given) {
            if (given > 20 * second && !candidateWhileOld && r.candidate() && std::abs(r.lag() - 1920) < 100)
                candidateWhileOld = given;
            if (!movedAt && r.currentReport().realigned == 2) movedAt = given;
            if (given == 40 * second) at40 = sumsOf(r);
        }});
    const auto report = remover.currentReport();
    ASSERT_TRUE(candidateWhileOld);
    ASSERT_TRUE(movedAt);
    EXPECT_GT(*movedAt, *candidateWhileOld);
    EXPECT_LT(*movedAt, 30 * second);
    EXPECT_EQ(report.realigned, 2);
    ASSERT_TRUE(report.delayMilliseconds);
    EXPECT_NEAR(*report.delayMilliseconds, 300.0, 3.0);
    EXPECT_GT(decibels(at40, sumsOf(remover)), 10.0);
}

TEST(EchoStream, WhenTheReferenceStopsBlocksGoOnAndEverySampleComesBack) {
    Call call(20, {{0, 1920}});
    for (std::size_t chunk : {std::size_t(1), std::size_t(100), std::size_t(160), std::size_t(1000), std::size_t(0)}) {
        SCOPED_TRACE(chunk);
        EchoRemover remover;
        std::size_t mostPending = 0;
        std::int64_t unmatchedAt17 = 0;
        std::vector<float> out;
        if (chunk == 0) {
            // Random sizes.
            std::uint32_t state = 99;
            std::size_t given = 0, referenceGiven = 0;
            while (given < call.mic.size()) {
                state = state * 1664525u + 1013904223u;
                const std::size_t count = std::min<std::size_t>(1 + (state >> 8) % 700, call.mic.size() - given);
                std::vector<float> part(call.mic.begin() + std::ptrdiff_t(given),
                                        call.mic.begin() + std::ptrdiff_t(given + count));
                given += count;
                while (referenceGiven + 1600 <= 15 * second &&
                       double(referenceGiven + 1600) / 16000.0 + 0.2 <= double(given) / 16000.0) {
                    referenceGiven += 1600;
                    remover.addReference(std::vector<float>(call.far.begin() + std::ptrdiff_t(referenceGiven - 1600),
                                                            call.far.begin() + std::ptrdiff_t(referenceGiven)),
                                         10.0 + double(referenceGiven) / 16000.0);
                }
                auto cleaned = remover.addMicrophone(part, 10.0 + double(given) / 16000.0);
                out.insert(out.end(), cleaned.begin(), cleaned.end());
                mostPending = std::max(mostPending, remover.pendingLength());
                if (given <= 17 * second) unmatchedAt17 = remover.currentReport().unmatchedBlocks;
            }
            auto rest = remover.finish();
            out.insert(out.end(), rest.begin(), rest.end());
        } else {
            out = test::streamCall(remover, call.mic, call.far,
                                   {.micChunk = chunk,
                                    .referenceUntil = 15 * second,
                                    .afterChunk = [&](const EchoRemover& r, std::size_t given) {
                                        mostPending = std::max(mostPending, r.pendingLength());
                                        if (given <= 17 * second) unmatchedAt17 = r.currentReport().unmatchedBlocks;
                                    }});
        }
        EXPECT_EQ(out.size(), call.mic.size());
        // No stall: at most 0.6 s (and a block and a chunk) waits.
        EXPECT_LE(mostPending, 9600u + 256u + std::max<std::size_t>(chunk, 700));
        EXPECT_GT(unmatchedAt17, 0);
        EXPECT_GT(remover.currentReport().unmatchedBlocks, unmatchedAt17);
        EXPECT_NEAR(remover.currentReport().micSeconds, 20.0, 0.05);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool instrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool instrumented = true;
#else
constexpr bool instrumented = false;
#endif
#else
constexpr bool instrumented = false;
#endif

TEST(EchoStream, TwoHoursWithGapsStayWithinTheirBounds) {
    // Speakers play for the first two minutes, then go silent for an hour (no chunks at all),
    // then play two more minutes, then the tap sends silence with gaps of 2 s every ten minutes.
    // Instrumented builds run the same stream with a shorter call, less playing and a gap of three
    // minutes. The processor time of the two hours is scripts/bench-echo's: a busy machine
    // stretches it.
    const test::LongCall call = instrumented ? test::LongCall{6, 1, 4} : test::LongCall{120, 2, 62};
    const test::LongCallCost cost = test::streamLongCall(call, false);
    EXPECT_EQ(cost.given, call.minutes * 60 * second);
    EXPECT_EQ(cost.returned, cost.given);
    EXPECT_LE(cost.mostReference, 144000u);
    EXPECT_LE(cost.mostHistory, 112000u);
    EXPECT_LE(cost.mostPending, 9600u + 256u + 160u);
}

}  // namespace
}  // namespace corvane::echo
