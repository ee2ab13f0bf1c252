/*
 * Builds sound buffers in the sample kind an analyzer asks for and reads them back as floats or as
 * a level. The samples sit in a variant of shared, constant vectors, and floats and int16s are the
 * way in: the one that does not match the held kind returns null, and firstChannel and level
 * choose their path by that. A channel count of 0 is treated as 1 throughout.
 */
#include "Audio/AnalyzerInput.hpp"

#include <algorithm>
#include <cmath>

#include "Audio/CallChannelHealth.hpp"

namespace corvane {

std::string AnalyzerFormat::description() const {
    char rateText[32];
    // The %g form drops needless zeros, so 16000.0 prints as 16000.
    std::snprintf(rateText, sizeof rateText, "%g", rate);
    return std::string(rateText) + " Hz, " + std::to_string(channels) + " ch, " +
           (sample == Sample::int16 ? "int16" : "float32");
}

bool AnalyzerFormat::isSixteenKilohertzMono() const { return rate == 16000 && channels == 1; }

AnalyzerInput AnalyzerInput::fromFloats(const AnalyzerFormat& format, const std::vector<float>& values) {
    AnalyzerInput input;
    input.format = format;
    const unsigned channels = std::max(1U, format.channels);
    // The division drops an incomplete last frame: five values in two channels make 2 frames,
    // though all five values stay in the buffer.
    input.frames = static_cast<int64_t>(values.size() / channels);
    if (format.sample == AnalyzerFormat::Sample::float32) {
        input.samples = std::make_shared<const std::vector<float>>(values);
        return input;
    }
    std::vector<int16_t> whole(values.size());
    std::transform(values.begin(), values.end(), whole.begin(), [](float value) {
        const double scaled = std::round(static_cast<double>(value) * 32768.0);
        // 1.0 scales to 32768, one more than int16_t can hold, and becomes 32767; −1.0 fits
        // exactly as −32768. Limiting has to come before the cast.
        return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
    });
    input.samples = std::make_shared<const std::vector<int16_t>>(std::move(whole));
    return input;
}

AnalyzerInput AnalyzerInput::silence(const AnalyzerFormat& format, int64_t frames) {
    AnalyzerInput input;
    input.format = format;
    input.frames = std::max<int64_t>(0, frames);
    const auto count = static_cast<size_t>(input.frames) * std::max(1U, format.channels);
    if (format.sample == AnalyzerFormat::Sample::float32)
        input.samples = std::make_shared<const std::vector<float>>(count, 0.0F);
    else
        input.samples = std::make_shared<const std::vector<int16_t>>(count, int16_t{0});
    return input;
}

const float* AnalyzerInput::floats() const {
    // The pointer inside is tested as well, since a default-made input holds the 16-bit
    // alternative with no vector behind it.
    const auto* held = std::get_if<std::shared_ptr<const std::vector<float>>>(&samples);
    return held && *held ? (*held)->data() : nullptr;
}

const int16_t* AnalyzerInput::int16s() const {
    const auto* held = std::get_if<std::shared_ptr<const std::vector<int16_t>>>(&samples);
    return held && *held ? (*held)->data() : nullptr;
}

// Takes one sample per frame from interleaved data: with two channels, frames 0, 1 and 2 read
// samples 0, 2 and 4. The buffer must hold frames × channels samples. With no samples at all the
// result stays silent at full length.
std::vector<float> AnalyzerInput::firstChannel() const {
    const unsigned channels = std::max(1U, format.channels);
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(0, frames)), 0.0F);
    if (const int16_t* whole = int16s())
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(whole[i * channels]) / 32768.0F;
    else if (const float* values = floats())
        for (size_t i = 0; i < out.size(); ++i) out[i] = values[i * channels];
    return out;
}

float AnalyzerInput::level() const {
    if (frames <= 0) return 0;
    const size_t count = static_cast<size_t>(frames);
    const size_t stride = std::max(1U, format.channels);
    if (const int16_t* whole = int16s()) return CallChannelHealth::level(whole, count, stride);
    return CallChannelHealth::level(floats(), count, stride);
}

AnalyzerInput AnalyzerInput::startingAt(std::optional<double> seconds) const {
    // Copying the struct copies the shared pointer, not the sound.
    AnalyzerInput copy = *this;
    copy.start = seconds;
    return copy;
}

}  // namespace corvane
