#include <gtest/gtest.h>

#include <random>

#include "Platform/Speech/Whisper/Engine/UtteranceCutter.hpp"
#include "ScriptedTranscriber.hpp"

namespace corvane {
namespace {

using test::hush;
using test::joined;
using test::syllables;

constexpr double kRate = 16000;

struct Cut {
    double start;
    double seconds;
};

std::vector<Cut> cutsOf(const std::vector<int16_t>& samples, std::size_t chunk = 1600) {
    UtteranceCutter cutter;
    std::vector<Cut> cuts;
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        const auto count = std::min(chunk, samples.size() - at);
        for (auto& u : cutter.feed(std::span<const int16_t>(samples.data() + at, count)))
            cuts.push_back({double(u.start) / kRate, double(u.samples.size()) / kRate});
    }
    return cuts;
}

TEST(UtteranceCutterTests, PausesEndUtterances) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        std::vector<Cut> expected;  // within 0.1 s: the speech, a quarter second before it and 0.3 s after
    };
    const std::vector<Case> cases = {
        {"hiss alone", hush(5), {}},
        {"one phrase", joined({hush(1), syllables(1.5), hush(1)}), {{0.75, 2.05}}},
        {"two phrases",
         joined({hush(1), syllables(1.5), hush(1), syllables(1), hush(1)}),
         {{0.75, 2.05}, {3.25, 1.55}}},
        // A gap shorter than the pause keeps one utterance.
        {"a short gap", joined({hush(1), syllables(1), hush(0.4), syllables(1), hush(1)}), {{0.75, 2.95}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cuts = cutsOf(c.samples);
        ASSERT_EQ(cuts.size(), c.expected.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_NEAR(cuts[i].start, c.expected[i].start, 0.1);
            EXPECT_NEAR(cuts[i].seconds, c.expected[i].seconds, 0.1);
        }
    }
}

TEST(UtteranceCutterTests, TheFloorFollowsTheRoom) {
    // Loud, steady noise is no speech; speech well above it still is.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 400);
    std::vector<int16_t> samples = joined({syllables(3, 0), syllables(1.5, 12000), syllables(2, 0)});
    for (auto& sample : samples) sample = int16_t(std::clamp(sample + noise(random), -32768.0, 32767.0));
    const auto cuts = cutsOf(samples);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0].start, 2.75, 0.15);
}

TEST(UtteranceCutterTests, ALongUtteranceIsCutAtItsQuietestPoint) {
    const auto samples = joined({hush(0.5), syllables(14), hush(0.3), syllables(10), hush(1)});
    const auto cuts = cutsOf(samples);
    ASSERT_EQ(cuts.size(), 2u);
    const double cut = cuts[0].start + cuts[0].seconds;
    EXPECT_GT(cut, 14.5);
    EXPECT_LT(cut, 14.8);
    EXPECT_LE(cuts[0].seconds, 20.0);
    EXPECT_DOUBLE_EQ(cuts[1].start, cut);
    EXPECT_NEAR(cuts[1].start + cuts[1].seconds, 24.8 + 0.3, 0.1);
}

TEST(UtteranceCutterTests, CloseEndsWhatIsOpen) {
    UtteranceCutter cutter;
    EXPECT_FALSE(cutter.close());
    const auto speech = joined({hush(0.5), syllables(1.05)});
    EXPECT_TRUE(cutter.feed(speech).empty());
    EXPECT_TRUE(cutter.open());
    EXPECT_NEAR(double(cutter.growing().size()) / kRate, 1.3, 0.1);
    const auto closed = cutter.close();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->start + closed->samples.size(), speech.size());
    EXPECT_FALSE(cutter.open());
    EXPECT_FALSE(cutter.close());
    // What follows is heard as before.
    const auto more = cutter.feed(joined({hush(1), syllables(1), hush(1)}));
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NEAR(double(more[0].start) / kRate, 1.55 + 0.75, 0.1);
}

}  // namespace
}  // namespace corvane
