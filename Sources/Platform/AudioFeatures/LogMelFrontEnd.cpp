/*
 * Turns audio samples into mel-band energies, logarithmic if asked, frame by frame. The
 * constructor checks the settings, then builds what the frames share: the window, the filter
 * matrix and the FFTW plan. compute windows each frame, transforms it, reduces the bins to power
 * or magnitude and sums them through the filters; bandAfterBand and frameAfterFrame allocate the
 * result and choose its strides. The arithmetic setting selects one of two parallel paths,
 * designFloat with bandsInFloat or designDouble with the loop in compute, whose results can differ
 * in the last bits.
 */
#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "Foundation/FftwPlannerLock.hpp"

namespace corvane {

// FFTW's real-to-complex transform of one frame, unscaled. The plan is made once; each computation
// runs it on buffers of its own (aligned as the plan's), which FFTW allows from any thread.
struct LogMelFrontEnd::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    // FFTW's planner may run on one thread at a time only, hence the program-wide lock. A failed
    // allocation leaves plan null, which the front end's constructor turns into an exception.
    explicit Plan(int n) {
        std::lock_guard lock(fftwPlannerLock());
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        // A real input of n samples has n / 2 + 1 distinct bins, the rest being their conjugates:
        // 400 samples give 201.
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        if (in && out) plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    // Destroying a plan touches the planner's shared data too, so it takes the same lock.
    ~Plan() {
        std::lock_guard lock(fftwPlannerLock());
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

namespace {

// One computation's transform buffers.
struct Buffers {
    float* in;
    fftwf_complex* out;
    explicit Buffers(int n)
        : in(fftwf_alloc_real(static_cast<std::size_t>(n))),
          out(fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1))) {
        // A constructor that throws gets no destructor call, so whichever buffer was obtained is
        // freed here.
        if (!in || !out) {
            fftwf_free(in);
            fftwf_free(out);
            throw std::bad_alloc();
        }
    }
    ~Buffers() {
        fftwf_free(out);
        fftwf_free(in);
    }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
};

// The mel scales worked out in float, with the constants of a float32 reference.
constexpr float kTwoPi = 6.2831855f;
// The float counterparts of 1000 / (200 / 3), 200 / 3 and ln(6.4) / 27 in hertzToMel. kMelBreak is
// not exactly 15, so replacing it by the exact quotient could shift the filters' last bits.
constexpr float kMelBreak = 15.000001f;
constexpr float kHertzPerMel = 66.666664f;
constexpr float kLogStep = 0.068751775f;

float hertzToMelFloat(float hertz, MelScale scale) {
    if (scale == MelScale::htk) return 2595.0f * std::log10(1.0f + hertz / 700.0f);
    if (hertz < 1000.0f) return hertz / kHertzPerMel;
    return kMelBreak + std::log(hertz / 1000.0f) / kLogStep;
}

// The inverse splits at kMelBreak, the very value hertzToMelFloat gives for 1000 Hz, so both
// directions change branch at the same point.
float melToHertzFloat(float mel, MelScale scale) {
    if (scale == MelScale::htk) return 700.0f * (std::pow(10.0f, mel / 2595.0f) - 1.0f);
    if (mel < kMelBreak) return mel * kHertzPerMel;
    return 1000.0f * std::exp((mel - kMelBreak) * kLogStep);
}

// The filters in float: a bin on a band's lower edge weighs nothing, one on its centre the most.
void designFloat(const LogMelSettings& s, float top, std::vector<float>& filters) {
    const float melMin = hertzToMelFloat(static_cast<float>(s.lowestHertz), s.scale);
    const float melMax = hertzToMelFloat(top, s.scale);
    // Each triangle spans three neighbouring points, so 80 bands take 82 of them; band 0 rises
    // from point 0 to point 1 and falls to point 2.
    std::vector<float> points(static_cast<std::size_t>(s.bands + 2));
    for (int i = 0; i < s.bands + 2; ++i)
        points[static_cast<std::size_t>(i)] = melToHertzFloat(
            melMin + (melMax - melMin) * static_cast<float>(i) / static_cast<float>(s.bands + 1), s.scale);
    const int bins = s.fftSize / 2 + 1;
    for (int band = 0; band < s.bands; ++band) {
        const float lower = points[static_cast<std::size_t>(band)];
        const float centre = points[static_cast<std::size_t>(band) + 1];
        const float upper = points[static_cast<std::size_t>(band) + 2];
        // A triangle of height 2 / width has an area of one: from 100 to 300 Hz the peak is 0.01.
        const float scale = s.areaNormalised ? 2.0f / (upper - lower) : 1.0f;
        for (int k = 0; k < bins; ++k) {
            // At 16000 Hz and a transform of 400 the bins lie 40 Hz apart, from bin 0 at 0 Hz to
            // bin 200 at 8000 Hz.
            const float f = static_cast<float>(k) * static_cast<float>(s.sampleRate) / static_cast<float>(s.fftSize);
            float weight = 0;
            if (lower <= f && f < centre)
                weight = scale * (f - lower) / (centre - lower);
            else if (centre <= f && f <= upper)
                weight = scale * (upper - f) / (upper - centre);
            filters[static_cast<std::size_t>(band) * static_cast<std::size_t>(bins) + static_cast<std::size_t>(k)] =
                weight;
        }
    }
}

}  // namespace

// On Slaney's scale 1000 Hz is mel 15, at 200 / 3 Hz per mel. Above it 27 mels multiply the
// frequency by 6.4, so 6400 Hz is mel 42.
double LogMelFrontEnd::hertzToMel(double hertz, MelScale scale) {
    if (scale == MelScale::htk) return 2595.0 * std::log10(1.0 + hertz / 700.0);
    constexpr double linearStep = 200.0 / 3.0;
    constexpr double logStart = 1000.0 / linearStep;
    const double logStep = std::log(6.4) / 27.0;
    return hertz < 1000.0 ? hertz / linearStep : logStart + std::log(hertz / 1000.0) / logStep;
}

// The constants must stay equal to hertzToMel's, or the outermost band edges would no longer come
// back to the frequencies they were made from.
double LogMelFrontEnd::melToHertz(double mel, MelScale scale) {
    if (scale == MelScale::htk) return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
    constexpr double linearStep = 200.0 / 3.0;
    constexpr double logStart = 1000.0 / linearStep;
    const double logStep = std::log(6.4) / 27.0;
    return mel < logStart ? mel * linearStep : 1000.0 * std::exp(logStep * (mel - logStart));
}

// A periodic window divides by its length, a symmetric one by length - 1: four periodic values are
// 0, 0.5, 1, 0.5, and five symmetric ones 0, 0.5, 1, 0.5, 0. One sample gives 1, because the
// symmetric divisor would be zero; a length of zero or less gives an empty window.
std::vector<float> LogMelFrontEnd::hannWindow(int length, bool periodic, MelArithmetic arithmetic) {
    std::vector<float> window(static_cast<std::size_t>(std::max(length, 0)));
    if (length == 1) window[0] = 1.0f;
    if (length <= 1) return window;
    if (arithmetic == MelArithmetic::float32) {
        const float divisor = static_cast<float>(periodic ? length : length - 1);
        for (int i = 0; i < length; ++i)
            window[static_cast<std::size_t>(i)] = 0.5f * (1.0f - std::cos(kTwoPi * static_cast<float>(i) / divisor));
        return window;
    }
    const double divisor = periodic ? length : length - 1;
    for (int i = 0; i < length; ++i)
        window[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / divisor));
    return window;
}

// The checks come before any design because later steps divide by the sizes and index with them; a
// window longer than the transform, for one, would give compute a negative offset.
LogMelFrontEnd::LogMelFrontEnd(LogMelSettings settings) : settings_(settings) {
    const auto& s = settings_;
    if (s.sampleRate < 1 || s.fftSize < 2 || s.hop < 1 || s.windowLength < 0 || s.windowLength > s.fftSize ||
        s.bands < 1)
        throw std::invalid_argument(
            "a mel front end needs a sample rate, a hop, a window within the transform "
            "and some bands");
    const double top = s.highestHertz > 0 ? s.highestHertz : s.sampleRate / 2.0;
    if (s.lowestHertz < 0 || s.lowestHertz >= top)
        throw std::invalid_argument("a mel front end's bands need a range of frequencies");
    window_ = hannWindow(s.windowLength, s.periodicWindow, s.arithmetic);
    const int bins = frequencyBins();
    filters_.assign(static_cast<std::size_t>(s.bands) * static_cast<std::size_t>(bins), 0.0f);
    if (s.arithmetic == MelArithmetic::float32) {
        designFloat(s,
                    s.highestHertz > 0 ? static_cast<float>(s.highestHertz) : static_cast<float>(s.sampleRate) * 0.5f,
                    filters_);
    } else {
        designDouble(top);
    }
    plan_ = std::make_unique<Plan>(s.fftSize);
    // Plan reports a failed allocation or planning only through its null plan.
    if (!plan_->plan) throw std::runtime_error("the mel front end's Fourier transform could not be planned");
}

// Fills filters_, which the constructor has already sized, one row of bins per band.
void LogMelFrontEnd::designDouble(double top) {
    const auto& s = settings_;
    // Band edges equally spaced in mels over the range.
    const double lowMel = hertzToMel(s.lowestHertz, s.scale);
    const double topMel = hertzToMel(top, s.scale);
    std::vector<double> edges(static_cast<std::size_t>(s.bands + 2));
    for (int i = 0; i < s.bands + 2; ++i)
        edges[static_cast<std::size_t>(i)] = melToHertz(lowMel + (topMel - lowMel) * i / (s.bands + 1), s.scale);
    const int bins = frequencyBins();
    for (int band = 0; band < s.bands; ++band) {
        const double low = edges[static_cast<std::size_t>(band)];
        const double centre = edges[static_cast<std::size_t>(band) + 1];
        const double high = edges[static_cast<std::size_t>(band) + 2];
        const double norm = s.areaNormalised ? 2.0 / (high - low) : 1.0;
        for (int bin = 0; bin < bins; ++bin) {
            const double hertz = static_cast<double>(bin) * s.sampleRate / s.fftSize;
            const double rising = (hertz - low) / (centre - low);
            const double falling = (high - hertz) / (high - centre);
            // The lower of the two slopes is the triangle, and outside the band one of them is
            // negative, so the clamp gives zero. With edges at 100, 200 and 300 Hz, a bin at 160
            // Hz gets min(0.6, 1.4) = 0.6.
            const double weight = std::max(0.0, std::min(rising, falling));
            filters_[static_cast<std::size_t>(band) * static_cast<std::size_t>(bins) + static_cast<std::size_t>(bin)] =
                static_cast<float>(weight * norm);
        }
    }
}

// Defined here, where Plan is complete, since deleting through the unique_ptr needs its
// destructor. A moved-from front end has no plan and must not compute.
LogMelFrontEnd::~LogMelFrontEnd() = default;
LogMelFrontEnd::LogMelFrontEnd(LogMelFrontEnd&&) noexcept = default;
LogMelFrontEnd& LogMelFrontEnd::operator=(LogMelFrontEnd&&) noexcept = default;

// The band must lie between 0 and bands - 1, as subspan checks nothing. The view points into
// filters_ and lasts no longer than that storage.
std::span<const float> LogMelFrontEnd::filter(int band) const {
    const auto bins = static_cast<std::size_t>(frequencyBins());
    return std::span<const float>(filters_).subspan(static_cast<std::size_t>(band) * bins, bins);
}

void LogMelFrontEnd::compute(std::span<const float> samples, const MelFraming& framing, float* out,
                             std::ptrdiff_t frameStride, std::ptrdiff_t bandStride) const {
    if (framing.frames <= 0) return;
    const auto& s = settings_;
    const std::int64_t length = std::max<std::int64_t>(framing.length, static_cast<std::int64_t>(samples.size()));
    // Mirrors an index once at each end without repeating the end sample: with length 10, -3 reads
    // 3 and 10 reads 8. An index still outside after that reads zero, and so does one between the
    // samples' end and length.
    const auto sample = [&](std::int64_t index) {
        if (framing.edges == MelEdges::reflect) {
            if (index < 0) index = -index;
            if (index >= length) index = 2 * (length - 1) - index;
        }
        if (index < 0 || index >= length) return 0.0f;
        return static_cast<std::size_t>(index) < samples.size() ? samples[static_cast<std::size_t>(index)] : 0.0f;
    };
    const int bins = frequencyBins();
    // Centres a shorter window: 400 samples in a transform of 512 start at position 56.
    const int offset = (s.fftSize - s.windowLength) / 2;
    Buffers buffers(s.fftSize);
    // The padding around the window is zeroed once for all frames. That holds because this
    // out-of-place transform leaves its input as it was, and the loop rewrites only the window's
    // part.
    std::fill(buffers.in, buffers.in + s.fftSize, 0.0f);
    std::vector<float> spectrum(static_cast<std::size_t>(bins));
    for (std::int64_t frame = 0; frame < framing.frames; ++frame) {
        const std::int64_t start = framing.first + frame * s.hop + offset;
        for (int i = 0; i < s.windowLength; ++i)
            buffers.in[offset + i] = sample(start + i) * window_[static_cast<std::size_t>(i)];
        fftwf_execute_dft_r2c(plan_->plan, buffers.in, buffers.out);
        for (int bin = 0; bin < bins; ++bin) {
            const float power = buffers.out[bin][0] * buffers.out[bin][0] + buffers.out[bin][1] * buffers.out[bin][1];
            spectrum[static_cast<std::size_t>(bin)] = s.spectrum == MelSpectrum::power ? power : std::sqrt(power);
        }
        float* values = out + frame * frameStride;
        if (s.arithmetic == MelArithmetic::float32) {
            bandsInFloat(spectrum, values, bandStride);
            continue;
        }
        for (int band = 0; band < s.bands; ++band) {
            const float* weights = filters_.data() + static_cast<std::size_t>(band) * static_cast<std::size_t>(bins);
            double energy = 0;
            for (int bin = 0; bin < bins; ++bin) energy += weights[bin] * spectrum[static_cast<std::size_t>(bin)];
            double value = energy;
            if (s.log != MelLog::none) {
                // With a clamped floor of 1e-10 and the decimal logarithm, a silent band gives
                // -10. Without a logarithm no floor is applied.
                const double floored = s.floorStyle == MelFloor::added ? energy + s.floor : std::max(energy, s.floor);
                value = s.log == MelLog::natural ? std::log(floored) : std::log10(floored);
            }
            values[band * bandStride] = static_cast<float>(value);
        }
    }
}

// The counterpart of compute's own band loop, with sum, floor and logarithm in float; a change to
// the floor or logarithm rules belongs in both.
void LogMelFrontEnd::bandsInFloat(const std::vector<float>& spectrum, float* values, std::ptrdiff_t bandStride) const {
    const auto& s = settings_;
    const int bins = frequencyBins();
    const auto floor = static_cast<float>(s.floor);
    for (int band = 0; band < s.bands; ++band) {
        const float* weights = filters_.data() + static_cast<std::size_t>(band) * static_cast<std::size_t>(bins);
        float energy = 0;
        for (int bin = 0; bin < bins; ++bin) energy += weights[bin] * spectrum[static_cast<std::size_t>(bin)];
        float value = energy;
        if (s.log != MelLog::none) {
            const float floored = s.floorStyle == MelFloor::added ? energy + floor : std::max(energy, floor);
            value = s.log == MelLog::natural ? std::log(floored) : std::log10(floored);
        }
        values[band * bandStride] = value;
    }
}

// Frames are neighbours and bands lie a row of frames apart: of 3 frames, band 2 of frame 1 is at
// 2 · 3 + 1 = 7. A negative frame count is taken as zero, so the result is empty instead of a huge
// allocation.
std::vector<float> LogMelFrontEnd::bandAfterBand(std::span<const float> samples, const MelFraming& framing) const {
    const auto frames = std::max<std::int64_t>(framing.frames, 0);
    std::vector<float> values(static_cast<std::size_t>(frames) * static_cast<std::size_t>(settings_.bands));
    compute(samples, framing, values.data(), 1, static_cast<std::ptrdiff_t>(frames));
    return values;
}

// Here a frame's bands are neighbours: with 80 bands, band 2 of frame 1 is at 80 + 2 = 82.
std::vector<float> LogMelFrontEnd::frameAfterFrame(std::span<const float> samples, const MelFraming& framing) const {
    const auto frames = std::max<std::int64_t>(framing.frames, 0);
    std::vector<float> values(static_cast<std::size_t>(frames) * static_cast<std::size_t>(settings_.bands));
    compute(samples, framing, values.data(), settings_.bands, 1);
    return values;
}

}  // namespace corvane
