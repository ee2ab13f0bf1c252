#pragma once

#include <optional>
#include <vector>

#include "Audio/AnalyzerInput.hpp"

struct SRC_STATE_tag;

namespace corvane {

// Mono float samples from one rate to another with libsamplerate, its state kept from batch to
// batch (no batch is ever the end of input), so a stream converted in pieces has no seams.
class RateConverter {
public:
    RateConverter(double from, double to);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    bool usable() const { return state_ != nullptr; }
    double from() const { return from_; }
    double to() const { return to_; }
    // What came out of this batch; empty when nothing did yet or the converter failed.
    std::vector<float> convert(const std::vector<float>& batch);

    // A batch at `rate` into one input of `format`, making a new converter when there is none or
    // it was made for another rate; none when nothing came out.
    static std::optional<AnalyzerInput> convert(const std::vector<float>& batch, double rate,
                                                std::optional<RateConverter>& converter, const AnalyzerFormat& format);

private:
    double from_;
    double to_;
    SRC_STATE_tag* state_ = nullptr;
};

}  // namespace corvane
