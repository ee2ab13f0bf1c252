/*
 * Feeds made-up sample buffers straight into SystemAudioTap through consume, with a null device
 * list, so the band analysis runs without a sound server. The tap keeps an unfinished frame
 * between deliveries, so the order and size of the consume calls decide when analysisCount moves
 * and which tone a frame holds. Log lines are collected through a callback and compared after
 * drainDiagnostics. The last tests cover how numbers are written in those lines and how
 * WaveDiagnostics writes its file behind an OwnerLogs gate.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Channels after the first hold a constant 0.9, louder than the tone's peak of 0.5, so an analysis
// that mixed the channels or lost count of the interleaving would not see a plain sine.
std::vector<float> sine(double hertz, double rate, int frames, unsigned channels) {
    std::vector<float> samples;
    samples.reserve(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const auto value = float(0.5 * std::sin(2 * std::numbers::pi * hertz * i / rate));
        for (unsigned c = 0; c < channels; ++c) samples.push_back(c == 0 ? value : 0.9f);
    }
    return samples;
}

TEST(SystemAudioTap, BandBinsAtTheCommonRates) {
    using Bins = std::array<std::pair<int, int>, 5>;
    // A frame has 1024 samples, so a bin is 48000 / 1024 = 46.875 Hz wide and bin 128 lies at 6000
    // Hz. At 44100 Hz a bin is about 43.07 Hz wide, which puts the same edge at bin 139.
    EXPECT_EQ(SystemAudioTap::bandBins(48000), (Bins{{{1, 2}, {2, 10}, {10, 42}, {42, 128}, {128, 341}}}));
    EXPECT_EQ(SystemAudioTap::bandBins(44100), (Bins{{{1, 2}, {2, 11}, {11, 46}, {46, 139}, {139, 371}}}));
    // Bins of 93.75 Hz are so wide that both ends of the lowest band fall on bin 1.
    EXPECT_EQ(SystemAudioTap::bandBins(96000)[0], (std::pair<int, int>{1, 1}));
}

// A tone lands in its own band, at either rate, mono or with a second interleaved channel that is
// not analysed; a frame is analysed only once 1024 samples of the first channel have come.
TEST(SystemAudioTap, SinesLandInTheirBands) {
    struct Case {
        double rate;
        double hertz;
        unsigned channels;
        std::size_t band;
    };
    // For example, 250 Hz at 44100 Hz is bin 5.8, inside {2, 11} and so band 1; 9000 Hz is bin
    // 209, inside {139, 371} and so band 4.
    const Case cases[] = {
        {48000, 1000, 1, 2}, {44100, 1000, 1, 2}, {48000, 1000, 2, 2}, {44100, 1000, 2, 2},
        {48000, 60, 1, 0},   {44100, 250, 2, 1},  {48000, 4000, 1, 3}, {44100, 9000, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz rate, " << c.hertz << " Hz tone, " << c.channels << "ch");
        SystemAudioTap tap(nullptr, {});
        tap.setSampleRate(c.rate);
        const auto samples = sine(c.hertz, c.rate, 1024, c.channels);
        // Two deliveries of 512 frames make one analysed frame.
        const std::size_t half = samples.size() / 2;
        // The count passed is of floats, not frames: with two channels this delivery already
        // brings 1024 floats, but 512 of the first channel, so no analysis may come yet.
        tap.consume(samples.data(), half, c.channels);
        EXPECT_EQ(tap.analysisCount(), 0U);
        EXPECT_EQ(tap.latest(), (std::array<double, 5>{}));
        tap.consume(samples.data() + half, half, c.channels);
        EXPECT_EQ(tap.analysisCount(), 1U);
        EXPECT_EQ(tap.callbackCount(), 2U);
        const auto bands = tap.latest();
        const auto loudest = std::size_t(std::max_element(bands.begin(), bands.end()) - bands.begin());
        EXPECT_EQ(loudest, c.band);
        EXPECT_GT(bands[c.band], 1.0);
    }
}

// A delivery that completes several frames measures only its newest: the bands of the frames before
// it would be overwritten at once. What a delivery leaves unfinished is the start of the next frame.
TEST(SystemAudioTap, ADeliveryOfSeveralFramesMeasuresItsNewest) {
    SystemAudioTap tap(nullptr, {});
    tap.setSampleRate(48000);
    std::vector<float> samples = sine(1000, 48000, 2 * 1024 + 512, 1);
    const auto low = sine(60, 48000, 1024, 1);
    // Two frames and a half of a 1000 Hz tone, then half a frame that ends the third with 60 Hz.
    tap.consume(samples.data(), samples.size(), 1);
    EXPECT_EQ(tap.analysisCount(), 1U) << "the second frame, the newest complete";
    auto bands = tap.latest();
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 2);
    tap.consume(low.data(), 512, 1);
    EXPECT_EQ(tap.analysisCount(), 2U);
    // Three whole frames of 60 Hz in one delivery: one analysis, in the 60 Hz band.
    const auto lows = sine(60, 48000, 3 * 1024, 1);
    tap.consume(lows.data(), lows.size(), 1);
    // The count is of measurements, not of frames: two, one and three frames were completed, six
    // in all, by three deliveries.
    EXPECT_EQ(tap.analysisCount(), 3U);
    bands = tap.latest();
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 0);
}

TEST(SystemAudioTap, StopZeroesTheBandsAndCountsStay) {
    SystemAudioTap tap(nullptr, {});
    const auto samples = sine(1000, 48000, 1024, 1);
    tap.consume(samples.data(), samples.size(), 1);
    ASSERT_GT(tap.latest()[2], 0);
    // Stopping must work on a tap that was not started, and again when repeated.
    tap.stop();
    tap.stop();
    EXPECT_EQ(tap.latest(), (std::array<double, 5>{}));
    EXPECT_EQ(tap.callbackCount(), 1U);
}

TEST(SystemAudioTap, StartWithoutTheSoundServerSaysNoProcessWasFound) {
    std::vector<std::string> lines;
    SystemAudioTap tap(nullptr, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(tap.start({{"org.mpris.MediaPlayer2.mpv", 4242}}));
    EXPECT_EQ(lines, (std::vector<std::string>{"start [\"org.mpris.MediaPlayer2.mpv\"] → 0 audio process(es) []",
                                               "  no audio process resolved — is the player running?"}));
}

TEST(SystemAudioTap, DiagnosticsNoteTheFirstAndTwoHundredthDeliveryAndTheFirstAnalysis) {
    std::vector<std::string> lines;
    SystemAudioTap tap(nullptr, [&](std::string_view line) { lines.emplace_back(line); });
    const std::vector<float> small{0.25f, -0.5f};
    tap.consume(small.data(), small.size(), 1);
    tap.drainDiagnostics();
    // The peak is taken from absolute values: -0.5 outweighs 0.25.
    ASSERT_EQ(lines, (std::vector<std::string>{"  callback #1: 2 floats, 1ch, peak=0.5"}));
    const auto samples = sine(1000, 48000, 1024, 1);
    // With the two samples from before, these 1024 complete one frame and leave two over. As
    // delivery 2 it gets no callback line.
    tap.consume(samples.data(), samples.size(), 1);
    tap.drainDiagnostics();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[1].starts_with("  analysis #1 bands=")) << lines[1];
    tap.drainDiagnostics();
    EXPECT_EQ(lines.size(), 2U);
    const std::vector<float> loud{1.0f, 0.0f, 0.0f, 0.0f};
    // These 198 deliveries bring the count to 200. Each adds two samples of the first channel, 396
    // in all, too few with the two left over for a second frame.
    for (int i = 2; i < 200; ++i) tap.consume(loud.data(), loud.size(), 2);
    tap.drainDiagnostics();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[2], "  callback #200: 4 floats, 2ch, peak=1.0");
}

TEST(WaveLogNumbers, WholeNumbersKeepAPoint) {
    EXPECT_EQ(waveLogNumber(48000.0), "48000.0");
    EXPECT_EQ(waveLogNumber(44100.0), "44100.0");
    EXPECT_EQ(waveLogNumber(0.0f), "0.0");
    EXPECT_EQ(waveLogNumber(0.25f), "0.25");
}

class WaveDiagnosticsTest : public test::IsolatedTest {
protected:
    std::filesystem::path file() const { return home.root() / "wave.log"; }
    OwnerLogs gate;
};

TEST_F(WaveDiagnosticsTest, GateClosedWritesNothing) {
    gate.close();
    WaveDiagnostics diagnostics(gate, file());
    diagnostics.log("stop");
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(WaveDiagnosticsTest, LinesAreTimedOwnerOnlyAndTheFileStartsAgainPast64KiB) {
    gate.open();
    WaveDiagnostics diagnostics(gate, file());
    diagnostics.log("stop");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    std::string text;
    {
        std::ifstream in(file());
        std::getline(in, text);
    }
    EXPECT_TRUE(text.ends_with("  stop")) << text;
    EXPECT_FALSE(text.starts_with(" "));
    {
        // The inner scope closes the stream, so all 70001 bytes are in the file, past 65536,
        // before the next line is logged.
        std::ofstream out(file(), std::ios::app);
        out << std::string(70000, 'x') << '\n';
    }
    diagnostics.log("  sound again");
    EXPECT_LT(std::filesystem::file_size(file()), 100U);
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

}  // namespace
}  // namespace corvane
