#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "CorvaneDiarizer/SpeakerStateUpdater.hpp"
#include "CorvaneDiarizer/StreamingFrontend.hpp"

namespace corvane {

// Speaker probabilities for every 10 ms of a 16 kHz mono stream, chunk by chunk, in bounded
// memory: the front end cuts each chunk's feature window, the model runs it, and the state update
// carries the speaker cache and FIFO to the next chunk. One instance per stream, used by one
// thread at a time. Errors of the model and of the update pass through unchanged.
class StreamingDiarizer {
public:
    struct PipelineProfile {
        double melSeconds = 0;
        double chunkSliceSeconds = 0;
        double inferenceSeconds = 0;
        double inputPrepSeconds = 0;
        double predictSeconds = 0;
        double readbackSeconds = 0;
        double stateUpdateSeconds = 0;
        double outputAppendSeconds = 0;
        double totalSeconds = 0;
        int64_t chunkCount = 0;
        int64_t skippedChunks = 0;
        bool operator==(const PipelineProfile&) const = default;
    };

    StreamingDiarizer(DiarizerConfig config, std::shared_ptr<DiarizationModel> models);

    const DiarizerConfig& config() const { return config_; }
    int64_t streamedFrameCount() const { return streamedFrameCount_; }
    const PipelineProfile& lastProfile() const { return lastProfile_; }
    const StreamingFrontend& frontend() const { return frontend_; }
    const DiarizerStreamingState& state() const { return state_; }

    // Audio after `finishStream` throws invalidState: a stream that ended takes no more.
    void appendAudio(std::span<const float> samples);
    std::vector<DiarizerChunkResult> processBufferedAudio();
    std::vector<DiarizerChunkResult> finishStream();
    void reset();
    // One chunk from a window the caller cut; neither the front end nor the frame count moves.
    DiarizerChunkResult step(std::span<const float> chunkFeatures, int64_t chunkMelLength, int64_t leftOffsetMel,
                             int64_t rightOffsetMel);

    struct Probabilities {
        std::vector<float> probabilities;  // numSpeakers values per 10 ms frame
        int64_t frameCount = 0;
    };
    // A whole recording in one call; chunks the speech mask (one entry per 10 ms) marks silent skip
    // the model and give zeros. Its timings land in `lastProfile`.
    Probabilities processComplete(std::span<const float> audio, const std::optional<std::vector<bool>>& speechMask);

    // Runs of each speaker's probability above `threshold`, at least `minDurationSeconds` long,
    // in order of their start (equal starts in speaker order).
    static std::vector<DiarizerSegment> segments(std::span<const float> probabilities, int64_t frameCount,
                                                 int64_t numSpeakers, float threshold, float frameSeconds,
                                                 float minDurationSeconds);

private:
    std::vector<DiarizerChunkResult> run(bool final);
    DiarizerChunkResult runWindow(std::span<const float> features, int64_t length, int64_t leftOffset,
                                  int64_t rightOffset, std::span<const float> samples);

    DiarizerConfig config_;
    std::shared_ptr<DiarizationModel> models_;
    SpeakerStateUpdater updater_;
    DiarizerStreamingState state_;
    StreamingFrontend frontend_;
    bool streamFinished_ = false;
    int64_t streamedFrameCount_ = 0;
    PipelineProfile lastProfile_;
};

}  // namespace corvane
