#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Audio/AnalyzerInput.hpp"
#include "Platform/Audio/MicrophoneEngine.hpp"

struct SRC_STATE_tag;

namespace corvane {

// What happens to every buffer the microphone delivers: its loudest sample is noted for the level
// meter, and its first channel becomes a buffer of the analyzer's format (libsamplerate, one state
// for the whole run, so the pieces join without seams). `observe` and `convert` run on the
// engine's thread; the levels are read on the main thread under the lock.
class Pipeline {
public:
    // None when no converter can be made between the two.
    static std::unique_ptr<Pipeline> make(MicrophoneFormat tap, AnalyzerFormat format);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    const AnalyzerFormat& format() const { return format_; }

    void observe(const float* samples, std::size_t frames, unsigned channels);
    // None when nothing came out of this buffer (the converter keeps what it needs for the next).
    std::optional<AnalyzerInput> convert(const float* samples, std::size_t frames, unsigned channels);

    float peakLevel() const;
    float takeRecentLevel();
    bool delivered() const;

private:
    Pipeline(MicrophoneFormat tap, AnalyzerFormat format, SRC_STATE_tag* state);

    const MicrophoneFormat tap_;
    const AnalyzerFormat format_;
    SRC_STATE_tag* state_;
    std::vector<float> channelZero_;
    std::vector<float> output_;
    mutable std::mutex lock_;
    float peak_ = 0;
    float recent_ = 0;
    bool delivered_ = false;
};

}  // namespace corvane
