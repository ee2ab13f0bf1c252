#include "CorvaneDiarizer/AudioMelFeatures.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "Foundation/FftwPlannerLock.hpp"

namespace corvane {

// FFTW's real-to-complex transform of one frame, unscaled: for a real frame its first N / 2 + 1
// outputs are those of the complex DFT with a zero imaginary component.
struct AudioMelFeatures::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    explicit Plan(int64_t n) {
        std::lock_guard lock(fftwPlannerLock());
        in = fftwf_alloc_real(static_cast<size_t>(n));
        out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
        if (in && out) plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    }
    ~Plan() {
        std::lock_guard lock(fftwPlannerLock());
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kMelBreak = 15.000001f;
constexpr float kHertzPerMel = 66.666664f;
constexpr float kLogStep = 0.068751775f;

int64_t truncatedDivision(int64_t numerator, int64_t denominator) { return numerator / denominator; }

}  // namespace

float AudioMelFeatures::hertzToMel(float hertz) {
    if (hertz < 1000.0f) return hertz / kHertzPerMel;
    return kMelBreak + std::log(hertz / 1000.0f) / kLogStep;
}

float AudioMelFeatures::melToHertz(float mel) {
    if (mel < kMelBreak) return mel * kHertzPerMel;
    return 1000.0f * std::exp((mel - kMelBreak) * kLogStep);
}

std::vector<float> AudioMelFeatures::createHannWindow(int64_t length, bool periodic) {
    std::vector<float> window(static_cast<size_t>(std::max<int64_t>(length, 0)));
    const float divisor = static_cast<float>(periodic ? length : length - 1);
    for (int64_t i = 0; i < length; ++i)
        window[static_cast<size_t>(i)] = 0.5f * (1.0f - std::cos(kTwoPi * static_cast<float>(i) / divisor));
    return window;
}

std::vector<std::vector<float>> AudioMelFeatures::createMelFilterbank(int64_t nFFT, int64_t nMels, int64_t sampleRate,
                                                                      float fMin, float fMax) {
    const float melMin = hertzToMel(fMin);
    const float melMax = hertzToMel(fMax);
    std::vector<float> points(static_cast<size_t>(nMels + 2));
    for (int64_t i = 0; i < nMels + 2; ++i)
        points[static_cast<size_t>(i)] =
            melToHertz(melMin + (melMax - melMin) * static_cast<float>(i) / static_cast<float>(nMels + 1));
    const int64_t bins = nFFT / 2 + 1;
    std::vector<std::vector<float>> bank(static_cast<size_t>(nMels), std::vector<float>(static_cast<size_t>(bins)));
    for (int64_t band = 0; band < nMels; ++band) {
        const float lower = points[static_cast<size_t>(band)];
        const float centre = points[static_cast<size_t>(band + 1)];
        const float upper = points[static_cast<size_t>(band + 2)];
        const float scale = 2.0f / (upper - lower);
        for (int64_t k = 0; k < bins; ++k) {
            const float f = static_cast<float>(k) * static_cast<float>(sampleRate) / static_cast<float>(nFFT);
            float weight = 0;
            if (lower <= f && f < centre)
                weight = scale * (f - lower) / (centre - lower);
            else if (centre <= f && f <= upper)
                weight = scale * (upper - f) / (upper - centre);
            bank[static_cast<size_t>(band)][static_cast<size_t>(k)] = weight;
        }
    }
    return bank;
}

AudioMelFeatures::AudioMelFeatures(int64_t sampleRate, int64_t nMels, int64_t nFFT, int64_t hopLength,
                                   int64_t winLength, float preemph, int64_t padTo, float logFloor,
                                   LogFloorMode logFloorMode, bool windowPeriodic)
    : sampleRate_(sampleRate),
      nFFT_(nFFT),
      hopLength_(hopLength),
      winLength_(winLength),
      fMax_(static_cast<float>(sampleRate) * 0.5f),
      preemph_(preemph),
      logFloor_(logFloor),
      logFloorMode_(logFloorMode),
      nMels_(nMels),
      padTo_(padTo < 2 ? 1 : padTo),
      windowPeriodic_(windowPeriodic) {
    if (nFFT_ < 2 || hopLength_ < 1 || winLength_ < 0 || winLength_ > nFFT_ || nMels_ < 1)
        throw std::invalid_argument("the mel front end needs a hop, a window within the FFT and some bands");
    hannWindow_ = createHannWindow(winLength_, windowPeriodic_);
    melFilterbank_ = createMelFilterbank(nFFT_, nMels_, sampleRate_, fMin_, fMax_);
    melFilterbankFlat_.reserve(static_cast<size_t>(nMels_ * (nFFT_ / 2 + 1)));
    for (const auto& band : melFilterbank_)
        melFilterbankFlat_.insert(melFilterbankFlat_.end(), band.begin(), band.end());
    plan_ = new Plan(nFFT_);
    if (!plan_->plan) {
        delete plan_;
        throw std::runtime_error("the mel front end's Fourier transform could not be planned");
    }
    binPower_.assign(static_cast<size_t>(nFFT_ / 2 + 1), 0.0f);
    frame_.assign(static_cast<size_t>(nFFT_), 0.0f);
}

AudioMelFeatures::~AudioMelFeatures() { delete plan_; }

int64_t AudioMelFeatures::frameCount(int64_t samples, PaddingMode mode) const {
    if (mode == PaddingMode::center) return truncatedDivision(samples + 2 * (nFFT_ / 2) - winLength_, hopLength_) + 1;
    return std::max<int64_t>(0, truncatedDivision(samples - nFFT_, hopLength_) + 1);
}

void AudioMelFeatures::placeFrame(const std::vector<float>& buffer, int64_t start) {
    std::fill(frame_.begin(), frame_.end(), 0.0f);
    const int64_t offset = (nFFT_ - winLength_) / 2;
    const int64_t available = static_cast<int64_t>(buffer.size()) - start;
    const int64_t count = std::min(winLength_, available);
    for (int64_t t = 0; t < count; ++t)
        if (start + t >= 0)
            frame_[static_cast<size_t>(offset + t)] =
                buffer[static_cast<size_t>(start + t)] * hannWindow_[static_cast<size_t>(t)];
}

void AudioMelFeatures::logMel(float* out, int64_t stride) {
    std::copy(frame_.begin(), frame_.end(), plan_->in);
    fftwf_execute(plan_->plan);
    const int64_t bins = nFFT_ / 2 + 1;
    for (int64_t k = 0; k < bins; ++k) {
        const float re = plan_->out[k][0];
        const float im = plan_->out[k][1];
        binPower_[static_cast<size_t>(k)] = re * re + im * im;
    }
    for (int64_t band = 0; band < nMels_; ++band) {
        const float* weights = melFilterbankFlat_.data() + band * bins;
        float energy = 0;
        for (int64_t k = 0; k < bins; ++k) energy += weights[k] * binPower_[static_cast<size_t>(k)];
        out[band * stride] = logFloorMode_ == LogFloorMode::additive ? std::log(energy + logFloor_)
                                                                     : std::log(std::max(energy, logFloor_));
    }
}

AudioMelFeatures::Flat AudioMelFeatures::computeFlatTransposed(std::span<const float> audio, float lastAudioSample,
                                                               PaddingMode paddingMode,
                                                               std::optional<int64_t> expectedFrameCount) {
    return computeFrames(audio, lastAudioSample, paddingMode, expectedFrameCount, false);
}

AudioMelFeatures::Flat AudioMelFeatures::computeFlat(std::span<const float> audio, float lastAudioSample) {
    return computeFrames(audio, lastAudioSample, PaddingMode::center, std::nullopt, true);
}

AudioMelFeatures::Flat AudioMelFeatures::computeFrames(std::span<const float> audio, float lastAudioSample,
                                                       PaddingMode paddingMode,
                                                       std::optional<int64_t> expectedFrameCount, bool bandAfterBand) {
    const int64_t n = static_cast<int64_t>(audio.size());
    const int64_t m = expectedFrameCount ? *expectedFrameCount : frameCount(n, paddingMode);
    if (m <= 0 || audio.empty()) return {std::vector<float>(static_cast<size_t>(nMels_), 0.0f), 0, 1};
    const int64_t numFrames = (m + padTo_ - 1) / padTo_ * padTo_;
    const int64_t pad = paddingMode == PaddingMode::center ? nFFT_ / 2 : 0;
    std::vector<float> buffer(static_cast<size_t>(n + 2 * pad), 0.0f);
    // The band-after-band form always goes through the pre-emphasis, which with a coefficient of 0
    // copies; the other copies the samples as they are.
    if (preemph_ != 0 || bandAfterBand) {
        buffer[static_cast<size_t>(pad)] = audio[0] - lastAudioSample * preemph_;
        for (int64_t k = 1; k < n; ++k)
            buffer[static_cast<size_t>(pad + k)] =
                audio[static_cast<size_t>(k)] - preemph_ * audio[static_cast<size_t>(k - 1)];
    } else {
        std::copy(audio.begin(), audio.end(), buffer.begin() + pad);
    }
    Flat result{std::vector<float>(static_cast<size_t>(numFrames * nMels_), 0.0f), m, numFrames};
    for (int64_t i = 0; i < m; ++i) {
        placeFrame(buffer, i * hopLength_ + (nFFT_ - winLength_) / 2);
        if (bandAfterBand)
            logMel(result.mel.data() + i, numFrames);
        else
            logMel(result.mel.data() + i * nMels_, 1);
    }
    return result;
}

AudioMelFeatures::Bands AudioMelFeatures::compute(std::span<const float> audio) {
    const int64_t n = static_cast<int64_t>(audio.size());
    const int64_t frames = truncatedDivision(n - winLength_, hopLength_) + 1;
    if (frames <= 0) return {};
    Bands result{
        std::vector<std::vector<float>>(static_cast<size_t>(nMels_), std::vector<float>(static_cast<size_t>(frames))),
        frames};
    std::vector<float> values(static_cast<size_t>(nMels_));
    for (int64_t i = 0; i < frames; ++i) {
        std::fill(frame_.begin(), frame_.end(), 0.0f);
        for (int64_t t = 0; t < winLength_; ++t) {
            const int64_t at = i * hopLength_ + t;
            if (at < n)
                frame_[static_cast<size_t>(t)] = audio[static_cast<size_t>(at)] * hannWindow_[static_cast<size_t>(t)];
        }
        logMel(values.data(), 1);
        for (int64_t band = 0; band < nMels_; ++band)
            result.mel[static_cast<size_t>(band)][static_cast<size_t>(i)] = values[static_cast<size_t>(band)];
    }
    return result;
}

}  // namespace corvane
