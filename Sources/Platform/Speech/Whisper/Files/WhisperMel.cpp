#include "Platform/Speech/Whisper/Files/WhisperMel.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "Foundation/FftwPlannerLock.hpp"

namespace corvane {

namespace {

constexpr int kFrequencyBins = WhisperMel::kFftSize / 2 + 1;
constexpr int kPaddedSamples = WhisperMel::kFramesPer30s * WhisperMel::kHop;

// Slaney's mel scale: linear below 1 kHz, logarithmic above.
double hertzToMel(double hertz) {
    constexpr double linearStep = 200.0 / 3.0;
    constexpr double logStart = 1000.0 / linearStep;
    const double logStep = std::log(6.4) / 27.0;
    return hertz < 1000.0 ? hertz / linearStep : logStart + std::log(hertz / 1000.0) / logStep;
}

double melToHertz(double mel) {
    constexpr double linearStep = 200.0 / 3.0;
    constexpr double logStart = 1000.0 / linearStep;
    const double logStep = std::log(6.4) / 27.0;
    return mel < logStart ? mel * linearStep : 1000.0 * std::exp(logStep * (mel - logStart));
}

// One transform's buffers and plan, made once per thread: executing a plan is thread-safe, making
// one is not, so the plan is made under the program's planner lock.
struct Transform {
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
    Transform() {
        std::lock_guard lock(fftwPlannerLock());
        input = fftwf_alloc_real(WhisperMel::kFftSize);
        output = fftwf_alloc_complex(kFrequencyBins);
        plan = fftwf_plan_dft_r2c_1d(WhisperMel::kFftSize, input, output, FFTW_ESTIMATE);
    }
    ~Transform() {
        std::lock_guard lock(fftwPlannerLock());
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

}  // namespace

WhisperMel::WhisperMel(int bins) : bins_(bins) {
    if (bins < 1 || bins > 512) throw std::invalid_argument("a mel spectrogram needs between 1 and 512 bands");
    // Band edges equally spaced in mels from 0 Hz to the Nyquist frequency.
    const double top = hertzToMel(kRate / 2.0);
    std::vector<double> edges(static_cast<std::size_t>(bins + 2));
    for (int i = 0; i < bins + 2; ++i) edges[static_cast<std::size_t>(i)] = melToHertz(top * i / (bins + 1));
    filters_.assign(static_cast<std::size_t>(bins) * kFrequencyBins, 0.0f);
    for (int band = 0; band < bins; ++band) {
        const double low = edges[static_cast<std::size_t>(band)];
        const double centre = edges[static_cast<std::size_t>(band) + 1];
        const double high = edges[static_cast<std::size_t>(band) + 2];
        // Area normalisation: every band carries the same energy of white noise.
        const double norm = 2.0 / (high - low);
        for (int bin = 0; bin < kFrequencyBins; ++bin) {
            const double hertz = static_cast<double>(bin) * kRate / kFftSize;
            const double rising = (hertz - low) / (centre - low);
            const double falling = (high - hertz) / (high - centre);
            const double weight = std::max(0.0, std::min(rising, falling));
            filters_[static_cast<std::size_t>(band) * kFrequencyBins + static_cast<std::size_t>(bin)] =
                static_cast<float>(weight * norm);
        }
    }
    // The periodic Hann window.
    window_.resize(kFftSize);
    for (int i = 0; i < kFftSize; ++i)
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize));
}

std::span<const float> WhisperMel::filter(int band) const {
    return std::span<const float>(filters_).subspan(static_cast<std::size_t>(band) * kFrequencyBins, kFrequencyBins);
}

int WhisperMel::framesFor(std::size_t sampleCount) {
    const auto frames = (std::min<std::size_t>(sampleCount, kPaddedSamples) + kHop - 1) / kHop;
    return static_cast<int>(frames);
}

std::vector<float> WhisperMel::compute(std::span<const float> samples, int frames) const {
    frames = std::clamp(frames, 0, kFramesPer30s);
    samples = samples.first(std::min<std::size_t>(samples.size(), kPaddedSamples));
    // The padded signal, reflected at both ends of its 30 s as a centred transform reads it.
    const auto sample = [&](long index) {
        if (index < 0) index = -index;
        if (index >= kPaddedSamples) index = 2L * (kPaddedSamples - 1) - index;
        return static_cast<std::size_t>(index) < samples.size() ? samples[static_cast<std::size_t>(index)] : 0.0f;
    };
    thread_local Transform transform;
    std::vector<float> mel(static_cast<std::size_t>(bins_) * static_cast<std::size_t>(frames));
    std::vector<float> power(kFrequencyBins);
    for (int frame = 0; frame < frames; ++frame) {
        const long start = static_cast<long>(frame) * kHop - kFftSize / 2;
        for (int i = 0; i < kFftSize; ++i)
            transform.input[i] = sample(start + i) * window_[static_cast<std::size_t>(i)];
        fftwf_execute(transform.plan);
        for (int bin = 0; bin < kFrequencyBins; ++bin)
            power[static_cast<std::size_t>(bin)] = transform.output[bin][0] * transform.output[bin][0] +
                                                   transform.output[bin][1] * transform.output[bin][1];
        for (int band = 0; band < bins_; ++band) {
            const float* weights = filters_.data() + static_cast<std::size_t>(band) * kFrequencyBins;
            double energy = 0;
            for (int bin = 0; bin < kFrequencyBins; ++bin)
                energy += weights[bin] * power[static_cast<std::size_t>(bin)];
            mel[static_cast<std::size_t>(band) * static_cast<std::size_t>(frames) + static_cast<std::size_t>(frame)] =
                static_cast<float>(std::log10(std::max(energy, 1e-10)));
        }
    }
    float loudest = -10.0f;
    for (const float value : mel) loudest = std::max(loudest, value);
    for (float& value : mel) value = (std::max(value, loudest - 8.0f) + 4.0f) / 4.0f;
    return mel;
}

}  // namespace corvane
