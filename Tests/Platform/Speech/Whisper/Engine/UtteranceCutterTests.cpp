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

std::vector<Cut> cutsOf(const std::vector<int16_t>& samples, std::size_t chunk = 1600,
                        UtteranceCutterTuning tuning = {}) {
    UtteranceCutter cutter(tuning);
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

// Tuned with a short pause, an utterance that has gone on long enough also ends at a breath, once
// enough speech has come after it; the next one starts at the cut, inside the breath.
TEST(UtteranceCutterTests, AShortPauseEndsAnUtteranceThatWentOnLongEnough) {
    UtteranceCutterTuning tuned;
    tuned.shortPauseSeconds = 0.3;
    tuned.shortPauseAfterSeconds = 2.0;
    struct Case {
        const char* name;
        UtteranceCutterTuning tuning;
        std::vector<int16_t> samples;
        std::vector<Cut> expected;  // within 0.1 s
    };
    const std::vector<Case> cases = {
        {"a breath, untuned", {}, joined({hush(1), syllables(3), hush(0.4), syllables(1), hush(1)}), {{0.75, 4.95}}},
        // Cut 0.2 s into the breath: half of it, short of the tail after the last words.
        {"a breath after three seconds",
         tuned,
         joined({hush(1), syllables(3), hush(0.4), syllables(1), hush(1)}),
         {{0.75, 3.45}, {4.2, 1.5}}},
        {"two breaths",
         tuned,
         joined({hush(1), syllables(3), hush(0.4), syllables(2.5), hush(0.4), syllables(1), hush(1)}),
         {{0.75, 3.45}, {4.2, 2.9}, {7.1, 1.5}}},
        // The first sound after the breath flickers: the breath is still where the cut goes.
        {"a breath, then a flicker",
         tuned,
         joined({hush(1), syllables(3), hush(0.4), syllables(0.04), hush(0.04), syllables(1), hush(1)}),
         {{0.75, 3.45}, {4.2, 1.58}}},
        {"a breath too soon",
         tuned,
         joined({hush(1), syllables(1.5), hush(0.4), syllables(1), hush(1)}),
         {{0.75, 3.45}}},
        {"a gap shorter than the breath",
         tuned,
         joined({hush(1), syllables(3), hush(0.2), syllables(1), hush(1)}),
         {{0.75, 4.75}}},
        // A pause that goes on ends the utterance as before, and no breath is left to cut at.
        {"a pause",
         tuned,
         joined({hush(1), syllables(3), hush(1), syllables(1), hush(1)}),
         {{0.75, 3.55}, {4.75, 1.55}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cuts = cutsOf(c.samples, 1600, c.tuning);
        ASSERT_EQ(cuts.size(), c.expected.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_NEAR(cuts[i].start, c.expected[i].start, 0.1) << i;
            EXPECT_NEAR(cuts[i].seconds, c.expected[i].seconds, 0.1) << i;
            // The next goes on where this one stopped, inside the breath.
            if (i > 0 && c.expected[i].start < c.expected[i - 1].start + c.expected[i - 1].seconds + 0.05) {
                EXPECT_DOUBLE_EQ(cuts[i].start, cuts[i - 1].start + cuts[i - 1].seconds) << i;
            }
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

// Each utterance with its padding: where the audio heard with it starts and ends in the stream.
struct Padded {
    std::size_t from, start, end, to;
    UtteranceCutter::Utterance utterance;
};

std::vector<Padded> paddedCutsOf(const std::vector<int16_t>& samples, bool closeAtTheEnd) {
    UtteranceCutter cutter;
    std::vector<UtteranceCutter::Utterance> utterances;
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        const auto count = std::min<std::size_t>(1600, samples.size() - at);
        for (auto& u : cutter.feed(std::span<const int16_t>(samples.data() + at, count)))
            utterances.push_back(std::move(u));
    }
    if (closeAtTheEnd)
        if (auto last = cutter.close()) utterances.push_back(std::move(*last));
    std::vector<Padded> out;
    for (auto& u : utterances) {
        EXPECT_GE(u.start, u.before.size()) << "padding before the stream's start";
        const std::size_t from = u.start - std::min(u.start, u.before.size());
        const std::size_t end = u.start + u.samples.size();
        out.push_back({from, u.start, end, end + u.after.size(), std::move(u)});
    }
    return out;
}

std::vector<float> floatsOf(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
    std::vector<float> out;
    for (std::size_t i = from; i < to; ++i) out.push_back(float(samples[i]) / 32768.0f);
    return out;
}

TEST(UtteranceCutterTests, ThePaddingStaysInsideTheAudioThatWasFed) {
    const std::size_t pad = std::size_t(UtteranceCutterTuning{}.padSeconds * kRate);
    ASSERT_GT(pad, 0u);
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        bool closeAtTheEnd;
        std::vector<std::pair<std::size_t, std::size_t>> padding;  // samples before and after, each utterance
    };
    const std::vector<Case> cases = {
        // Speech from the first moment: nothing before the stream's start to hear.
        {"speech at the start", joined({syllables(1.5), hush(1)}), false, {{0, pad}}},
        {"speech a moment after the start", joined({hush(0.1), syllables(1.5), hush(1)}), false, {{0, pad}}},
        // A dictation ended while its words go on: nothing past what came, so nothing to wait for.
        {"closed at the end", joined({hush(1), syllables(1.5)}), true, {{pad, 0}}},
        {"two phrases",
         joined({hush(1), syllables(1.5), hush(1), syllables(1), hush(1)}),
         false,
         {{pad, pad}, {pad, pad}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cuts = paddedCutsOf(c.samples, c.closeAtTheEnd);
        ASSERT_EQ(cuts.size(), c.padding.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const auto& u = cuts[i].utterance;
            EXPECT_EQ(u.before.size(), c.padding[i].first) << i;
            EXPECT_EQ(u.after.size(), c.padding[i].second) << i;
            EXPECT_LE(cuts[i].to, c.samples.size()) << i;
            // The padding is the stream's own audio beside the utterance.
            EXPECT_EQ(u.before, floatsOf(c.samples, cuts[i].from, cuts[i].start)) << i;
            EXPECT_EQ(u.after, floatsOf(c.samples, cuts[i].end, cuts[i].to)) << i;
            // Beside a pause, the padding is nobody else's: it holds no other utterance's audio.
            EXPECT_FALSE(u.beforeIsNeighbours) << i;
            EXPECT_FALSE(u.afterIsNeighbours) << i;
            if (i > 0) {
                EXPECT_GE(cuts[i].from, cuts[i - 1].end) << i;
            }
        }
    }
}

TEST(UtteranceCutterTests, ACutInsideSpeechIsPaddedWithTheNeighboursAudio) {
    const auto samples = joined({hush(0.5), syllables(14), hush(0.3), syllables(10), hush(1)});
    const auto cuts = paddedCutsOf(samples, false);
    ASSERT_EQ(cuts.size(), 2u);
    const auto& first = cuts[0];
    const auto& second = cuts[1];
    ASSERT_EQ(second.start, first.end);
    const std::size_t pad = std::size_t(UtteranceCutterTuning{}.padSeconds * kRate);
    EXPECT_EQ(first.utterance.after.size(), pad);
    EXPECT_EQ(second.utterance.before.size(), pad);
    // Each hears the other's first or last moment, and knows it is the other's.
    EXPECT_TRUE(first.utterance.afterIsNeighbours);
    EXPECT_TRUE(second.utterance.beforeIsNeighbours);
    EXPECT_FALSE(first.utterance.beforeIsNeighbours);
    EXPECT_FALSE(second.utterance.afterIsNeighbours);
    EXPECT_EQ(first.utterance.after, floatsOf(samples, first.end, first.to));
    EXPECT_EQ(second.utterance.before, floatsOf(samples, second.from, second.start));
}

}  // namespace
}  // namespace corvane
