/*
 * Checks the log-mel front end in two ways: against stored values, and against a slow
 * double-precision transform that shares none of its code. Generated signals go through the
 * centred, pre-padded and plain framings, and the tests then read single values out of the flat or
 * nested result. The flat layouts differ in which index runs fastest, so the index arithmetic has
 * to match the call that made the array. The remaining tests fix the frame counts, the padding,
 * the window, the filters and the sample carried between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "CorvaneDiarizer/AudioMelFeatures.hpp"

namespace corvane {
namespace {

using Mode = AudioMelFeatures::PaddingMode;

// The phase is (200 + 1500t)t, so the rising tone's frequency at time t is its derivative, 200 +
// 3000t Hz: 4000 samples (0.25 s) climb from 200 to 950 Hz. The steady 3100 Hz tone puts energy in
// the higher bands.
std::vector<float> chirp(size_t n) {
    std::vector<float> audio(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        audio[i] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * (200 + 1500 * t) * t) + 0.1 * std::sin(2 * M_PI * 3100 * t));
    }
    return audio;
}

// One centred frame's log-mel values worked out in double precision with a direct DFT, from the
// definitions rather than from the front end's own helpers.
std::vector<double> referenceFrame(const std::vector<float>& audio, int64_t frame, double preemph, float last) {
    const int n = 512, win = 400, hop = 160, mels = 128;
    std::vector<double> padded(audio.size() + n, 0.0);
    // 256 zeros go before and after the audio, which centres frame f on sample 160f. The first
    // sample has no predecessor in the array, so the caller's last stands in for it.
    for (size_t k = 0; k < audio.size(); ++k) padded[k + n / 2] = audio[k] - preemph * (k == 0 ? last : audio[k - 1]);
    std::vector<double> windowed(n, 0.0);
    // The 400-sample window sits in the middle of the 512-point transform, 56 points in from each
    // end. Frame 0 starts at padded[56], which is sample -200, and runs to sample 199.
    const int64_t start = frame * hop + (n - win) / 2;
    for (int t = 0; t < win; ++t) {
        // Dividing by win - 1 makes the window symmetric, with zero at both t = 0 and t = 399.
        const double w = 0.5 * (1 - std::cos(2 * M_PI * t / (win - 1)));
        if (start + t < static_cast<int64_t>(padded.size())) windowed[(n - win) / 2 + t] = padded[start + t] * w;
    }
    std::vector<double> power(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            re += windowed[j] * std::cos(2 * M_PI * k * j / n);
            im -= windowed[j] * std::sin(2 * M_PI * k * j / n);
        }
        power[k] = re * re + im * im;
    }
    // The scale is linear up to 1000 Hz, which is mel 15, and logarithmic above it, where 27 mels
    // multiply the frequency by 6.4, so 6400 Hz is mel 42. toHz must stay the exact inverse of
    // toMel.
    auto toMel = [](double f) { return f < 1000 ? f / (200.0 / 3) : 15 + std::log(f / 1000) / (std::log(6.4) / 27); };
    auto toHz = [](double m) { return m < 15 ? m * (200.0 / 3) : 1000 * std::exp((m - 15) * (std::log(6.4) / 27)); };
    std::vector<double> out(mels);
    for (int band = 0; band < mels; ++band) {
        const double top = toMel(8000);
        // 130 points evenly spaced in mels from 0 to 8000 Hz give 128 overlapping triangles: a
        // band's centre is the next band's lower point.
        const double lower = toHz(top * band / (mels + 1)), centre = toHz(top * (band + 1) / (mels + 1)),
                     upper = toHz(top * (band + 2) / (mels + 1));
        double energy = 0;
        for (int k = 0; k <= n / 2; ++k) {
            // Bins lie 16000 / 512 = 31.25 Hz apart, so bin 256 is exactly 8000 Hz.
            const double f = k * 16000.0 / n;
            double w = 0;
            if (lower <= f && f < centre)
                w = (f - lower) / (centre - lower);
            else if (centre <= f && f <= upper)
                w = (upper - f) / (upper - centre);
            // A triangle with base upper - lower and height 2 / (upper - lower) has area 1, so
            // wide high bands do not outweigh narrow low ones.
            energy += 2 / (upper - lower) * w * power[k];
        }
        out[band] = std::log(energy + std::pow(2.0, -24));
    }
    return out;
}

// A fixed signal: a rising tone, a steady high one and a little noise from a linear congruential
// generator, the same on every computer.
std::vector<float> fixedSignal(std::size_t n) {
    std::vector<float> s(n);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        // Unsigned arithmetic wraps modulo 2^32 by definition, which makes the sequence
        // repeatable. Any change to this signal invalidates the stored values below.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits scaled to [-0.5, 0.5), so the noise added below stays within 0.025
        // either way.
        const double noise = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
        s[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * (220 + 800 * t) * t) + 0.2 * std::sin(2 * M_PI * 3150 * t) +
                                  0.05 * noise);
    }
    return s;
}

struct Known {
    int first;  // band or frame, as the table says
    int second;
    float value;
};

// Values of the diarizer's features as its model has always heard them, kept from the front end it
// had of its own before it shared one: (frame, band) and value.
TEST(AudioMelFeatures, TheFeaturesKeepTheirKnownValues) {
    const auto audio = fixedSignal(8000);
    // Reads frame-major arrays, where first is the frame and second the band. The bands argument
    // is the row length and must equal the band count the features were built with.
    const auto check = [](const std::vector<float>& values, int bands, std::span<const Known> table) {
        for (const auto& known : table)
            EXPECT_NEAR(values[static_cast<std::size_t>(known.first * bands + known.second)], known.value, 1e-5)
                << known.first << " " << known.second;
    };
    // Centred with pre-emphasis, as the whole recording's pass reads them.
    const AudioMelFeatures centred(16000, 128, 512, 160, 400, 0.97f);
    const auto whole = centred.computeFlatTransposed(audio, 0.25f);
    // Centred framing gives 8000 / 160 + 1 = 51 frames.
    ASSERT_EQ(whole.melLength, 51);
    const Known wholeTable[] = {{0, 0, -8.06207085f},    {1, 5, -7.31019783f},  {12, 64, -7.87519979f},
                                {25, 127, -5.41726542f}, {49, 30, -7.4004302f}, {50, 100, -4.98950243f},
                                {33, 0, -14.0536604f}};
    check(whole.mel, 128, wholeTable);
    // Pre-padded without pre-emphasis, as the streaming front end reads them.
    const AudioMelFeatures streamed(16000, 128, 512, 160, 400, 0.0f, 1, 5.9604645e-08f,
                                    AudioMelFeatures::LogFloorMode::additive, false);
    const Known streamedTable[] = {
        {0, 0, -7.1916728f}, {7, 70, -5.96598196f}, {39, 127, -7.48743629f}, {20, 3, -7.144526f}};
    check(streamed.computeFlatTransposed(audio, 0.0f, Mode::prePadded, 40).mel, 128, streamedTable);
    // A floor held rather than added, and a periodic window.
    const AudioMelFeatures clamped(16000, 64, 512, 160, 400, 0.0f, 1, 1e-5f, AudioMelFeatures::LogFloorMode::clamped,
                                   true);
    const Known clampedTable[] = {{0, 0, -0.267767906f}, {10, 40, -6.96419668f}, {50, 63, -8.13578415f}};
    check(clamped.computeFlatTransposed(audio, 0.0f).mel, 64, clampedTable);
    // The plain framing, band by band.
    const auto bands = centred.compute(audio);
    // Without padding only the 400-sample window has to fit: (8000 - 400) / 160 is 47.5, cut to
    // 47, plus one.
    ASSERT_EQ(bands.melLength, 48);
    // Here first is the band and second the frame, the reverse of the tables above.
    const Known bandsTable[] = {{0, 0, -7.95616436f}, {64, 20, -8.20099068f}, {127, 47, -6.71009016f}};
    for (const auto& known : bandsTable)
        EXPECT_NEAR(bands.mel[static_cast<std::size_t>(known.first)][static_cast<std::size_t>(known.second)],
                    known.value, 1e-5)
            << known.first << " " << known.second;
}

TEST(AudioMelFeatures, FramesAgreeWithADoublePrecisionWorking) {
    const std::vector<float> audio = chirp(4000);
    for (const auto& [preemph, last] : {std::pair{0.0f, 0.0f}, std::pair{0.97f, 0.25f}}) {
        SCOPED_TRACE(preemph);
        AudioMelFeatures mel(16000, 128, 512, 160, 400, preemph);
        const auto flat = mel.computeFlatTransposed(audio, last);
        ASSERT_EQ(flat.melLength, 26);
        // Frames 0, 1 and 25 have windows reaching into the zero padding, while frame 12 lies
        // wholly inside the audio.
        for (int64_t frame : {0, 1, 12, 25}) {
            const auto expected = referenceFrame(audio, frame, preemph, last);
            for (int band = 0; band < 128; ++band)
                ASSERT_NEAR(flat.mel[static_cast<size_t>(frame * 128 + band)], expected[band], 2e-3)
                    << "frame " << frame << " band " << band;
        }
    }
}

// The count is (samples - length) / 160 + 1 with the division cut toward zero, where length is 512
// pre-padded and 400 in the plain framing. With 400 samples pre-padded, -112 / 160 becomes 0 and
// gives one frame, where rounding down would give none. With 352, -160 / 160 is exactly -1 and
// gives none.
TEST(AudioMelFeatures, FrameCountsTruncateTowardZero) {
    AudioMelFeatures mel(16000, 128, 512, 160, 400, 0);
    EXPECT_EQ(mel.computeFlatTransposed(std::vector<float>(16000, 0.1f), 0).melLength, 101);
    struct Case {
        size_t samples;
        int64_t frames;
    };
    for (const Case& c : {Case{512, 1}, Case{512 + 160 * 4, 5}, Case{400, 1}, Case{352, 0}}) {
        SCOPED_TRACE(c.samples);
        EXPECT_EQ(
            mel.computeFlatTransposed(std::vector<float>(c.samples, 0.1f), 0, Mode::prePadded, std::nullopt).melLength,
            c.frames);
    }
    EXPECT_EQ(mel.compute(std::vector<float>(300, 0.1f)).melLength, 1);
    EXPECT_EQ(mel.compute(std::vector<float>(240, 0.1f)).melLength, 0);
    EXPECT_EQ(mel.compute(std::vector<float>(560, 0.1f)).melLength, 2);
}

TEST(AudioMelFeatures, SilenceIsTheLogOfTheFloorAndPaddingFramesAreZero) {
    // The final 4 rounds the frame count up to a multiple of four, so 101 real frames are stored
    // as 104.
    AudioMelFeatures mel(16000, 128, 512, 160, 400, 0, 4);
    const auto flat = mel.computeFlatTransposed(std::vector<float>(16000, 0.0f), 0);
    ASSERT_EQ(flat.melLength, 101);
    ASSERT_EQ(flat.numFrames, 104);
    // Silence has no energy, which leaves ln(2^-24) = -16.6355. The three padding frames hold
    // plain zeros instead, a far louder value than silence, so readers must stop at melLength.
    for (size_t i = 0; i < 101 * 128; ++i) ASSERT_FLOAT_EQ(flat.mel[i], -16.635532f);
    for (size_t i = 101 * 128; i < flat.mel.size(); ++i) ASSERT_EQ(flat.mel[i], 0.0f);
}

TEST(AudioMelFeatures, EmptyAudioGivesOneFrameOfZeroes) {
    AudioMelFeatures mel;
    for (const auto& flat : {mel.computeFlatTransposed({}, 0), mel.computeFlat({}, 0)}) {
        EXPECT_EQ(flat.melLength, 0);
        EXPECT_EQ(flat.numFrames, 1);
        EXPECT_EQ(flat.mel, std::vector<float>(128, 0.0f));
    }
}

TEST(AudioMelFeatures, TheWindowIsSymmetricAndLiesWithinTheTransform) {
    AudioMelFeatures mel;
    const auto symmetric = mel.frontEnd().window();
    ASSERT_EQ(symmetric.size(), 400u);
    EXPECT_EQ(symmetric.front(), 0.0f);
    // An even-length symmetric window peaks between samples 199 and 200, so both hold 0.5(1 +
    // cos(pi / 399)) and none reaches 1. A periodic window would be exactly 1 at sample 200.
    EXPECT_FLOAT_EQ(symmetric[199], 0.9999845f);
    EXPECT_EQ(symmetric[199], symmetric[200]);
    for (float w : symmetric) EXPECT_LT(w, 1.0f);
}

TEST(AudioMelFeatures, TheFilterbankHasABandOfWeightsForEveryMel) {
    AudioMelFeatures mel;
    ASSERT_EQ(mel.frontEnd().settings().bands, 128);
    for (int index = 0; index < 128; ++index) {
        const auto band = mel.frontEnd().filter(index);
        ASSERT_EQ(band.size(), 257u);
        const float peak = *std::max_element(band.begin(), band.end());
        // The lowest bands are the narrowest, about 47 Hz wide on the scale in referenceFrame.
        // That is more than the 31.25 Hz between bins, so none falls between two bins and ends up
        // empty.
        EXPECT_GT(peak, 0.0f);
        EXPECT_GE(*std::min_element(band.begin(), band.end()), 0.0f);
        EXPECT_EQ(band.front(), 0.0f);  // the first bin is the lowest band's lower point or below it
    }
}

TEST(AudioMelFeatures, BandAfterBandHoldsTheSameValuesAsFrameAfterFrame) {
    const auto audio = chirp(3200);
    AudioMelFeatures a(16000, 128, 512, 160, 400, 0.97f, 4);
    AudioMelFeatures b(16000, 128, 512, 160, 400, 0.97f, 4);
    const auto byFrame = a.computeFlatTransposed(audio, 0.5f);
    // The stride of this layout is numFrames with its padding: 3200 samples give 21 frames, stored
    // as 24.
    const auto byBand = b.computeFlat(audio, 0.5f);
    ASSERT_EQ(byFrame.numFrames, byBand.numFrames);
    for (int64_t i = 0; i < byFrame.numFrames; ++i)
        for (int64_t j = 0; j < 128; ++j)
            ASSERT_EQ(byFrame.mel[static_cast<size_t>(i * 128 + j)],
                      byBand.mel[static_cast<size_t>(j * byBand.numFrames + i)]);
}

TEST(AudioMelFeatures, PreEmphasisReadsTheSampleBeforeTheAppendedAudio) {
    // Two halves with the last sample of the first carried over give the whole's pre-emphasised
    // samples: the frame whose window lies inside the second half matches.
    const auto audio = chirp(6400);
    AudioMelFeatures whole(16000, 128, 512, 160, 400, 0.97f);
    AudioMelFeatures cold(16000, 128, 512, 160, 400, 0.97f);
    const auto all = whole.computeFlatTransposed(audio, 0);
    const std::vector<float> second(audio.begin() + 3200, audio.end());
    // The sample before the second half is passed in with the call, so one object can serve both
    // the carried and the forgotten run.
    const auto carried = cold.computeFlatTransposed(second, audio[3199]);
    const auto forgotten = cold.computeFlatTransposed(second, 0);
    // Frame 20 of the whole is centred on sample 3200, frame 0 of the half; frame 25 (sample 4000) is
    // frame 5 of the half, whose window starts after the half's first sample either way.
    for (int j = 0; j < 128; ++j) ASSERT_NEAR(all.mel[25 * 128 + j], carried.mel[5 * 128 + j], 1e-4);
    // Frame 0 covers samples -200 to 199, so it contains the first sample, the one value the
    // carried sample changes. Frame 5 covers 600 to 999 and must come out identical.
    EXPECT_NE(carried.mel[0], forgotten.mel[0]);
    EXPECT_EQ(carried.mel[5 * 128], forgotten.mel[5 * 128]);
}

}  // namespace
}  // namespace corvane
