/*
 * Compares the mel frames that StreamingFrontend produces piece by piece with those
 * AudioMelFeatures computes over the whole recording, and checks when chunks are cut and how much
 * is kept in memory. Audio is appended, then nextChunk(false) is called until it returns nothing;
 * after the last piece, nextChunk(true) gives the remainder. streamed() follows that order and
 * joins the cores of the windows, which must rebuild the recording with no gap or repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "CorvaneDiarizer/AudioMelFeatures.hpp"
#include "CorvaneDiarizer/StreamingFrontend.hpp"

namespace corvane {
namespace {

// The seed fixes the noise, so a recording can be made again exactly: a 180 Hz tone swelling at 3
// Hz, with a little noise so that pauses are not pure zeros.
std::vector<float> speechLike(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> audio(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        audio[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 180 * t) * std::sin(2 * M_PI * 3 * t)) + noise(random);
    }
    return audio;
}

// Small chunks so that a few seconds make many of them: a core of 4 encoder frames (32 mel frames)
// with one frame of right context, and with or without two of left context.
DiarizerConfig small(int64_t left) { return {4, left, 1, 40, 264, 40}; }

// The core frames of every window, in order: the stream's mel frames as the chunks cover them.
std::vector<float> streamed(const DiarizerConfig& config, const std::vector<float>& audio,
                            const std::vector<size_t>& pieces, int64_t* chunks = nullptr) {
    StreamingFrontend frontend(config);
    std::vector<float> frames;
    auto take = [&](bool final) {
        while (auto window = frontend.nextChunk(final)) {
            // Context frames also appear in neighbouring windows, so they are cut off here. A
            // middle window with two encoder frames of left context has 16 + 32 + 8 = 56 mel
            // frames, of which 32 are core.
            const int64_t core = window->length - window->leftOffset - window->rightOffset;
            const auto begin = window->features.begin() + window->leftOffset * 128;
            frames.insert(frames.end(), begin, begin + core * 128);
            if (chunks) ++*chunks;
        }
    };
    size_t at = 0;
    for (size_t i = 0; at < audio.size(); ++i) {
        // The sizes are used in turn and start again when they run out. The list must not be
        // empty, and a list of zeros would never reach the end of the audio.
        const size_t n = std::min(pieces[i % pieces.size()], audio.size() - at);
        frontend.append(std::span(audio).subspan(at, n));
        at += n;
        take(false);
    }
    take(true);
    return frames;
}

TEST(StreamingFrontend, PiecesOfAnySizeGiveTheWholeRecordingsFrames) {
    // The odd 77 samples make the length no multiple of the 160-sample step, so the end of the
    // recording is tested too: 48189 / 160 + 1 = 302 frames.
    const std::vector<float> audio = speechLike(16000 * 3 + 77, 1);
    AudioMelFeatures whole(16000, 128, 512, 160, 400, 0.97f);
    const auto expected = whole.computeFlatTransposed(audio, 0.0f);
    ASSERT_EQ(expected.melLength, static_cast<int64_t>((audio.size() + 112) / 160 + 1));
    std::mt19937 random(7);
    std::vector<size_t> randomSizes;
    for (int i = 0; i < 64; ++i) randomSizes.push_back(std::uniform_int_distribution<size_t>(1, 5000)(random));
    for (int64_t left : {0, 2}) {
        for (const auto& pieces : {std::vector<size_t>{1}, std::vector<size_t>{100}, std::vector<size_t>{1600},
                                   std::vector<size_t>{16000}, randomSizes}) {
            SCOPED_TRACE(testing::Message() << "left " << left << ", first piece " << pieces.front());
            const auto frames = streamed(small(left), audio, pieces);
            ASSERT_EQ(frames.size(), static_cast<size_t>(expected.melLength * 128));
            // Exact equality: how the audio was divided may not change even the last bit of a
            // value.
            for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], expected.mel[i]) << "value " << i;
        }
    }
}

TEST(StreamingFrontend, TheCallPresetCutsAChunkOnceItsRightContextIsIn) {
    const auto config = *DiarizerConfig::preset("c128-split-w8a8");
    struct Case {
        size_t samples;
        int chunks;
    };
    // Each pair lies one sample on either side of a boundary. 332895 samples make 2079 frames, and
    // two chunks need 2 * 1024 + 32 = 2080.
    for (const Case& c : {Case{169055, 0}, Case{169056, 1}, Case{332895, 1}, Case{332896, 2}}) {
        SCOPED_TRACE(c.samples);
        StreamingFrontend frontend(config);
        frontend.append(std::vector<float>(c.samples, 0.01f));
        int chunks = 0;
        while (auto window = frontend.nextChunk(false)) {
            EXPECT_EQ(window->length, 1024 + 32);
            EXPECT_EQ(window->rightOffset, 32);
            EXPECT_EQ(window->features.size(), static_cast<size_t>(1056 * 128));
            ++chunks;
        }
        EXPECT_EQ(chunks, c.chunks);
    }
}

TEST(StreamingFrontend, TheEndGivesWhatIsLeftAndNothingWithoutAudio) {
    const auto config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingFrontend empty(config);
    EXPECT_FALSE(empty.nextChunk(true));
    StreamingFrontend one(config);
    one.append(std::vector<float>{0.5f});
    const auto window = one.nextChunk(true);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->length, 1);
    // At the end nothing follows, so the last window has no right context and its one frame is
    // core.
    EXPECT_EQ(window->rightOffset, 0);
    EXPECT_FALSE(one.nextChunk(true));
}

TEST(StreamingFrontend, ALongStreamKeepsOnlyWhatTheNextChunkNeeds) {
    const auto config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingFrontend frontend(config);
    const std::vector<float> piece = speechLike(1600, 3);
    int chunks = 0;
    // 3000 pieces make 4800000 samples and 29999 ready frames. After 32 frames of right context,
    // 29967 / 1024 gives the 29 chunks expected below.
    for (int i = 0; i < 10 * 60 * 5; ++i) {  // five minutes in 100 ms pieces
        frontend.append(piece);
        while (frontend.nextChunk(false)) ++chunks;
        // Checked after each piece, because the bound must hold throughout the stream and not just
        // at its end.
        ASSERT_LE(frontend.retainedSamples(), 160u + 256u + 1u + piece.size());
        // A window of 1056 frames plus the 10 frames that one piece of 1600 samples adds.
        ASSERT_LE(frontend.cachedMelFrames(), static_cast<size_t>(1024 + 32 + 10));
    }
    EXPECT_EQ(chunks, 29);
    frontend.reset();
    EXPECT_EQ(frontend.retainedSamples(), 0u);
    EXPECT_EQ(frontend.samplesReceived(), 0);
    EXPECT_EQ(frontend.melFramesComputed(), 0);
}

}  // namespace
}  // namespace corvane
