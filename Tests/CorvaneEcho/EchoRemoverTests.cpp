/*
 * Checks how EchoRemover holds samples back, matches them with reference, trims its buffers and
 * counts its report, using generated noise as input. The tests push in microphone and reference
 * chunks, each stamped with the time of its end, then compare the returned samples, buffer lengths
 * and report fields with figures worked out beforehand. Stamps are computed from t0 and the number
 * of samples given, not read from a clock. Lengths are in samples: 256 make a block and 16000 a
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

// A double, so that expressions such as 126 * 256 / rate are not cut to whole seconds by integer
// division.
constexpr double rate = 16000.0;
constexpr double t0 = 100.0;

// Gives the microphone in chunks of the given sizes (repeating the list), stamped on time.
std::vector<float> feed(EchoRemover& remover, const std::vector<float>& mic, const std::vector<std::size_t>& sizes,
                        std::size_t offset = 0) {
    std::vector<float> out;
    std::size_t given = 0;
    for (std::size_t i = 0; given < mic.size(); ++i) {
        // The last chunk is cut to what is left. With 1000 samples and sizes 7, 300, 1, 93, 255,
        // 256, 257, the first six take 912 and the seventh gets 88.
        const std::size_t count = std::min(sizes[i % sizes.size()], mic.size() - given);
        std::vector<float> chunk(mic.begin() + std::ptrdiff_t(given), mic.begin() + std::ptrdiff_t(given + count));
        // Counted before the stamp is made, because a stamp marks the end of its chunk: the first
        // 160 samples are stamped t0 + 0.01.
        given += count;
        auto cleaned = remover.addMicrophone(chunk, t0 + double(offset + given) / rate);
        out.insert(out.end(), cleaned.begin(), cleaned.end());
    }
    return out;
}

TEST(EchoRemover, ANewRemoverReportsNothing) {
    EchoRemover remover;
    EXPECT_EQ(remover.currentReport(), EchoRemover::Report{});
    EXPECT_FALSE(remover.currentReport().delayMilliseconds);
    EXPECT_TRUE(remover.finish().empty());
}

TEST(EchoRemover, FinishReturnsExactlyTheSamplesGiven) {
    struct Case {
        std::size_t total;
        std::vector<std::size_t> chunks;
    };
    // The sizes fall below, on and just above the block of 256. A total of 1000 is three blocks
    // and 232 samples over, so a part block is left for finish() to hand out, while 256, 512 and
    // 2560 end on a block boundary.
    const std::vector<Case> cases{
        {100, {100}},   {1000, {1}},
        {1000, {100}},  {1000, {160}},
        {1000, {1000}}, {1000, {7, 300, 1, 93, 255, 256, 257}},
        {256, {256}},   {512, {256}},
        {2560, {160}},  {16000, {13, 480, 999, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " in chunks of " << c.chunks[0]);
        EchoRemover remover;
        const auto mic = test::noise(c.total, 21, 0.05f);
        auto out = feed(remover, mic, c.chunks);
        auto rest = remover.finish();
        out.insert(out.end(), rest.begin(), rest.end());
        ASSERT_EQ(out.size(), c.total);
        EXPECT_EQ(remover.pendingLength(), 0u);
        // Without speakers output sample j is input sample j.
        for (std::size_t j = 0; j < c.total; ++j) ASSERT_NEAR(out[j], mic[j], 1e-6) << j;
        // Never having been given any reference does not make a block unmatched.
        EXPECT_EQ(remover.currentReport().unmatchedBlocks, 0);
    }
}

// The two delays lie on either side of the longest wait of 0.6 s: at 0.3 s the reference still
// comes in time, at 0.9 s the blocks have to go ahead without it.
TEST(EchoRemover, BlocksWaitForLateReferenceButNotLongerThanMaxWait) {
    struct Case {
        double referenceLate;  // seconds behind the microphone
        bool waited;
        bool unmatched;
    };
    for (const auto& c : std::vector<Case>{{0.3, true, false}, {0.9, false, true}}) {
        SCOPED_TRACE(c.referenceLate);
        EchoRemover remover;
        const auto mic = test::noise(3 * 16000, 5, 0.05f);
        const auto reference = test::noise(4 * 16000, 6, 0.05f);
        std::size_t referenceGiven = 0;
        std::size_t maxPending = 0;
        std::size_t given = 0;
        while (given < mic.size()) {
            // Needs no check against the end, since 48000 samples are exactly 300 chunks of 160.
            std::vector<float> chunk(mic.begin() + std::ptrdiff_t(given), mic.begin() + std::ptrdiff_t(given + 160));
            given += 160;
            const double now = double(given) / rate;
            // A reference chunk arrives once its end plus the delay has passed: at 0.3 s late the
            // first one, ending at 0.1 s, goes in when the microphone reaches 0.4 s. The 1e-9
            // keeps rounding in the doubles from putting it off by a chunk.
            while (double(referenceGiven + 1600) / rate + c.referenceLate <= now + 1e-9) {
                std::vector<float> part(reference.begin() + std::ptrdiff_t(referenceGiven),
                                        reference.begin() + std::ptrdiff_t(referenceGiven + 1600));
                referenceGiven += 1600;
                remover.addReference(part, t0 + double(referenceGiven) / rate);
            }
            remover.addMicrophone(chunk, t0 + now);
            maxPending = std::max(maxPending, remover.pendingLength());
        }
        // Pending never exceeds one block plus 0.6 s and a chunk.
        EXPECT_LE(maxPending, 256u + 9600u + 160u);
        // Waiting for reference 0.3 s late holds at most 0.4 s (it comes in tenths).
        EXPECT_EQ(maxPending <= 7000u, c.waited);
        // Together with the check before it this leaves 7000 to 9000 as a range neither case may
        // end in: 0.4 s is 6400 samples and 0.6 s is 9600.
        EXPECT_EQ(maxPending > 9000u, !c.waited);
        EXPECT_EQ(remover.currentReport().unmatchedBlocks > 0, c.unmatched);
        // Blocks that waited were cleaned with their reference; those that went ahead had none.
        EXPECT_EQ(remover.currentReport().speakersSeconds > 2.0, c.waited);
    }
}

TEST(EchoRemover, ReferenceGapsOverAThirdOfASecondAreFilledWithZeros) {
    struct Case {
        double gapSeconds;
        std::size_t zeros;
    };
    // Only 0.5 s is over the limit, giving 0.5 * 16000 = 8000 zeros. Shorter gaps are closed up,
    // and with -0.2 the second chunk is stamped as ending before the first, yet all its samples
    // are still appended.
    for (const auto& c : std::vector<Case>{{0.5, 8000}, {0.2, 0}, {0.3, 0}, {-0.2, 0}}) {
        SCOPED_TRACE(c.gapSeconds);
        EchoRemover remover;
        const std::vector<float> chunk(1600, 0.25f);
        remover.addReference(chunk, t0 + 0.1);
        // A chunk following directly on the first would end at t0 + 0.2, so whatever is added to
        // that is the gap.
        remover.addReference(chunk, t0 + 0.2 + c.gapSeconds);
        ASSERT_EQ(remover.referenceLength(), 3200 + c.zeros);
        const auto& samples = remover.referenceSamples();
        // The chunks hold only 0.25, so every zero counted here is filling.
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.0f), std::ptrdiff_t(c.zeros));
        if (c.zeros) {
            EXPECT_EQ(samples[1600], 0.0f);
        }
        EXPECT_EQ(samples.back(), 0.25f);
    }
    EchoRemover remover;
    // An empty chunk must leave the buffer empty, even though it carries a stamp.
    remover.addReference({}, t0);
    EXPECT_EQ(remover.referenceLength(), 0u);
}

TEST(EchoRemover, TheReferenceKeepsTheNewestEightSecondsWhenItPassesNine) {
    EchoRemover remover;
    std::size_t given = 0;
    std::vector<float> chunk(1600);
    for (int k = 0; k < 120; ++k) {
        // Each sample holds its own position in the stream, so the front of the buffer shows
        // directly what was trimmed. A float holds whole numbers exactly up to 16777216, and the
        // last one here is 191999.
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = float(given + i);
        given += chunk.size();
        remover.addReference(chunk, t0 + double(given) / rate);
        ASSERT_LE(remover.referenceLength(), 144000u);
        // Trimming moves the start on by as much as it shortens the buffer, so their sum stays the
        // number of samples given.
        ASSERT_EQ(std::size_t(remover.referenceStart()) + remover.referenceLength(), given);
        ASSERT_EQ(remover.referenceSamples().front(), float(remover.referenceStart()));
    }
    // 91 chunks pass 144000; the trim leaves 128000, and chunks are added again up to 144000.
    EXPECT_EQ(remover.referenceStart(), std::int64_t(given - remover.referenceLength()));
    // Trims come at chunks 91, 102 and 113. The seven chunks after the last one bring the length
    // to 128000 + 11200 = 139200, with the start at 52800.
    EXPECT_GE(remover.referenceLength(), 128000u);
}

// What appending a gap's zeros and the chunk and then trimming would leave.
std::vector<float> naive(std::vector<float> buffer, std::int64_t& start, std::size_t gap,
                         const std::vector<float>& chunk) {
    buffer.insert(buffer.end(), gap, 0.0f);
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    // Trimming starts only above 144000 but goes down to 128000, so it does not recur with every
    // chunk. Holding 136000, a gap of 8000 and a chunk of 1600 make 145600, so 17600 are dropped
    // and start grows by the same amount.
    if (buffer.size() > 144000) {
        const auto dropped = buffer.size() - 128000;
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(dropped));
        start += std::int64_t(dropped);
    }
    return buffer;
}

TEST(EchoRemover, ALongGapIsNeverMaterialisedBeyondWhatIsKept) {
    struct Case {
        double held;        // seconds of reference before the gap
        double gap;         // seconds
        std::size_t chunk;  // samples after it
    };
    // The cases trim into the held samples, into the gap, or into the chunk itself when it is
    // longer than the 128000 kept. The gap of an hour would be 57.6 million zeros.
    const std::vector<Case> cases{
        {8.5, 0.5, 1600},    {8.5, 1.0, 1600},    {2.0, 7.5, 1600},
        {1.0, 3600.0, 1600}, {8.0, 20.0, 150000}, {8.0, 0.4, 130000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " s, gap " << c.gap << " s, chunk " << c.chunk);
        EchoRemover remover;
        const auto first = test::noise(std::size_t(c.held * rate), 1, 0.1f);
        remover.addReference(first, t0 + c.held);
        const auto chunk = test::noise(c.chunk, 2, 0.1f);
        const double end = t0 + c.held + c.gap + double(c.chunk) / rate;
        std::int64_t start = remover.referenceStart();
        // Worked out from the stamps and truncated, rather than taken as c.gap * rate, because
        // rounding in the doubles can shift the result by a sample.
        const auto gap = std::size_t(std::trunc((end - (t0 + c.held - double(first.size()) / rate)) * rate)) -
                         first.size() - c.chunk;
        std::vector<float> expected;
        // Has to run before the chunk is added: naive() works on a copy of the buffer as it stands
        // and moves start on to the value expected afterwards.
        if (gap < 500000) expected = naive(remover.referenceSamples(), start, gap, chunk);
        remover.addReference(chunk, end);
        EXPECT_LE(remover.referenceLength(), 144000u);
        if (gap < 500000) {
            EXPECT_EQ(remover.referenceStart(), start);
            EXPECT_EQ(remover.referenceSamples(), expected);
        } else {
            // After the hour only the chunk and the zeros before it may remain. With 1600 samples
            // in the chunk that makes 126400 zeros, and nothing of the first second.
            EXPECT_EQ(remover.referenceLength(), 128000u);
            EXPECT_EQ(std::size_t(remover.referenceStart()), first.size() + gap + c.chunk - 128000);
            EXPECT_EQ(std::vector<float>(remover.referenceSamples().end() - std::ptrdiff_t(c.chunk),
                                         remover.referenceSamples().end()),
                      chunk);
            EXPECT_EQ(std::count(remover.referenceSamples().begin(), remover.referenceSamples().end(), 0.0f),
                      std::ptrdiff_t(128000 - c.chunk));
        }
    }
}

TEST(EchoRemover, TheReportCountsSecondsOfMicrophoneAndSpeakers) {
    EchoRemover remover;
    // Speakers for the first two seconds only; the reference always arrives ahead of need.
    auto reference = test::noise(11 * 16000, 3, 0.05f);
    // The reference goes on as zeros instead of stopping, so later blocks still find their slice
    // and are not unmatched; they just add nothing to the speakers' seconds.
    std::fill(reference.begin() + 32000, reference.end(), 0.0f);
    // 625 blocks are 160000 samples, which is also 1000 chunks of 160. No part block is left over,
    // so the report reaches exactly 10 s without finish().
    const auto mic = test::noise(625 * 256, 4, 0.01f);
    std::size_t referenceGiven = 0;
    for (std::size_t given = 0; given < mic.size(); given += 160) {
        // Keeps the reference at least a second ahead. The last chunk starts at 159840, which
        // takes the reference to 176000, exactly its 11 s.
        while (referenceGiven < given + 16000) {
            std::vector<float> part(reference.begin() + std::ptrdiff_t(referenceGiven),
                                    reference.begin() + std::ptrdiff_t(referenceGiven + 1600));
            referenceGiven += 1600;
            remover.addReference(part, t0 + double(referenceGiven) / rate);
        }
        std::vector<float> chunk(mic.begin() + std::ptrdiff_t(given), mic.begin() + std::ptrdiff_t(given + 160));
        remover.addMicrophone(chunk, t0 + double(given + 160) / rate);
    }
    // The speakers count for 126 blocks, not 125, because a slice begins 800 - 768 = 32 samples
    // before its block. The block at 32000 therefore starts its slice at 31968, still inside the
    // noise.
    const auto report = remover.currentReport();
    EXPECT_EQ(report.micSeconds, 10.0);
    // The blocks whose reference slice (50 ms back, less the 48 ms lead) touched the first 2 s.
    EXPECT_EQ(report.speakersSeconds, 126 * 256 / rate);
    EXPECT_EQ(report.unmatchedBlocks, 0);
    EXPECT_FALSE(report.delayMilliseconds);
}

TEST(EchoRemover, ASilentMicrophoneBesideSpeakersGivesZeroDecibels) {
    EchoRemover remover;
    const auto reference = test::noise(16000 * 4, 3, 0.1f);
    remover.addReference(reference, t0 + 4.0);
    feed(remover, std::vector<float>(16000 * 3, 0.0f), {160});
    remover.finish();
    const auto report = remover.currentReport();
    ASSERT_GT(report.speakersSeconds, 1.0);
    EXPECT_EQ(remover.canceller().heard(), 0.0);
    // With no microphone energy a ratio of before to after would be 0 / 0. The comparison with 0.0
    // also fails on NaN, so the levels must be real zeros.
    EXPECT_EQ(report.filterDB, 0.0);
    EXPECT_EQ(report.totalDB, 0.0);
    EXPECT_EQ(report.recentDB, 0.0);
}

TEST(EchoRemover, TheSearchRunsEvery32BlocksUntilAStrongEstimateThenEvery63) {
    EchoRemover remover;
    const auto mic = test::noise(256 * 200, 8, 0.01f);
    std::vector<int> resets;
    for (int k = 0; k < 200; ++k) {
        std::vector<float> block(mic.begin() + k * 256, mic.begin() + (k + 1) * 256);
        // Comes after the search at block 64 and before block 65, so the longer interval applies
        // from there: 64 + 63 = 127, then 190. Without it the next search would be at 96.
        if (k == 64) remover.judge({900, 20}, 0, 64000);
        remover.addMicrophone(block, t0 + double((k + 1) * 256) / rate);
        // One whole block goes in per call, so the counter is seen after every block and no return
        // to zero is missed.
        if (remover.blocksSinceSearch() == 0) resets.push_back(k + 1);
    }
    EXPECT_EQ(resets, (std::vector<int>{32, 64, 127, 190}));
}

TEST(EchoRemover, TheMicrophoneHistoryKeepsTheNewestSixSecondsWhenItPassesSeven) {
    EchoRemover remover;
    const auto mic = test::noise(256 * 500, 8, 0.01f);
    std::size_t most = 0;
    for (int k = 0; k < 500; ++k) {
        std::vector<float> block(mic.begin() + k * 256, mic.begin() + (k + 1) * 256);
        remover.addMicrophone(block, t0 + double((k + 1) * 256) / rate);
        // Read after the call, so a trim made during it has already happened. 7 s are 112000
        // samples: 437 blocks are 111872 and fit, while the 438th would make 112128.
        most = std::max(most, remover.historyLength());
        ASSERT_EQ(std::size_t(remover.historyStart()) + remover.historyLength(), std::size_t(k + 1) * 256);
    }
    // The largest whole number of blocks within 7 s.
    EXPECT_EQ(most, 437u * 256u);
    EXPECT_GE(remover.historyLength(), 96000u);
}

}  // namespace
}  // namespace corvane::echo
