#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneDiarizer/PlainVoices.hpp"
#include "VoiceClips.hpp"

namespace corvane {
namespace {

struct LinkageCase {
    std::string name;
    std::vector<std::vector<double>> rows;
    double distance;
    std::vector<int64_t> labels;
};

TEST(PlainVoicesTest, AverageLinkageCutsAtItsDistance) {
    const std::vector<LinkageCase> cases = {
        {"one row", {{1, 0}}, 0.5, {0}},
        {"two directions", {{1, 0}, {0.9, 0.1}, {0, 1}, {0.1, 0.9}}, 0.5, {0, 0, 1, 1}},
        {"two directions, cut above their distance", {{1, 0}, {0.9, 0.1}, {0, 1}, {0.1, 0.9}}, 1.5, {0, 0, 0, 0}},
        {"three directions", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0.1, 0}, {0, 0.1, 1}}, 0.5, {0, 1, 2, 0, 2}},
        // Average linkage: the row between two groups joins the one whose rows lie nearer on average.
        {"between", {{1, 0}, {1, 0.05}, {0.6, 0.8}, {0, 1}}, 0.4, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainVoices::averageLinkage(c.rows, c.distance), c.labels) << c.name;
}

TEST(PlainVoicesTest, LikelihoodRatioGrowsWithHowUnlikeAndHowMuch) {
    // Frames of one value each, as a count with sums and sums of squares.
    const auto frames = [](std::vector<double> values) {
        std::vector<double> sums(2, 0.0);
        for (double v : values) {
            sums[0] += v;
            sums[1] += v * v;
        }
        return std::make_pair(sums, static_cast<int64_t>(values.size()));
    };
    const auto ratio = [](const auto& a, const auto& b) {
        return PlainVoices::likelihoodRatio(a.first, a.second, b.first, b.second);
    };
    const auto a = frames({-1, 1, -1, 1});
    const auto same = frames({1, -1, 1, -1});
    const auto apart = frames({1, 3, 1, 3});
    const auto farther = frames({3, 5, 3, 5});
    const auto apartTwice = frames({1, 3, 1, 3, 1, 3, 1, 3});
    const auto aTwice = frames({-1, 1, -1, 1, -1, 1, -1, 1});
    EXPECT_NEAR(ratio(a, same), 0, 1e-12);
    EXPECT_GT(ratio(a, apart), 0.1);
    EXPECT_NEAR(ratio(a, apart), ratio(apart, a), 1e-12);
    EXPECT_GT(ratio(a, farther), ratio(a, apart));
    // Twice the frames on both sides, twice the evidence.
    EXPECT_NEAR(ratio(aTwice, apartTwice), 2 * ratio(a, apart), 1e-9);
    // Nothing heard on one side tells nothing.
    EXPECT_EQ(ratio(a, frames({})), 0);
}

TEST(PlainVoicesTest, SilenceAndSteadyToneHoldNoSecondPerson) {
    PlainVoices voices;
    std::vector<float> samples(16000 * 20, 0.0f);
    // Ten seconds of silence, then ten of a steady tone: one stretch, one person.
    for (size_t i = 160000; i < samples.size(); ++i)
        samples[i] = 0.1f * static_cast<float>(std::sin(2 * 3.14159265 * 220 * static_cast<double>(i) / 16000));
    voices.append(samples);
    voices.finish();
    EXPECT_EQ(voices.people(), 1);
    ASSERT_FALSE(voices.segments().empty());
    EXPECT_NEAR(voices.segments().front().startSeconds, 10.0, 0.1);
}

TEST(PlainVoicesTest, PersonNumbersCarryOverAsTheStreamGrows) {
    // Two buzzes of different pitch and timbre take turns; once they are told apart, asking again
    // as the stream grows keeps every earlier piece's number.
    PlainVoices voices;
    const auto buzz = [](double hertz, double fall) {
        std::vector<float> out(16000 * 3);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / 16000;
            double v = 0;
            for (int h = 1; h * hertz < 7000; ++h) v += std::sin(2 * 3.14159265 * hertz * h * t) / std::pow(h, fall);
            out[i] = static_cast<float>(0.05 * v * (1 + 0.5 * std::sin(2 * 3.14159265 * 3 * t)));
        }
        out.insert(out.end(), 16000 / 2, 0.0f);
        return out;
    };
    const std::vector<float> a = buzz(110, 0.7);
    const std::vector<float> b = buzz(260, 1.6);
    std::vector<int64_t> firstNumbers;
    for (int turn = 0; turn < 16; ++turn) {
        voices.append(turn % 2 == 0 ? a : b);
        const auto segments = voices.segments();
        if (firstNumbers.empty() && voices.people() == 2)
            for (const auto& s : segments) firstNumbers.push_back(s.speakerIndex);
    }
    voices.finish();
    const auto segments = voices.segments();
    EXPECT_EQ(voices.people(), 2);
    ASSERT_FALSE(firstNumbers.empty());
    ASSERT_GE(segments.size(), firstNumbers.size());
    for (size_t i = 0; i < firstNumbers.size(); ++i) EXPECT_EQ(segments[i].speakerIndex, firstNumbers[i]) << i;
    // The numbers go in the order the voices were first heard, whichever way the turns ran: here
    // the second voice holds most of the first pieces, which were one person until told apart.
    PlainVoices later;
    for (int turn = 0; turn < 16; ++turn) {
        later.append(turn == 0 || (turn > 4 && turn % 2 == 1) ? a : b);
        later.segments();  // asked as a call asks while it goes on
    }
    later.finish();
    const auto heard = later.segments();
    ASSERT_EQ(later.people(), 2);
    ASSERT_FALSE(heard.empty());
    for (const auto& s : heard) EXPECT_GE(s.speakerIndex, heard.front().speakerIndex);
    // A click before the first voice, too short to be told apart, does not decide who is first.
    PlainVoices clicked;
    std::vector<float> click(16000 / 2, 0.0f);
    for (size_t i = 0; i < 320; ++i) click[i] = b[i + 4000];
    clicked.append(click);
    for (int turn = 0; turn < 16; ++turn) clicked.append(turn % 2 == 0 ? a : b);
    clicked.finish();
    const auto withClick = clicked.segments();
    ASSERT_EQ(clicked.people(), 2);
    ASSERT_GE(withClick.size(), 2u);
    const auto firstLong = std::find_if(withClick.begin(), withClick.end(),
                                        [](const auto& s) { return s.endSeconds - s.startSeconds > 1; });
    ASSERT_NE(firstLong, withClick.end());
    for (const auto& s : withClick) EXPECT_GE(s.speakerIndex, firstLong->speakerIndex);
}

// Conversations the tuning never heard: the second half of the lines, the real speakers' other
// recordings.
class PlainVoicesHeldOutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bank_ = new test::VoiceBank(test::voiceBank(test::ClipHalf::heldOut)); }
    static void TearDownTestSuite() {
        delete bank_;
        bank_ = nullptr;
    }
    static const test::VoiceBank& bank() { return *bank_; }
    static inline test::VoiceBank* bank_ = nullptr;
};

struct HeldOutCase {
    std::vector<std::string> voices;
    double seconds;
    uint32_t seed;
    std::optional<double> noise;
    double accuracy;
};

TEST_F(PlainVoicesHeldOutTest, ConversationsAreToldApartAndNoSegmentRunsAcrossAChange) {
    ASSERT_TRUE(bank().why.empty()) << bank().why;
    const std::vector<HeldOutCase> cases = {
        {{"kal", "slt"}, 60, 300, std::nullopt, 0.9},
        {{"john", "ljspeech"}, 60, 301, std::nullopt, 0.9},
        {{"reader", "man"}, 60, 302, std::nullopt, 0.9},
        {{"slt", "john"}, 60, 303, 15.0, 0.8},
    };
    for (const auto& c : cases) {
        const test::VoiceClip clip = test::conversation(bank(), c.voices, c.seconds, c.seed, c.noise);
        const test::ClipScore scored = test::hearPlain(clip, PlainVoices::Settings{});
        const std::string name = c.voices[0] + "+" + c.voices[1] + (c.noise ? " in noise" : "");
        EXPECT_EQ(scored.people, 2) << name;
        EXPECT_GE(scored.accuracy, c.accuracy) << name;
        EXPECT_LE(scored.worstCrossing, 0.5) << name;
    }
}

struct NoPauseCase {
    std::vector<std::string> voices;
    uint32_t seed;
};

// One voice answers the other at once: no pause cuts the turns, so each segment ends where the
// change finder places the change, and it may not run more than half a second past it.
TEST_F(PlainVoicesHeldOutTest, AChangeWithNoPauseIsPlacedWithinHalfASecond) {
    ASSERT_TRUE(bank().why.empty()) << bank().why;
    const std::vector<NoPauseCase> cases = {
        {{"rms", "cori"}, 320}, {{"rms", "cori"}, 322},   {{"slt", "john"}, 322},
        {{"awb", "kal"}, 322},  {{"reader", "man"}, 324}, {{"kal", "slt"}, 325},
    };
    for (const auto& c : cases) {
        const test::VoiceClip clip = test::conversation(bank(), c.voices, 30, c.seed, std::nullopt, test::Gaps{0, 0});
        const test::ClipScore scored = test::hearPlain(clip, PlainVoices::Settings{});
        const std::string name = c.voices[0] + "+" + c.voices[1] + " " + std::to_string(c.seed);
        EXPECT_EQ(scored.people, 2) << name;
        EXPECT_LE(scored.worstCrossing, 0.5) << name;
    }
}

TEST_F(PlainVoicesHeldOutTest, OneVoiceIsNeverTwoPeople) {
    ASSERT_TRUE(bank().why.empty()) << bank().why;
    for (const char* voice : {"slt", "john", "cori", "awb", "kal", "reader", "man"}) {
        const test::VoiceClip clip = test::conversation(bank(), {voice}, 45, 310);
        const test::ClipScore scored = test::hearPlain(clip, PlainVoices::Settings{});
        EXPECT_EQ(scored.people, 1) << voice;
    }
}

TEST_F(PlainVoicesHeldOutTest, ThreeVoicesAreThreePeople) {
    ASSERT_TRUE(bank().why.empty()) << bank().why;
    const std::vector<std::vector<std::string>> cases = {
        {"kal", "slt", "rms"}, {"cori", "john", "ljspeech"}, {"awb", "ljspeech", "john"}, {"reader", "man", "slt"}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& voices = cases[i];
        const test::VoiceClip clip = test::conversation(bank(), voices, 90, static_cast<uint32_t>(320 + i));
        const test::ClipScore scored = test::hearPlain(clip, PlainVoices::Settings{});
        const std::string name = voices[0] + "+" + voices[1] + "+" + voices[2];
        EXPECT_EQ(scored.people, 3) << name;
        EXPECT_GE(scored.accuracy, 0.9) << name;
    }
}

}  // namespace
}  // namespace corvane
