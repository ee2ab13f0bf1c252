// The log-mel front end: frame counts, the value of a pure tone worked out from the transform's
// own arithmetic, silence at the floor, Slaney's area normalisation, and a cut spectrogram equal
// to the start of the whole one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "Platform/Speech/Whisper/Files/WhisperMel.hpp"

namespace corvane {
namespace {

std::vector<float> tone(double hertz, double amplitude, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * WhisperMel::kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / WhisperMel::kRate));
    return samples;
}

// A fixed signal: a rising tone, a steady high one and a little noise from a linear congruential
// generator, the same on every computer.
std::vector<float> fixedSignal(std::size_t n) {
    std::vector<float> s(n);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        state = state * 1664525u + 1013904223u;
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

// Values of the spectrogram as the model has always heard it, kept from the front end Whisper had
// of its own before it shared one: (band, frame) and value.
TEST(WhisperMelTest, TheSpectrogramKeepsItsKnownValues) {
    const auto samples = fixedSignal(20800);
    const int frames = WhisperMel::framesFor(samples.size()) + 5;
    ASSERT_EQ(frames, 135);
    const Known shortClip[] = {{0, 0, 1.1013236f},      {3, 1, 0.775628328f},     {10, 17, 0.96939683f},
                               {25, 40, 0.639991343f},  {40, 64, 0.259245455f},   {55, 99, 1.04150844f},
                               {79, 130, 0.330170512f}, {62, 134, -0.598406076f}, {17, 77, 0.256176949f},
                               {33, 5, 0.232227147f}};
    const auto values = WhisperMel().compute(samples, frames);
    for (const auto& known : shortClip)
        EXPECT_NEAR(values[static_cast<std::size_t>(known.first * frames + known.second)], known.value, 1e-5)
            << known.first << " " << known.second;
    // A whole 30 s, whose last frame reads the audio mirrored at its end.
    const auto whole = WhisperMel().compute(fixedSignal(480000));
    const Known wholeClip[] = {{0, 0, 1.1013236f},
                               {20, 1500, 0.265267193f},
                               {45, 2999, 0.190583944f},
                               {79, 2998, 0.263963759f},
                               {5, 2999, 1.34036994f}};
    for (const auto& known : wholeClip)
        EXPECT_NEAR(whole[static_cast<std::size_t>(known.first * 3000 + known.second)], known.value, 1e-5)
            << known.first << " " << known.second;
    // The 128 bands of the large models.
    const auto wide = WhisperMel(128).compute(samples, 100);
    const Known wideClip[] = {
        {0, 0, 1.02556431f}, {64, 50, 0.0797175169f}, {127, 99, 0.221292615f}, {100, 20, 0.0298758149f}};
    for (const auto& known : wideClip)
        EXPECT_NEAR(wide[static_cast<std::size_t>(known.first * 100 + known.second)], known.value, 1e-5)
            << known.first << " " << known.second;
}

TEST(WhisperMelTest, CountsTenMillisecondFrames) {
    const struct {
        std::size_t samples;
        int frames;
    } cases[]{{0, 0}, {1, 1}, {160, 1}, {161, 2}, {16000, 100}, {480000, 3000}, {600000, 3000}};
    for (const auto& c : cases) EXPECT_EQ(WhisperMel::framesFor(c.samples), c.frames) << c.samples;
    const WhisperMel mel;
    const auto second = tone(440, 0.5, 1.0);
    EXPECT_EQ(mel.compute(second, 100).size(), 80u * 100u);
    EXPECT_EQ(mel.compute(second).size(), 80u * 3000u);
}

TEST(WhisperMelTest, SilenceSitsAtTheFloor) {
    const WhisperMel mel;
    const std::vector<float> silence(16000, 0.0f);
    // log10 of the floor 1e-10 is -10, scaled (-10 + 4) / 4.
    for (const float value : mel.compute(silence, 100)) ASSERT_FLOAT_EQ(value, -1.5f);
}

TEST(WhisperMelTest, ATonesBandHoldsItsPower) {
    const WhisperMel mel;
    // 1 kHz is bin 25 of a 400-point transform at 16 kHz. With the periodic Hann window a sine of
    // amplitude a gives a magnitude of a·N/4 there and half that in each neighbouring bin.
    const double amplitude = 0.5;
    const auto samples = tone(1000, amplitude, 1.0);
    const int frames = 100;
    const auto values = mel.compute(samples, frames);
    const double centre = std::pow(amplitude * WhisperMel::kFftSize / 4, 2);
    const double side = centre / 4;
    int loudestBand = 0;
    double loudestEnergy = 0;
    for (int band = 0; band < mel.bins(); ++band) {
        const auto weights = mel.filter(band);
        const double energy = weights[24] * side + weights[25] * centre + weights[26] * side;
        if (energy > loudestEnergy) {
            loudestEnergy = energy;
            loudestBand = band;
        }
    }
    // A frame well inside the tone: the loudest band is the loudest value of all, so it scales
    // from its own log.
    const float expected = static_cast<float>((std::log10(loudestEnergy) + 4) / 4);
    EXPECT_NEAR(values[static_cast<std::size_t>(loudestBand) * frames + 50], expected, 1e-3);
    // Far from the tone the bands sit 8 below, at the clamp.
    EXPECT_NEAR(values[79u * frames + 50], expected - 2.0f, 1e-3);
}

TEST(WhisperMelTest, BandsCarryEqualArea) {
    const WhisperMel mel;
    // Each triangle's area over frequency is one: the bins are 40 Hz apart. The narrow low bands
    // fall between bins, so only the wide ones are held to it.
    for (int band = 40; band < mel.bins(); ++band) {
        double area = 0;
        for (const float weight : mel.filter(band)) area += weight * 40.0;
        EXPECT_NEAR(area, 1.0, 0.1) << band;
    }
}

TEST(WhisperMelTest, ACutSpectrogramIsTheStartOfTheWholeOne) {
    const WhisperMel mel;
    auto samples = tone(300, 0.3, 2.0);
    const auto high = tone(2500, 0.2, 2.0);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += high[i];
    const int frames = WhisperMel::framesFor(samples.size()) + 4;
    const auto cut = mel.compute(samples, frames);
    const auto whole = mel.compute(samples);
    for (int band = 0; band < mel.bins(); band += 7)
        for (int frame = 0; frame < frames; frame += 13)
            ASSERT_FLOAT_EQ(cut[static_cast<std::size_t>(band * frames + frame)],
                            whole[static_cast<std::size_t>(band) * 3000 + static_cast<std::size_t>(frame)])
                << band << " " << frame;
}

}  // namespace
}  // namespace corvane
