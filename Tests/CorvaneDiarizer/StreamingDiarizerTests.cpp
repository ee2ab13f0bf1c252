/*
 * Runs StreamingDiarizer from audio to probabilities with a scripted model in place of a real one,
 * and checks chunk timing, end of stream, errors, silence skipping and segment building. Audio
 * goes in through appendAudio(), processBufferedAudio() returns the chunks whose right context has
 * arrived, and finishStream() returns the rest and closes the stream until reset().
 * processComplete() takes a whole recording instead and must give the same probabilities. Since
 * the scripted answers depend on the mel features alone, a frame that is lost, doubled or shifted
 * changes the result. A last test covers the feature loader on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/DiarizerFeatureLoader.hpp"
#include "CorvaneDiarizer/StreamingDiarizer.hpp"

namespace corvane {
namespace {

constexpr int64_t kSpeakers = DiarizerConfig::numSpeakers;
constexpr int64_t kDims = DiarizerConfig::preEncoderDims;
constexpr int64_t kUp = DiarizerConfig::upsampleFactor;

// A model that answers from the features it is given: speaker 0's probability at 10 ms is a
// function of the chunk's mel energy, so equal windows give equal results and different ones
// differ. It counts its runs and can be told to fail.
class ScriptedModel : public DiarizationModel {
public:
    int runs = 0;
    bool fails = false;

    Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                    const DiarizerConfig& config) override {
        // Counted before the failure check, so a run that throws is counted too.
        ++runs;
        if (fails) throw DiarizerError(DiarizerError::Case::inferenceFailed, "scripted");
        const int64_t t = config.packedFrames();
        const int64_t w = config.chunkEncFrames();
        Output out;
        out.predictions.assign(static_cast<size_t>(t * kSpeakers), 0.1f);
        out.highResPredictions.assign(static_cast<size_t>(t * kUp * kSpeakers), 0.1f);
        out.chunkEmbeddings.assign(static_cast<size_t>(w * kDims), 0.0f);
        // Eight mel frames make one encoder frame, rounded up: 8 give 1 and 9 give 2.
        out.chunkLength = (chunkLength + 7) / 8;
        // The chunk's rows stand behind those of the cache and the FIFO, so its answers must start
        // at this row. Written from row 0 they would be taken for the cache's.
        const int64_t first = state.spkcacheLength + state.fifoLength;
        for (int64_t e = 0; e < w; ++e) {
            float energy = 0;
            // One encoder frame covers 8 mel frames of 128 values, 1024 in all, so chunk must hold
            // w * 1024 values, padding included.
            for (int64_t v = 0; v < 8 * 128; ++v) energy += chunk[static_cast<size_t>(e * 1024 + v)];
            out.chunkEmbeddings[static_cast<size_t>(e * kDims)] = energy;
            // The same value fills all kUp steps of an encoder frame. The logistic function keeps
            // it between 0 and 1, and padding with an energy of 0 gives 0.5.
            for (int64_t u = 0; u < kUp; ++u)
                out.highResPredictions[static_cast<size_t>(((first + e) * kUp + u) * kSpeakers)] =
                    1.0f / (1.0f + std::exp(-energy / 1000.0f));
        }
        return out;
    }
    const std::vector<float>& silenceEmbedding() const override { return silence_; }

private:
    std::vector<float> silence_ = std::vector<float>(static_cast<size_t>(kDims), 0.0f);
};

// Has no random part, so two calls with the same length give identical audio, which the exact
// comparisons below need.
std::vector<float> audioOf(size_t n) {
    std::vector<float> audio(n);
    for (size_t i = 0; i < n; ++i)
        audio[i] = 0.3f * std::sin(static_cast<float>(i) * 0.07f) * std::sin(static_cast<float>(i) * 0.0003f);
    return audio;
}

// A core of 4 encoder frames is 32 mel frames; one more of right context makes a window of 40 mel
// frames, with no left context.
DiarizerConfig tinyChunks() { return {4, 0, 1, 10, 264, 5}; }

int64_t frames(const std::vector<DiarizerChunkResult>& results) {
    int64_t sum = 0;
    for (const auto& r : results) sum += r.frameCount;
    return sum;
}

// Mel frame k is ready once 160 * k + 256 samples are in, and a window needs 1024 + 32 = 1056
// frames. 169056 samples give (169056 − 256) / 160 + 1 = 1056, and one sample less gives 1055. The
// second chunk needs 1024 frames more, which is 163840 samples.
TEST(StreamingDiarizer, TheCallPresetGivesAChunkOnceTenAndAHalfSecondsAreIn) {
    struct Case {
        size_t samples;
        size_t chunks;
    };
    for (const Case& c : {Case{169055, 0}, Case{169056, 1}, Case{332896, 2}}) {
        SCOPED_TRACE(c.samples);
        auto model = std::make_shared<ScriptedModel>();
        StreamingDiarizer diarizer(*DiarizerConfig::preset("c128-split-w8a8"), model);
        diarizer.appendAudio(audioOf(c.samples));
        const auto results = diarizer.processBufferedAudio();
        ASSERT_EQ(results.size(), c.chunks);
        // The 32 frames of right context are not given out here; they return as core frames of the
        // next chunk.
        for (const auto& r : results) EXPECT_EQ(r.frameCount, 1024);
    }
}

TEST(StreamingDiarizer, TheEndGivesOneFrameForEveryMelFrameHoweverTheAudioCame) {
    for (size_t n : {1u, 159u, 16000u, 50000u}) {
        SCOPED_TRACE(n);
        const auto audio = audioOf(n);
        std::vector<float> reference;
        // The first round passes the audio in one piece and becomes the reference. The others must
        // match it bit for bit, down to single samples.
        for (size_t piece : {n, size_t{1}, size_t{100}, size_t{1601}}) {
            StreamingDiarizer diarizer(tinyChunks(), std::make_shared<ScriptedModel>());
            std::vector<DiarizerChunkResult> results;
            for (size_t at = 0; at < n; at += piece) {
                diarizer.appendAudio(std::span(audio).subspan(at, std::min(piece, n - at)));
                for (auto& r : diarizer.processBufferedAudio()) results.push_back(std::move(r));
            }
            for (auto& r : diarizer.finishStream()) results.push_back(std::move(r));
            // At the end the frames that were waiting for more samples are given too: 159 samples
            // make (159 + 112) / 160 + 1 = 2 frames, and 16000 make 101.
            EXPECT_EQ(frames(results), static_cast<int64_t>((n + 112) / 160 + 1));
            EXPECT_EQ(diarizer.streamedFrameCount(), frames(results));
            std::vector<float> all;
            for (const auto& r : results) all.insert(all.end(), r.probabilities.begin(), r.probabilities.end());
            if (reference.empty())
                reference = all;
            else
                EXPECT_EQ(all, reference) << "pieces of " << piece;
        }
    }
}

TEST(StreamingDiarizer, AFinishedStreamGivesNothingMoreAndTakesNoAudio) {
    auto model = std::make_shared<ScriptedModel>();
    // A stream that received no audio finishes without a frame and without running the model. Both
    // diarizers share this model, so the count is checked before the second one is used.
    StreamingDiarizer empty(tinyChunks(), model);
    EXPECT_TRUE(empty.finishStream().empty());
    EXPECT_EQ(model->runs, 0);

    StreamingDiarizer diarizer(tinyChunks(), model);
    diarizer.appendAudio(std::vector<float>{0.2f});
    const auto last = diarizer.finishStream();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].frameCount, 1);
    // Finishing twice is allowed and gives nothing the second time; the frame count stays as it
    // was.
    EXPECT_TRUE(diarizer.finishStream().empty());
    EXPECT_TRUE(diarizer.processBufferedAudio().empty());
    EXPECT_EQ(diarizer.streamedFrameCount(), 1);
    try {
        diarizer.appendAudio(std::vector<float>{0.1f});
        FAIL() << "audio was taken after the end";
    } catch (const DiarizerError& error) {
        EXPECT_EQ(error.kind(), DiarizerError::Case::invalidState);
        EXPECT_STREQ(error.what(), "Invalid diarization state: audio appended after the stream finished");
    }
    // reset() opens the stream again and starts its frames afresh: 4000 samples give 4112 / 160 +
    // 1 = 26.
    diarizer.reset();
    diarizer.appendAudio(audioOf(4000));
    EXPECT_EQ(frames(diarizer.finishStream()), (4000 + 112) / 160 + 1);
}

TEST(StreamingDiarizer, AModelErrorPassesThroughAndItsWindowIsNotOfferedAgain) {
    auto model = std::make_shared<ScriptedModel>();
    StreamingDiarizer diarizer(tinyChunks(), model);
    // 16000 samples make 99 mel frames ready before the end. Windows are complete at 40, 72 and
    // 104 frames, so two can be cut here, and the first of them meets the failure.
    diarizer.appendAudio(audioOf(16000));
    model->fails = true;
    EXPECT_THROW(diarizer.processBufferedAudio(), DiarizerError);
    // A chunk whose model run threw does not count as streamed.
    EXPECT_EQ(diarizer.streamedFrameCount(), 0);
    model->fails = false;
    const auto after = diarizer.processBufferedAudio();
    EXPECT_FALSE(after.empty());
    EXPECT_LT(frames(after) + 32, (16000 - 256) / 160 + 1);  // the failed chunk's 32 frames are gone
}

TEST(StreamingDiarizer, AWholeRecordingGivesTheStreamsProbabilities) {
    const auto audio = audioOf(23456);
    StreamingDiarizer streaming(tinyChunks(), std::make_shared<ScriptedModel>());
    std::vector<float> streamed;
    for (size_t at = 0; at < audio.size(); at += 1600) {
        streaming.appendAudio(std::span(audio).subspan(at, std::min<size_t>(1600, audio.size() - at)));
        for (const auto& r : streaming.processBufferedAudio())
            streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());
    }
    for (const auto& r : streaming.finishStream())
        streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());

    StreamingDiarizer whole(tinyChunks(), std::make_shared<ScriptedModel>());
    const auto result = whole.processComplete(audio, std::nullopt);
    // 23456 samples give 23568 / 160 + 1 = 148 frames, four cores of 32 and a last one of 20.
    EXPECT_EQ(result.frameCount, static_cast<int64_t>((audio.size() + 112) / 160 + 1));
    ASSERT_EQ(result.probabilities.size(), streamed.size());
    // The two paths are compared within 1e-6, not bit for bit as the piece sizes are above.
    for (size_t i = 0; i < streamed.size(); ++i) ASSERT_NEAR(result.probabilities[i], streamed[i], 1e-6f) << i;
    EXPECT_EQ(whole.lastProfile().skippedChunks, 0);
    EXPECT_GT(whole.lastProfile().chunkCount, 0);
    // processComplete() leaves the counter of the live stream alone.
    EXPECT_EQ(whole.streamedFrameCount(), 0);
}

TEST(StreamingDiarizer, SilentChunksSkipTheModel) {
    const auto audio = audioOf(16000);
    auto model = std::make_shared<ScriptedModel>();
    StreamingDiarizer diarizer(tinyChunks(), model);
    // The mask has one entry for each 10 ms frame. A chunk without a true entry is not given to
    // the model, but its frames still appear in the result with probability 0, so times stay
    // aligned.
    const auto none = diarizer.processComplete(audio, std::vector<bool>(101, false));
    EXPECT_EQ(model->runs, 0);
    EXPECT_EQ(none.frameCount, 101);
    for (float v : none.probabilities) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(diarizer.lastProfile().chunkCount, 0);
    EXPECT_EQ(diarizer.lastProfile().skippedChunks, 4);  // 101 frames in cores of 32

    // Frames past the end of the mask count as silent. The skipped count is then 3 and not 4 + 3,
    // because the profile starts anew with each call.
    std::vector<bool> firstOnly(10, true);  // speech in the first chunk; the mask ends there
    const auto part = diarizer.processComplete(audio, firstOnly);
    EXPECT_EQ(diarizer.lastProfile().chunkCount, 1);
    EXPECT_EQ(diarizer.lastProfile().skippedChunks, 3);
    EXPECT_EQ(part.frameCount, 101);
}

TEST(StreamingDiarizer, OneSecondWithTheCallPresetIsOneWindow) {
    auto model = std::make_shared<ScriptedModel>();
    StreamingDiarizer diarizer(*DiarizerConfig::preset("c128-split-w8a8"), model);
    const auto result = diarizer.processComplete(audioOf(16000), std::nullopt);
    EXPECT_EQ(model->runs, 1);
    // 101 frames are far below the 1056 of a full window; the padding is not counted in the
    // result.
    EXPECT_EQ(result.frameCount, 101);
    EXPECT_EQ(diarizer.processComplete({}, std::nullopt).frameCount, 0);
}

TEST(StreamingDiarizer, SegmentsAreRunsAboveTheThresholdLongEnough) {
    const int64_t frames = 60, speakers = 3;
    std::vector<float> p(static_cast<size_t>(frames * speakers), 0.0f);
    // Fills the frames from `from` up to but not including `to`.
    auto set = [&](int64_t from, int64_t to, int64_t speaker, float value) {
        for (int64_t f = from; f < to; ++f) p[static_cast<size_t>(f * speakers + speaker)] = value;
    };
    set(0, 20, 0, 0.9f);   // 20 frames: 0.01 × 20 is under 0.2 in 32-bit floats, dropped
    set(25, 46, 0, 0.9f);  // 21 frames: kept
    set(25, 50, 1, 0.7f);  // starts in the same frame: after speaker 0's
    set(0, 30, 2, 0.5f);   // exactly the threshold starts nothing
    set(30, 60, 2, 0.8f);  // broken by a NaN at 35, the rest still open at the end
    // A comparison with NaN is false, so the run ends here. Frames 30 to 34 last 0.05 s and are
    // dropped; 36 to 59 last 0.24 s and are kept.
    p[static_cast<size_t>(35 * speakers + 2)] = std::nanf("");
    const auto segments = StreamingDiarizer::segments(p, frames, speakers, 0.5f, 0.01f, 0.2f);
    ASSERT_EQ(segments.size(), 3u);
    // An end is the time of the first frame after the run. Segments come in order of start, then
    // of speaker. The expected times use the same 32-bit product because the comparison is exact.
    EXPECT_EQ(segments[0], (DiarizerSegment{0, 0.01f * 25, 0.01f * 46}));
    EXPECT_EQ(segments[1], (DiarizerSegment{1, 0.01f * 25, 0.01f * 50}));
    EXPECT_EQ(segments[2], (DiarizerSegment{2, 0.01f * 36, 0.01f * 60}));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(DiarizerFeatureLoader, ShortFeaturesGiveOneWindow) {
    const auto config = *DiarizerConfig::preset("c128-split-w8a8");
    // Ten frames of ones, so the first padded value can be told from a real one at index 10 * 128.
    DiarizerFeatureLoader loader(config, std::vector<float>(10 * 128, 1.0f), 10, 10);
    const auto window = loader.next();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->length, 10);
    // The window has its full 1056 frames however few are real; length tells how many are.
    EXPECT_EQ(window->features.size(), static_cast<size_t>(1056 * 128));
    EXPECT_EQ(window->features[10 * 128], 0.0f);
    EXPECT_FALSE(loader.next());
}

}  // namespace
}  // namespace corvane
