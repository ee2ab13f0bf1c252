/*
 * Turns a stream of audio samples into speaker probabilities, chunk by chunk. The front end
 * buffers samples and hands out feature windows; each is run through the model with the current
 * streaming state, and the updater combines the output with that same state. Finishing drains the
 * remaining windows and closes the stream until a reset.
 */
#include "CorvaneDiarizer/Nemotron3Diarizer.hpp"

#include <algorithm>
#include <stdexcept>

#include "CorvaneDiarizer/Nemotron3Error.hpp"

namespace corvane {

Nemotron3Diarizer::Nemotron3Diarizer(Nemotron3Config config, std::shared_ptr<DiarizationModel> models)
    : config_(std::move(config)),
      models_(std::move(models)),
      updater_(config_, models_ ? models_->silenceEmbedding() : std::vector<float>{}),
      state_(config_),
      frontend_(config_) {
    // The updater's initialiser passes an empty embedding for a null model, so a null pointer gets
    // as far as this check instead of being dereferenced.
    if (!models_) throw std::invalid_argument("the diarizer needs a model");
}

void Nemotron3Diarizer::appendAudio(std::span<const float> samples) {
    if (streamFinished_)
        throw Nemotron3Error(Nemotron3Error::Case::invalidState, "audio appended after the stream finished");
    frontend_.append(samples);
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::processBufferedAudio() {
    if (streamFinished_) return {};
    return run(false);
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::finishStream() {
    if (streamFinished_) return {};
    // Set before the run, so if a window throws, a second call returns nothing instead of
    // resuming.
    streamFinished_ = true;
    return run(true);
}

void Nemotron3Diarizer::reset() {
    state_ = Nemotron3StreamingState(config_);
    frontend_.reset();
    streamFinished_ = false;
    streamedFrameCount_ = 0;
}

Nemotron3ChunkResult Nemotron3Diarizer::runWindow(std::span<const float> features, int64_t length, int64_t leftOffset,
                                                  int64_t rightOffset) {
    const DiarizationModel::Output out = models_->runSplit(features, length, state_, config_);
    const int64_t sub = Nemotron3Config::subsamplingFactor;
    // Mel offsets become output frames: the left one rounds to nearest, the right one up. With a
    // factor of 8, left 12 gives 2 and right 9 gives 2.
    const int64_t lc = (leftOffset + sub / 2) / sub;
    const int64_t rc = (rightOffset + sub - 1) / sub;
    return updater_.update(state_, out.chunkEmbeddings, out.chunkLength, out.predictions, out.highResPredictions, lc,
                           rc);
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::run(bool final) {
    std::vector<Nemotron3ChunkResult> results;
    while (auto window = frontend_.nextChunk(final)) {
        Nemotron3ChunkResult result =
            runWindow(window->features, window->length, window->leftOffset, window->rightOffset);
        if (final) {
            // The encoder rounds a partial last chunk up; the stream never gives more output frames
            // than mel frames exist.
            const int64_t available = std::max<int64_t>(frontend_.melFramesComputed() - streamedFrameCount_, 0);
            // With 103 mel frames computed and 96 streamed, 7 remain, so a result of 8 is cut to
            // 7.
            if (available < result.frameCount) {
                result.frameCount = available;
                result.probabilities.resize(static_cast<size_t>(available * Nemotron3Config::numSpeakers));
            }
        }
        streamedFrameCount_ += result.frameCount;
        results.push_back(std::move(result));
    }
    return results;
}

// Bypasses the front end, the finished flag and the streamed count, but shares the streaming state
// with buffered audio.
Nemotron3ChunkResult Nemotron3Diarizer::step(std::span<const float> chunkFeatures, int64_t chunkMelLength,
                                             int64_t leftOffsetMel, int64_t rightOffsetMel) {
    return runWindow(chunkFeatures, chunkMelLength, leftOffsetMel, rightOffsetMel);
}

}  // namespace corvane
