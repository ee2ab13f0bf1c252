/*
 * Checks the front end that turns samples into mel band energies, against values that can be
 * worked out by hand, signals built by hand and its own results under other settings. Most tests
 * follow one path: make a signal, choose settings and a framing, compute the frames and compare
 * the flat list of values. Where only the logarithm is under test, the run without one serves as
 * the reference. The tests share two small helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"

namespace corvane {
namespace {

// Makes a repeatable signal whose frames differ from each other. The first sine's phase grows with
// the square of time, so its frequency is 220 + 1600 * t: 220 Hz at the start, 1820 Hz after one
// second. The second stays at 3150 Hz. The amplitudes add up to at most 0.6, so nothing exceeds
// full scale.
std::vector<float> tones(std::size_t n) {
    std::vector<float> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        samples[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * (220 + 800 * t) * t) +
                                        0.2 * std::sin(2 * std::numbers::pi * 3150 * t));
    }
    return samples;
}

// Places the first frame so that its middle falls on sample 0. For a transform of 400 it starts at
// -200, and the samples before 0 are filled as the edges say.
MelFraming centred(std::int64_t frames, std::int64_t fftSize, MelEdges edges = MelEdges::zeros) {
    MelFraming framing;
    framing.frames = frames;
    framing.first = -fftSize / 2;
    framing.edges = edges;
    return framing;
}

TEST(LogMelFrontEnd, TheWindowsHaveTheirEnds) {
    for (const auto arithmetic : {MelArithmetic::float64, MelArithmetic::float32}) {
        SCOPED_TRACE(arithmetic == MelArithmetic::float64 ? "float64" : "float32");
        const auto symmetric = LogMelFrontEnd::hannWindow(400, false, arithmetic);
        EXPECT_EQ(symmetric.front(), 0.0f);
        EXPECT_FLOAT_EQ(symmetric.back(), 0.0f);
        // A symmetric window of 400 divides by 399, so its top falls between samples 199 and 200.
        // Both hold 1 - (pi / 399)^2 / 4, about 0.9999845, and no sample reaches 1.
        EXPECT_FLOAT_EQ(symmetric[199], 0.9999845f);
        EXPECT_EQ(symmetric[199], symmetric[200]);
        for (float w : symmetric) EXPECT_LT(w, 1.0f);
        const auto periodic = LogMelFrontEnd::hannWindow(400, true, arithmetic);
        EXPECT_EQ(periodic.front(), 0.0f);
        // The periodic window divides by 400 instead, so sample 200 lies exactly at the top.
        EXPECT_FLOAT_EQ(periodic[200], 1.0f);
        EXPECT_TRUE(LogMelFrontEnd::hannWindow(0, false, arithmetic).empty());
        // A symmetric window of one sample would divide by zero, so this length has a fixed answer
        // of 1.
        EXPECT_EQ(LogMelFrontEnd::hannWindow(1, false, arithmetic), std::vector<float>{1.0f});
    }
}

TEST(LogMelFrontEnd, TheScalesMapHertzToMelsAndBack) {
    struct Case {
        MelScale scale;
        double hertz;
        double mel;
    };
    // The Slaney scale is straight up to 1000 Hz, at 200/3 Hz a mel, which gives 7.5 for 500 and
    // 15 for 1000. Above that, each factor of 6.4 adds 27, so 6400 Hz is 15 + 27 = 42. The HTK
    // scale is 2595 * log10(1 + hertz / 700): 700 Hz gives the logarithm of 2, and 6300 Hz the
    // logarithm of 10, which is 1.
    const Case cases[] = {
        {MelScale::slaney, 0, 0},     {MelScale::slaney, 500, 7.5}, {MelScale::slaney, 1000, 15},
        {MelScale::slaney, 6400, 42}, {MelScale::htk, 0, 0},        {MelScale::htk, 700, 2595 * std::log10(2.0)},
        {MelScale::htk, 6300, 2595},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_NEAR(LogMelFrontEnd::hertzToMel(c.hertz, c.scale), c.mel, 1e-9);
        // The way back has a wider tolerance because a small error in mels grows: at 6400 Hz on
        // the Slaney scale one mel spans about 440 Hz.
        EXPECT_NEAR(LogMelFrontEnd::melToHertz(c.mel, c.scale), c.hertz, 1e-6);
    }
}

TEST(LogMelFrontEnd, EveryBandHasWeightsAndTheAreaNormalisedOnesCarryEqualArea) {
    for (const auto scale : {MelScale::slaney, MelScale::htk})
        for (const auto arithmetic : {MelArithmetic::float64, MelArithmetic::float32}) {
            SCOPED_TRACE(int(scale) * 2 + int(arithmetic));
            LogMelSettings settings;
            settings.fftSize = 512;
            settings.bands = 64;
            settings.scale = scale;
            settings.arithmetic = arithmetic;
            const LogMelFrontEnd mel(settings);
            const double binHertz = 16000.0 / 512;
            for (int band = 0; band < 64; ++band) {
                const auto weights = mel.filter(band);
                // A real transform of 512 samples has 512 / 2 + 1 = 257 distinct bins, and each
                // filter has a weight for every one of them.
                ASSERT_EQ(weights.size(), 257u);
                double area = 0;
                float peak = 0;
                for (const float w : weights) {
                    EXPECT_GE(w, 0.0f);
                    // Adds up weight times bin width, here 31.25 Hz, as an estimate of the area
                    // under the filter.
                    area += w * binHertz;
                    peak = std::max(peak, w);
                }
                // A band so narrow that it falls between two bins could end up with no weight and
                // stay silent for any sound.
                EXPECT_GT(peak, 0.0f) << band;
                // The narrow low bands fall between bins; the wide ones hold to an area of one.
                if (band >= 32) {
                    EXPECT_NEAR(area, 1.0, 0.1) << band;
                }
            }
        }
}

TEST(LogMelFrontEnd, TheSpectraAndLogarithmsAreOfOneEnergy) {
    const auto samples = tones(4000);
    LogMelSettings base;
    base.fftSize = 512;
    base.windowLength = 400;
    base.bands = 40;
    // Without a logarithm the values are the plain energies, from which each case below works out
    // what it expects.
    base.log = MelLog::none;
    const auto framing = centred(20, 512);
    const auto plain = LogMelFrontEnd(base).frameAfterFrame(samples, framing);
    struct Case {
        const char* what;
        MelLog log;
        MelFloor floorStyle;
        double floor;
        double (*expected)(double energy);
    };
    const Case cases[] = {
        {"natural, floor added", MelLog::natural, MelFloor::added, 1e-6, [](double e) { return std::log(e + 1e-6); }},
        {"natural, floor held", MelLog::natural, MelFloor::clamped, 1e-2,
         [](double e) { return std::log(std::max(e, 1e-2)); }},
        {"decimal, floor held", MelLog::decimal, MelFloor::clamped, 1e-10,
         [](double e) { return std::log10(std::max(e, 1e-10)); }},
        {"decimal, floor added", MelLog::decimal, MelFloor::added, 1.0, [](double e) { return std::log10(e + 1.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the same settings, so only the logarithm and its floor can make a
        // difference.
        auto settings = base;
        settings.log = c.log;
        settings.floorStyle = c.floorStyle;
        settings.floor = c.floor;
        const auto logged = LogMelFrontEnd(settings).frameAfterFrame(samples, framing);
        // The sizes are compared first because the loop indexes both lists. Its tolerance is 1e-4
        // for small values and grows with the expected value once that passes 1.
        ASSERT_EQ(logged.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_NEAR(logged[i], c.expected(plain[i]), 1e-4 * std::max(1.0, std::abs(c.expected(plain[i])))) << i;
    }
    // A magnitude spectrum: a pure tone between bins gives each band less than the root of its power.
    auto magnitude = base;
    magnitude.spectrum = MelSpectrum::magnitude;
    const auto magnitudes = LogMelFrontEnd(magnitude).frameAfterFrame(samples, framing);
    ASSERT_EQ(magnitudes.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_GE(magnitudes[i], 0.0f);
    EXPECT_NE(magnitudes, plain);
}

TEST(LogMelFrontEnd, SilenceSitsAtTheFloor) {
    const std::vector<float> silence(1600, 0.0f);
    struct Case {
        MelFloor floorStyle;
        MelArithmetic arithmetic;
    };
    for (const auto& c :
         {Case{MelFloor::added, MelArithmetic::float64}, Case{MelFloor::clamped, MelArithmetic::float64},
          Case{MelFloor::added, MelArithmetic::float32}, Case{MelFloor::clamped, MelArithmetic::float32}}) {
        LogMelSettings settings;
        settings.log = MelLog::natural;
        settings.floorStyle = c.floorStyle;
        settings.arithmetic = c.arithmetic;
        // Silence has no energy, so adding the floor and clamping to it both leave the floor
        // itself: ln(2^-24) = -24 * 0.693147 = -16.635532. A power of two is exact in both
        // arithmetics, so all four cases start from the same number.
        settings.floor = std::pow(2.0, -24);
        for (const float value : LogMelFrontEnd(settings).frameAfterFrame(silence, centred(10, 400)))
            ASSERT_FLOAT_EQ(value, -16.635532f);
    }
}

TEST(LogMelFrontEnd, EdgesReadSilenceOrTheMirroredSignal) {
    const auto samples = tones(3200);
    LogMelSettings settings;
    settings.log = MelLog::none;
    const LogMelFrontEnd mel(settings);
    // The first centred frame reads half a transform before the start: silence, or the signal
    // mirrored, which is the frame of the signal mirrored by hand.
    std::vector<float> mirrored(samples.size() + 200);
    // The mirror turns on sample 0 without repeating it: place 0 gets sample 200, place 199 gets
    // sample 1, and sample 0 itself follows at place 200.
    for (std::size_t i = 0; i < 200; ++i) mirrored[i] = samples[200 - i];
    std::copy(samples.begin(), samples.end(), mirrored.begin() + 200);
    MelFraming shifted;
    shifted.frames = 3;
    const auto byHand = mel.frameAfterFrame(mirrored, shifted);
    const auto reflected = mel.frameAfterFrame(samples, centred(3, 400, MelEdges::reflect));
    const auto zeros = mel.frameAfterFrame(samples, centred(3, 400, MelEdges::zeros));
    // Compared exactly: both runs read the same numbers in the same order, so there is no rounding
    // to allow for.
    EXPECT_EQ(reflected, byHand);
    EXPECT_NE(zeros, reflected);
    // Frames past the samples read the silence up to the signal's length, then its mirror.
    MelFraming past = centred(2, 400, MelEdges::zeros);
    // The first frame starts right after the last of the 3200 samples. The stated length of 6400
    // makes what follows part of the signal, and it reads as silence.
    past.first = 3200;
    past.length = 6400;
    for (const float value : mel.frameAfterFrame(samples, past)) EXPECT_EQ(value, 0.0f);
    past.edges = MelEdges::reflect;
    // With the length back at 3200 the signal ends where the samples do, so the same frames now
    // read the tones backwards and every band has energy.
    past.length = 3200;
    for (const float value : mel.frameAfterFrame(samples, past)) EXPECT_GT(value, 0.0f);
}

TEST(LogMelFrontEnd, BandAfterBandHoldsTheValuesOfFrameAfterFrame) {
    const auto samples = tones(3200);
    const LogMelFrontEnd mel(LogMelSettings{});
    const auto framing = centred(21, 400);
    const auto byFrame = mel.frameAfterFrame(samples, framing);
    const auto byBand = mel.bandAfterBand(samples, framing);
    // The default settings have 80 bands. As 21 frames differ from 80 bands, a mix-up of the two
    // layouts would show.
    ASSERT_EQ(byFrame.size(), 21u * 80u);
    // The same value sits at frame * 80 + band in one list and band * 21 + frame in the other.
    // Frame 2, band 5 is at 165 and at 107.
    for (int frame = 0; frame < 21; ++frame)
        for (int band = 0; band < 80; ++band)
            ASSERT_EQ(byFrame[static_cast<std::size_t>(frame * 80 + band)],
                      byBand[static_cast<std::size_t>(band * 21 + frame)]);
    EXPECT_TRUE(mel.frameAfterFrame(samples, centred(0, 400)).empty());
}

TEST(LogMelFrontEnd, ThreadsAtOnceComputeWhatOneDoes) {
    const auto samples = tones(16000);
    // One const object is shared by all the threads, so computing must not keep working data in it
    // that another call could overwrite.
    const LogMelFrontEnd mel(LogMelSettings{});
    const auto framing = centred(100, 400);
    const auto alone = mel.bandAfterBand(samples, framing);
    // Declared after what the tasks refer to. A future from std::async waits for its task when
    // destroyed, so the samples and the front end outlive every task.
    std::vector<std::future<std::vector<float>>> together;
    for (int i = 0; i < 4; ++i)
        together.push_back(std::async(std::launch::async, [&] { return mel.bandAfterBand(samples, framing); }));
    for (auto& heard : together) EXPECT_EQ(heard.get(), alone);
}

TEST(LogMelFrontEnd, SettingsThatMakeNoFrontEndAreRefused) {
    struct Case {
        const char* what;
        void (*change)(LogMelSettings&);
    };
    // Each case spoils a single field of otherwise default settings, so the refusal can only be
    // due to that field. The lowest frequency of 9000 Hz lies above 8000 Hz, half of a 16000 Hz
    // rate, and leaves no range for the bands.
    const Case cases[] = {
        {"no transform", [](LogMelSettings& s) { s.fftSize = 1; }},
        {"no hop", [](LogMelSettings& s) { s.hop = 0; }},
        {"a window wider than the transform", [](LogMelSettings& s) { s.windowLength = 401; }},
        {"no bands", [](LogMelSettings& s) { s.bands = 0; }},
        {"no sample rate", [](LogMelSettings& s) { s.sampleRate = 0; }},
        {"no range", [](LogMelSettings& s) { s.lowestHertz = 9000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogMelSettings settings;
        c.change(settings);
        // The constructor itself must throw, before any samples are given. The braces matter: with
        // parentheses the statement would declare a new variable named settings instead of using
        // the one above.
        EXPECT_THROW(LogMelFrontEnd{settings}, std::invalid_argument);
    }
}

}  // namespace
}  // namespace corvane
