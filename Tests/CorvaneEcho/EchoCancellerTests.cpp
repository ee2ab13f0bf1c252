#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CorvaneEcho/EchoCanceller.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

using test::noise;

constexpr int B = EchoCanceller::blockSize;

bool allZero(const std::vector<FrequencyBins>& filter) {
    for (const auto& s : filter)
        for (int b = 0; b < s.bins; ++b)
            if (s.real[std::size_t(b)] != 0.0f || s.imag[std::size_t(b)] != 0.0f) return false;
    return true;
}

bool same(const std::vector<FrequencyBins>& a, const std::vector<FrequencyBins>& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].real != b[k].real || a[k].imag != b[k].imag) return false;
    return true;
}

// The microphone hears the reference `delay` samples late at `gain`, plus quiet noise.
struct Room {
    std::vector<float> reference, mic;
    Room(std::size_t blocks, int delay, float gain, std::uint32_t seed = 1) {
        reference = noise(blocks * B, seed, 0.1f);
        mic = noise(blocks * B, seed + 100, 0.0003f);
        for (std::size_t i = std::size_t(delay); i < mic.size(); ++i)
            mic[i] += gain * reference[i - std::size_t(delay)];
    }
    const float* micBlock(std::size_t k) const { return mic.data() + k * B; }
    const float* referenceBlock(std::size_t k) const { return reference.data() + k * B; }
};

TEST(EchoCanceller, WithoutSpeakersTheOutputIsTheInputOneBlockLater) {
    EchoCanceller canceller;
    const auto mic = noise(20 * B, 3, 0.05f);
    const std::vector<float> silent(B, 0.0f);
    std::vector<float> out(B);
    for (int k = 0; k < 20; ++k) {
        canceller.process(mic.data() + k * B, silent.data(), out.data());
        if (k == 0) {
            for (float v : out) EXPECT_NEAR(v, 0.0f, 1e-6);
        } else {
            for (int i = 0; i < B; ++i) ASSERT_NEAR(out[std::size_t(i)], mic[std::size_t((k - 1) * B + i)], 1e-6) << k;
        }
    }
    EXPECT_TRUE(allZero(canceller.learningFilter()));
    EXPECT_TRUE(allZero(canceller.usedFilter()));
    for (float g : canceller.gain()) EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(canceller.heard(), 0.0);
    EXPECT_EQ(canceller.passedThrough(), 0);
}

TEST(EchoCanceller, ADelayedCopyIsDrivenDownAndTheLearningFilterTakesOver) {
    EchoCanceller canceller;
    Room room(500, 700, 0.5f);
    std::vector<float> out(B);
    int takeoverBlock = -1;
    for (std::size_t k = 0; k < 400; ++k) {
        const bool usedWasZero = allZero(canceller.usedFilter());
        canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
        if (takeoverBlock < 0 && usedWasZero && !allZero(canceller.usedFilter())) {
            takeoverBlock = int(k);
            EXPECT_TRUE(same(canceller.usedFilter(), canceller.learningFilter()));
        }
    }
    EXPECT_GE(takeoverBlock, 1);
    EXPECT_GT(10 * std::log10(canceller.heard() / canceller.leftAfterFilter()), 10.0);
    EXPECT_LT(canceller.leftAfterAll(), canceller.leftAfterFilter());
    // Over the last 100 blocks the filter alone removes more than 20 dB.
    const double heard = canceller.heard(), left = canceller.leftAfterFilter();
    for (std::size_t k = 400; k < 500; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    EXPECT_GT(10 * std::log10((canceller.heard() - heard) / (canceller.leftAfterFilter() - left)), 20.0);
}

TEST(EchoCanceller, AQuietReferenceBlockNeitherLearnsNorCounts) {
    EchoCanceller canceller;
    Room room(100, 300, 0.5f);
    std::vector<float> out(B);
    for (std::size_t k = 0; k < 100; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    const auto learning = canceller.learningFilter();
    const auto ratio = canceller.residualRatio();
    const double heard = canceller.heard(), left = canceller.leftAfterFilter(), all = canceller.leftAfterAll();
    // A mean square of exactly 1e-8 is not speaker sound.
    const std::vector<float> faint(B, 1e-4f);
    canceller.process(room.micBlock(10), faint.data(), out.data());
    EXPECT_TRUE(same(learning, canceller.learningFilter()));
    EXPECT_EQ(ratio, canceller.residualRatio());
    EXPECT_EQ(heard, canceller.heard());
    EXPECT_EQ(left, canceller.leftAfterFilter());
    EXPECT_EQ(all, canceller.leftAfterAll());
    const std::vector<float> louder(B, 2e-4f);
    canceller.process(room.micBlock(11), louder.data(), out.data());
    EXPECT_GT(canceller.heard(), heard);
}

TEST(EchoCanceller, AFilterThatMakesTheMicrophoneLouderIsWipedAndTheBlockPassedThrough) {
    EchoCanceller canceller;
    Room room(300, 500, 0.5f);
    std::vector<float> out(B);
    for (std::size_t k = 0; k < 200; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    ASSERT_EQ(canceller.wipes(), 0);
    ASSERT_FALSE(allZero(canceller.usedFilter()));
    // The echo turns over (as when a device inverts its output): both converged filters now
    // double the echo instead of removing it.
    std::vector<int> wiped;
    int passed = 0;
    for (std::size_t k = 200; k < 300; ++k) {
        const int wipesBefore = canceller.wipes();
        const int passedBefore = canceller.passedThrough();
        std::vector<float> inverted(room.micBlock(k), room.micBlock(k) + B);
        for (auto& v : inverted) v = -v;
        canceller.process(inverted.data(), room.referenceBlock(k), out.data());
        if (canceller.wipes() > wipesBefore) wiped.push_back(canceller.wipes() - wipesBefore);
        passed += canceller.passedThrough() - passedBefore;
        // A louder leftover is never sent on: the block is the suppressed microphone instead.
        if (canceller.passedThrough() > passedBefore) {
            EXPECT_LE(test::energy(out, 0, B), 2 * test::energy(inverted, 0, B));
        }
    }
    ASSERT_GE(wiped.size(), 2u);
    EXPECT_EQ(wiped[0], 1);
    EXPECT_GE(passed, 1);
    // Each filter was cleared once and learns the turned room again.
    EXPECT_LT(test::energy(out, 0, B),
              0.1 * test::energy(std::vector<float>(room.micBlock(299), room.micBlock(299) + B), 0, B));
}

TEST(EchoCanceller, ForgettingTheRoomKeepsTheSuppressorsHistory) {
    EchoCanceller canceller;
    Room room(200, 400, 0.5f);
    std::vector<float> out(B);
    for (std::size_t k = 0; k < 150; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    const auto gain = canceller.gain();
    const auto overlap = canceller.overlap();
    const double heard = canceller.heard();
    canceller.forgetTheRoom();
    EXPECT_TRUE(allZero(canceller.learningFilter()));
    EXPECT_TRUE(allZero(canceller.usedFilter()));
    for (float r : canceller.residualRatio()) EXPECT_EQ(r, 1.0f);
    const auto e = canceller.energies();
    EXPECT_EQ(e.mic + e.used + e.learning + e.slowMic + e.slowUsed + e.slowLearning, 0.0f);
    EXPECT_EQ(canceller.gain(), gain);
    EXPECT_EQ(canceller.overlap(), overlap);
    EXPECT_EQ(canceller.heard(), heard);
    // The output goes on from the kept overlap: the first half-frame is the old one's tail.
    canceller.process(room.micBlock(150), room.referenceBlock(150), out.data());
    EXPECT_NE(out, std::vector<float>(B, 0.0f));
}

TEST(EchoCanceller, ANewRoomAfterForgettingIsLearnedAgain) {
    EchoCanceller canceller;
    Room first(200, 400, 0.5f, 1), second(400, 1500, 0.4f, 2);
    std::vector<float> out(B);
    for (std::size_t k = 0; k < 200; ++k) canceller.process(first.micBlock(k), first.referenceBlock(k), out.data());
    canceller.forgetTheRoom();
    for (std::size_t k = 0; k < 300; ++k) canceller.process(second.micBlock(k), second.referenceBlock(k), out.data());
    const double heard2 = canceller.heard(), left2 = canceller.leftAfterFilter();
    for (std::size_t k = 300; k < 400; ++k) canceller.process(second.micBlock(k), second.referenceBlock(k), out.data());
    EXPECT_GT(10 * std::log10((canceller.heard() - heard2) / (canceller.leftAfterFilter() - left2)), 15.0);
}

// The prediction of a learnt room meets itself in the microphone; once the reference slips two
// blocks against it, next to nothing. The room put aside before is taken up again when the
// reference is in line once more: the canceller holds it at once.
TEST(EchoCanceller, TheFitShowsARoomThatMovedAndTheRoomPutAsideIsTakenUpAgain) {
    EchoCanceller canceller;
    Room room(300, 400, 0.5f);
    std::vector<float> out(B);
    const auto share = [&] { return canceller.lastFit().product / canceller.lastFit().predicted; };
    for (std::size_t k = 0; k < 150; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    EXPECT_NEAR(share(), 1.0, 0.05);
    EXPECT_LT(canceller.lastFit().left, 0.03 * canceller.lastFit().predicted);
    canceller.rememberTheRoom();
    const auto learnt = canceller.usedFilter();
    for (std::size_t k = 150; k < 180; ++k) {
        canceller.process(room.micBlock(k), room.referenceBlock(k + 2), out.data());
        // Once the slipped blocks reach the taps of the room's delay.
        if (k == 154) {
            EXPECT_LT(share(), 0.2);
        }
    }
    EXPECT_FALSE(same(canceller.usedFilter(), learnt));
    canceller.moveTheRoom();
    EXPECT_TRUE(same(canceller.usedFilter(), learnt));
    EXPECT_TRUE(same(canceller.learningFilter(), learnt));
    EXPECT_EQ(canceller.lastFit(), EchoCanceller::Fit{});
    // Within the filter's 16 blocks the prediction is whole again.
    for (std::size_t k = 180; k < 200; ++k) canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
    EXPECT_NEAR(share(), 1.0, 0.05);
    const std::vector<float> mic(room.micBlock(199), room.micBlock(199) + B);
    EXPECT_LT(test::energy(out, 0, B), 0.01 * test::energy(mic, 0, B));
}

}  // namespace
}  // namespace corvane::echo

namespace corvane::echo {
namespace {

TEST(EchoCanceller, ALearningFilterLedAstrayGetsTheUsedOneBackAndALoudReferenceWipesBoth) {
    EchoCanceller canceller;
    Room room(260, 500, 0.5f);
    // Three blocks of loud speech of the person lead the learning filter astray.
    const auto burst = noise(3 * B, 55, 1.7f);
    for (std::size_t i = 0; i < burst.size(); ++i) room.mic[200 * B + i] += burst[i];
    std::vector<float> out(B);
    int handbackBlock = -1;
    for (std::size_t k = 0; k < 240; ++k) {
        const auto usedBefore = canceller.usedFilter();
        canceller.process(room.micBlock(k), room.referenceBlock(k), out.data());
        if (k > 200 && handbackBlock < 0 && same(usedBefore, canceller.usedFilter()) &&
            same(canceller.learningFilter(), canceller.usedFilter())) {
            handbackBlock = int(k);
            const auto e = canceller.energies();
            EXPECT_EQ(e.learning, e.used);
        }
    }
    EXPECT_GT(handbackBlock, 200);
    const int wipes = canceller.wipes();
    // The speakers' signal jumps a hundredfold while the room does not play it: both filters now
    // predict a loud echo that is not there, and both are cleared in the same block.
    const int passed = canceller.passedThrough();
    int doubleWipes = 0;
    for (std::size_t k = 240; k < 250; ++k) {
        std::vector<float> loud(room.referenceBlock(k), room.referenceBlock(k) + B);
        for (auto& v : loud) v *= 100;
        const int before = canceller.wipes();
        canceller.process(room.micBlock(k), loud.data(), out.data());
        if (canceller.wipes() == before + 2) {
            ++doubleWipes;
            EXPECT_TRUE(allZero(canceller.learningFilter()));
            EXPECT_TRUE(allZero(canceller.usedFilter()));
        }
    }
    EXPECT_GE(doubleWipes, 1);
    EXPECT_GT(canceller.wipes(), wipes);
    EXPECT_GT(canceller.passedThrough(), passed);
}

}  // namespace
}  // namespace corvane::echo
