/*
 * Converts mono batches through one libsamplerate state, and builds analyzer inputs on top of
 * that. The member convert() does the resampling; the static one picks or replaces the converter,
 * then copies the mono result into each channel the format asks for.
 */
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"

#include <samplerate.h>

#include <cmath>

namespace corvane {

RateConverter::RateConverter(double from, double to) : from_(from), to_(to) {
    int error = 0;
    // A rate of zero or less, or a failed src_new, leaves state_ null, which is what usable()
    // reports.
    if (from > 0 && to > 0) state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
}

RateConverter::~RateConverter() {
    if (state_) src_delete(state_);
}

std::vector<float> RateConverter::convert(const std::vector<float>& batch) {
    if (!state_ || batch.empty()) return {};
    if (from_ == to_) return batch;
    const double ratio = to_ / from_;
    // The extra 1024 leaves room for samples the filter held back from earlier batches. From 32000
    // to 16000, 4800 samples get 2400 + 1024 = 3424 places.
    std::vector<float> out(static_cast<size_t>(std::floor(ratio * static_cast<double>(batch.size()))) + 1024);
    SRC_DATA data{};
    data.data_in = batch.data();
    data.input_frames = static_cast<long>(batch.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 0;
    size_t produced = 0;
    // The output room holds the whole batch; libsamplerate may still take the input in rounds.
    while (data.input_frames > 0) {
        // An error gives up the whole batch, including what earlier rounds produced.
        if (src_process(state_, &data) != 0) return {};
        produced += static_cast<size_t>(data.output_frames_gen);
        data.data_in += data.input_frames_used;
        data.input_frames -= data.input_frames_used;
        data.data_out += data.output_frames_gen;
        data.output_frames -= data.output_frames_gen;
        // Without this, a round that neither takes nor gives anything would repeat forever.
        if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
    }
    out.resize(produced);
    return out;
}

std::optional<AnalyzerInput> RateConverter::convert(const std::vector<float>& batch, double rate,
                                                    std::optional<RateConverter>& converter,
                                                    const AnalyzerFormat& format) {
    if (batch.empty()) return std::nullopt;
    // Replacing the converter also discards the samples its filter still held.
    if (!converter || converter->from() != rate || converter->to() != format.rate) converter.emplace(rate, format.rate);
    if (!converter->usable()) {
        // Emptied so that the next batch tries to make one again.
        converter.reset();
        return std::nullopt;
    }
    const std::vector<float> mono = converter->convert(batch);
    if (mono.empty()) return std::nullopt;
    const unsigned channels = std::max(1U, format.channels);
    if (channels == 1) return AnalyzerInput::fromFloats(format, mono);
    // Interleaved copies: for two channels, a, b becomes a, a, b, b.
    std::vector<float> spread(mono.size() * channels);
    for (size_t i = 0; i < mono.size(); ++i)
        for (unsigned c = 0; c < channels; ++c) spread[i * channels + c] = mono[i];
    return AnalyzerInput::fromFloats(format, spread);
}

}  // namespace corvane
