#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// The form of the sound a speech analyzer reads: rate, channels and sample kind.
struct AnalyzerFormat {
    enum class Sample { int16, float32 };
    double rate = 16000;
    unsigned channels = 1;
    Sample sample = Sample::float32;
    bool operator==(const AnalyzerFormat&) const = default;

    // "16000 Hz, 1 ch, float32", for the log.
    std::string description() const;
    // 16000 Hz, one channel, 16-bit or float samples: what the echo remover and the speakers'
    // other-side stream take.
    bool isSixteenKilohertzMono() const;
};

// One buffer of sound for an analyzer, its samples shared read-only between every reader (a tee
// hands the same buffer to each lane), with the time of its first frame when it carries one.
struct AnalyzerInput {
    AnalyzerFormat format;
    int64_t frames = 0;
    std::variant<std::shared_ptr<const std::vector<int16_t>>, std::shared_ptr<const std::vector<float>>> samples;
    std::optional<double> start;  // seconds on the reader's clock

    // A buffer of `format` holding `values` (interleaved, frames = size / channels); float values
    // go into a 16-bit format scaled by 32768, rounded half away from zero and limited.
    static AnalyzerInput fromFloats(const AnalyzerFormat& format, const std::vector<float>& values);
    // `frames` frames of silence in `format`.
    static AnalyzerInput silence(const AnalyzerFormat& format, int64_t frames);

    const float* floats() const;    // null for 16-bit samples
    const int16_t* int16s() const;  // null for float samples
    // The first channel as floats (16-bit samples divided by 32768).
    std::vector<float> firstChannel() const;
    // Root mean square of the first channel over `frames`, as the call's channel health measures
    // it (CallChannelHealth::level); 0 without frames.
    float level() const;
    // The same shared samples, carrying `seconds` as their start.
    AnalyzerInput startingAt(std::optional<double> seconds) const;
    double seconds() const { return format.rate > 0 ? static_cast<double>(frames) / format.rate : 0; }
};

}  // namespace corvane
