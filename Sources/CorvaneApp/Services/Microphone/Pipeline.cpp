/*
 * Takes each microphone buffer along two separate paths: `observe` reduces it to its loudest
 * sample for the level readers, and `convert` resamples its first channel to the analyzer's rate.
 * `make` checks the formats and creates the converter state that an object then owns until its
 * destruction. The levels and the delivered flag are shared between threads under `lock_`. The
 * converter state and the two scratch vectors are used without it, so calls to `convert` must not
 * overlap.
 */
#include "CorvaneApp/Services/Microphone/Pipeline.hpp"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace corvane {

std::unique_ptr<Pipeline> Pipeline::make(MicrophoneFormat tap, AnalyzerFormat format) {
    if (tap.rate <= 0 || tap.channels < 1 || format.rate <= 0 || format.channels < 1) return nullptr;
    // Output rate over input rate: 24000 to 48000 gives 2, so 480 frames in become about 960 out.
    const double ratio = format.rate / tap.rate;
    if (src_is_valid_ratio(ratio) == 0) return nullptr;
    int error = 0;
    // One channel, because `convert` feeds channel 0 alone whatever the tap delivers.
    SRC_STATE* state = src_new(SRC_SINC_FASTEST, 1, &error);
    if (state == nullptr) return nullptr;
    return std::unique_ptr<Pipeline>(new Pipeline(tap, format, state));
}

Pipeline::Pipeline(MicrophoneFormat tap, AnalyzerFormat format, SRC_STATE_tag* state)
    : tap_(tap), format_(format), state_(state) {}

Pipeline::~Pipeline() { src_delete(state_); }

void Pipeline::observe(const float* samples, std::size_t frames, unsigned channels) {
    float peak = 0;
    if (samples != nullptr && channels > 0) {
        for (std::size_t i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(samples[i]));
    }
    std::lock_guard guard(lock_);
    // Set even for a null or silent buffer: arrival counts here, not loudness.
    delivered_ = true;
    peak_ = std::max(peak_, peak);
    // Same peak, different life: `peak_` only rises, while `recent_` falls back to 0 at each
    // `takeRecentLevel`.
    recent_ = std::max(recent_, peak);
}

std::optional<AnalyzerInput> Pipeline::convert(const float* samples, std::size_t frames, unsigned channels) {
    if (samples == nullptr || channels == 0 || frames == 0) return std::nullopt;
    // Channel 0 alone: a second channel of a headset is often silent or the other ear's copy.
    channelZero_.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) channelZero_[i] = samples[i * channels];
    const double ratio = format_.rate / tap_.rate;
    // The extra 1024 frames leave room for output held over from earlier buffers: 480 frames at
    // ratio 2 get 960 + 1024 = 1984.
    output_.resize(static_cast<std::size_t>(ratio * static_cast<double>(frames)) + 1024);
    SRC_DATA data{};
    data.data_in = channelZero_.data();
    data.input_frames = static_cast<long>(frames);
    data.data_out = output_.data();
    data.output_frames = static_cast<long>(output_.size());
    data.src_ratio = ratio;
    // More input follows, so the converter keeps its history and the next buffer continues the
    // same signal.
    data.end_of_input = 0;
    if (src_process(state_, &data) != 0 || data.output_frames_gen <= 0) return std::nullopt;
    const auto made = static_cast<std::size_t>(data.output_frames_gen);
    // Every output channel takes channel 0.
    std::vector<float> values;
    values.reserve(made * format_.channels);
    for (std::size_t i = 0; i < made; ++i) {
        for (unsigned c = 0; c < format_.channels; ++c) values.push_back(output_[i]);
    }
    return AnalyzerInput::fromFloats(format_, values);
}

float Pipeline::peakLevel() const {
    std::lock_guard guard(lock_);
    return peak_;
}

float Pipeline::takeRecentLevel() {
    std::lock_guard guard(lock_);
    const float value = recent_;
    recent_ = 0;
    return value;
}

bool Pipeline::delivered() const {
    std::lock_guard guard(lock_);
    return delivered_;
}

}  // namespace corvane
