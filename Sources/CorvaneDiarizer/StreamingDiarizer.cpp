/*
 * Turns audio into speaker probabilities along two paths that share the model, the state update
 * and `state_`. Streamed audio is buffered by the front end, and `run` takes each ready window
 * through the model and then the update. `processComplete` computes a whole recording's mel frames
 * at once, takes windows from a loader and does the same two steps itself. Chunks must go through
 * in order, as each reads the cache and FIFO left before it. `finishStream` closes a stream until
 * `reset`, and `processComplete` resets first, so it discards any stream in progress.
 */
#include "CorvaneDiarizer/StreamingDiarizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "CorvaneDiarizer/AudioMelFeatures.hpp"
#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/DiarizerFeatureLoader.hpp"

namespace corvane {

// The parameters are moved from at once, so the later initialisers read the members `config_` and
// `models_`, which the class declares first. They run before the body can reject a null model,
// hence their own tests of `models_`.
StreamingDiarizer::StreamingDiarizer(DiarizerConfig config, std::shared_ptr<DiarizationModel> models)
    : config_(std::move(config)),
      models_(std::move(models)),
      updater_(config_, models_ ? models_->silenceEmbedding() : std::vector<float>{}),
      state_(config_),
      frontend_(config_, models_ && models_->hearsSamples()) {
    if (!models_) throw std::invalid_argument("the diarizer needs a model");
}

void StreamingDiarizer::appendAudio(std::span<const float> samples) {
    if (streamFinished_)
        throw DiarizerError(DiarizerError::Case::invalidState, "audio appended after the stream finished");
    frontend_.append(samples);
}

std::vector<DiarizerChunkResult> StreamingDiarizer::processBufferedAudio() {
    if (streamFinished_) return {};
    return run(false);
}

std::vector<DiarizerChunkResult> StreamingDiarizer::finishStream() {
    if (streamFinished_) return {};
    // Set before the run, so the stream stays closed even if the model or the update throws.
    streamFinished_ = true;
    return run(true);
}

// The timings in `lastProfile_` outlive a reset.
void StreamingDiarizer::reset() {
    state_ = DiarizerStreamingState(config_);
    frontend_.reset();
    streamFinished_ = false;
    streamedFrameCount_ = 0;
}

DiarizerChunkResult StreamingDiarizer::runWindow(std::span<const float> features, int64_t length, int64_t leftOffset,
                                                 int64_t rightOffset, std::span<const float> samples) {
    // The model sees the state as the previous chunk left it; only the update below moves it on.
    const DiarizationModel::Output out = models_->runSplitHearing(features, length, samples, state_, config_);
    const int64_t sub = DiarizerConfig::subsamplingFactor;
    // Context goes from mel frames to encoder frames, the left rounded to the nearest and the
    // right rounded up. With a factor of 8, 11 frames on the left would give 1 and 9 on the right
    // would give 2.
    const int64_t lc = (leftOffset + sub / 2) / sub;
    const int64_t rc = (rightOffset + sub - 1) / sub;
    return updater_.update(state_, out.chunkEmbeddings, out.chunkLength, out.predictions, out.highResPredictions, lc,
                           rc);
}

// Drains every window that is ready, which may be none or several for one append. If a chunk
// throws, the results gathered in this call are lost with it, though the state has already moved
// past them.
std::vector<DiarizerChunkResult> StreamingDiarizer::run(bool final) {
    std::vector<DiarizerChunkResult> results;
    while (auto window = frontend_.nextChunk(final)) {
        DiarizerChunkResult result =
            runWindow(window->features, window->length, window->leftOffset, window->rightOffset, window->samples);
        if (final) {
            // The encoder rounds a partial last chunk up; the stream never gives more output frames
            // than mel frames exist.
            const int64_t available = std::max<int64_t>(frontend_.melFramesComputed() - streamedFrameCount_, 0);
            // With 1000 mel frames computed and 996 already given, a last result of 8 frames is
            // cut to 4, and its probabilities with it.
            if (available < result.frameCount) {
                result.frameCount = available;
                result.probabilities.resize(static_cast<size_t>(available * DiarizerConfig::numSpeakers));
            }
        }
        // Counts what was handed out after the cut, so the next pass measures what is left
        // correctly.
        streamedFrameCount_ += result.frameCount;
        results.push_back(std::move(result));
    }
    return results;
}

// Advances the speaker cache and FIFO like a streamed chunk, so mixing calls with a running stream
// changes that stream's later results. The model gets no samples here.
DiarizerChunkResult StreamingDiarizer::step(std::span<const float> chunkFeatures, int64_t chunkMelLength,
                                            int64_t leftOffsetMel, int64_t rightOffsetMel) {
    return runWindow(chunkFeatures, chunkMelLength, leftOffsetMel, rightOffsetMel, {});
}

namespace {

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

StreamingDiarizer::Probabilities StreamingDiarizer::processComplete(
    std::span<const float> audio, const std::optional<std::vector<bool>>& speechMask) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    reset();
    PipelineProfile profile;
    const int64_t sub = DiarizerConfig::subsamplingFactor;
    const int64_t s = DiarizerConfig::numSpeakers;

    auto phase = Clock::now();
    // Pre-emphasis of 0.97 is left to the mel computation here, as the recording is in one piece;
    // the streaming front end applies the same factor itself.
    AudioMelFeatures mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-08f, AudioMelFeatures::LogFloorMode::additive,
                         false);
    AudioMelFeatures::Flat frames =
        mel.computeFlatTransposed(audio, 0.0f, AudioMelFeatures::PaddingMode::center, std::nullopt);
    profile.melSeconds = since(phase);
    const int64_t melLength = frames.melLength;
    const int64_t numFrames = frames.numFrames;
    DiarizerFeatureLoader loader(config_, std::move(frames.mel), melLength, numFrames);

    std::vector<float> output;
    int64_t p = 0;
    while (true) {
        phase = Clock::now();
        auto window = loader.next();
        profile.chunkSliceSeconds += since(phase);
        if (!window) break;
        // `p` and `end` bound the chunk's core in mel frames, without its context; the last core
        // may be shorter.
        const int64_t end = std::min(melLength, p + config_.chunkLen * sub);
        bool speech = true;
        // One true entry within the core is enough to run the model; speech in the context alone
        // is not. Frames past the end of a short mask count as silent, and without a mask every
        // chunk runs.
        if (speechMask) {
            speech = false;
            const int64_t last = std::min(static_cast<int64_t>(speechMask->size()), end);
            for (int64_t i = p; i < last && !speech; ++i) speech = (*speechMask)[static_cast<size_t>(i)];
        }
        const int64_t lc = (window->leftOffset + sub / 2) / sub;
        const int64_t rc = (window->rightOffset + sub - 1) / sub;
        if (speech) {
            phase = Clock::now();
            // The window begins `leftOffset` frames before the core, at 160 samples a frame: a
            // core at frame 1000 with 8 frames of left context starts at sample 158720. Both ends
            // are held to the recording, since the last frames can reach past its final sample.
            const int64_t firstSample =
                std::min<int64_t>((p - window->leftOffset) * 160, static_cast<int64_t>(audio.size()));
            const auto samples = audio.subspan(static_cast<size_t>(firstSample),
                                               std::min<size_t>(audio.size() - static_cast<size_t>(firstSample),
                                                                static_cast<size_t>(window->length * 160)));
            const DiarizationModel::Output out =
                models_->runSplitHearing(window->features, window->length, samples, state_, config_);
            profile.inferenceSeconds += since(phase);
            profile.inputPrepSeconds += out.inputPrepSeconds;
            profile.predictSeconds += out.predictSeconds;
            profile.readbackSeconds += out.readbackSeconds;
            phase = Clock::now();
            DiarizerChunkResult result = updater_.update(state_, out.chunkEmbeddings, out.chunkLength, out.predictions,
                                                         out.highResPredictions, lc, rc);
            profile.stateUpdateSeconds += since(phase);
            phase = Clock::now();
            output.insert(output.end(), result.probabilities.begin(), result.probabilities.end());
            profile.outputAppendSeconds += since(phase);
            ++profile.chunkCount;
        } else {
            // Zeros hold the skipped chunk's place so that later frames keep their time. With 20
            // encoder frames to a full window, 2 of left and 3 of right context, a full window
            // gives min(15, 18) = 15 encoder rows, each repeated `upsampleFactor` times. `state_`
            // is not touched, so the next spoken chunk goes on from the last one the model heard.
            const int64_t encoded = (window->length + sub - 1) / sub;
            const int64_t count = std::min(config_.chunkEncFrames() - lc - rc, std::max<int64_t>(encoded - lc, 0)) *
                                  DiarizerConfig::upsampleFactor;
            output.insert(output.end(), static_cast<size_t>(std::max<int64_t>(count, 0) * s), 0.0f);
            ++profile.skippedChunks;
        }
        // Advances for skipped chunks too, as the mask range and the sample position both come
        // from `p`.
        p = end;
    }
    Probabilities result;
    // Rounding up to whole encoder frames can give more rows than the recording has, so the
    // surplus is cut.
    result.frameCount = std::min(static_cast<int64_t>(output.size()) / s, numFrames);
    output.resize(static_cast<size_t>(result.frameCount * s));
    result.probabilities = std::move(output);
    profile.totalSeconds = since(started);
    // Stored only on success; after an exception the previous profile remains.
    lastProfile_ = profile;
    return result;
}

// Expects `probabilities` to hold `frameCount` rows of `numSpeakers` values, and does not check
// it.
std::vector<DiarizerSegment> StreamingDiarizer::segments(std::span<const float> probabilities, int64_t frameCount,
                                                         int64_t numSpeakers, float threshold, float frameSeconds,
                                                         float minDurationSeconds) {
    std::vector<DiarizerSegment> found;
    auto above = [&](int64_t frame, int64_t speaker) {
        const float value = probabilities[static_cast<size_t>(frame * numSpeakers + speaker)];
        return !std::isnan(value) && value > threshold;
    };
    for (int64_t speaker = 0; speaker < numSpeakers; ++speaker) {
        int64_t frame = 0;
        while (frame < frameCount) {
            if (!above(frame, speaker)) {
                ++frame;
                continue;
            }
            // A run covers frames from `start` up to but not including `frame`. At 0.01 s a frame,
            // frames 100 to 149 become 1.0 to 1.5 s, and a run still open at the last frame ends
            // there.
            const int64_t start = frame;
            while (frame < frameCount && above(frame, speaker)) ++frame;
            const float length = frameSeconds * static_cast<float>(frame - start);
            if (minDurationSeconds <= length)
                found.push_back(
                    {speaker, frameSeconds * static_cast<float>(start), frameSeconds * static_cast<float>(frame)});
        }
    }
    // Runs were found speaker by speaker, so a stable sort is what keeps equal starts in speaker
    // order.
    std::stable_sort(found.begin(), found.end(), [](const DiarizerSegment& a, const DiarizerSegment& b) {
        return a.startSeconds < b.startSeconds;
    });
    return found;
}

}  // namespace corvane
