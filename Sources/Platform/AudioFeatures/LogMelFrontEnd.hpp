#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corvane {

// The scale a front end's mel bands are spaced on: Slaney's (linear below 1 kHz, logarithmic
// above), or HTK's 2595 · log10(1 + f / 700).
enum class MelScale { slaney, htk };
// What each frequency bin of a transform gives the bands: its power, or its magnitude.
enum class MelSpectrum { power, magnitude };
// How a band's energy becomes its value: as it is, or its natural or decimal logarithm.
enum class MelLog { none, natural, decimal };
// How the logarithm keeps off zero: the floor added to the energy, or the energy held at it.
enum class MelFloor { added, clamped };
// What a frame reads outside the signal: silence, or the signal mirrored about its end sample.
enum class MelEdges { zeros, reflect };
// What the window, the filters, the bands' sums and the logarithm are worked out in: double
// precision, each rounded to float at the end (as a reference designed in float64 has them), or
// float throughout, with a float32 reference's own constants. A model hears best the features it
// was trained on, to the last bit.
enum class MelArithmetic { float64, float32 };

// What a front end computes, frame by frame: a Hann window of `windowLength` samples centred in a
// transform of `fftSize`, every `hop` samples; the spectrum through `bands` triangular mel filters
// from `lowestHertz` to `highestHertz`; and the logarithm.
struct LogMelSettings {
    int sampleRate = 16000;
    int fftSize = 400;
    int hop = 160;
    int windowLength = 400;  // at most fftSize
    bool periodicWindow = true;
    int bands = 80;
    MelScale scale = MelScale::slaney;
    // Each band divided by its width, so that each carries the same energy of white noise.
    bool areaNormalised = true;
    double lowestHertz = 0;
    double highestHertz = 0;  // 0: half the sample rate
    MelSpectrum spectrum = MelSpectrum::power;
    MelLog log = MelLog::decimal;
    MelFloor floorStyle = MelFloor::clamped;
    double floor = 1e-10;
    MelArithmetic arithmetic = MelArithmetic::float64;
};

// Which frames are computed of which signal: frame i's transform reads `fftSize` samples from
// `first` + i · hop on. The signal is the samples followed by silence up to `length` samples (the
// samples' own length when shorter); `edges` says what is read before its start and past its end.
struct MelFraming {
    std::int64_t frames = 0;
    std::int64_t first = 0;  // -fftSize / 2 centres frame i on sample i · hop
    std::int64_t length = 0;
    MelEdges edges = MelEdges::zeros;
};

// One log-mel front end, its window, filters and Fourier transform made once. The transform is
// FFTW's, planned under the program's planner lock when the front end is made; computing is const
// and may run on several threads at once. Throws std::invalid_argument for settings that make no
// front end, std::runtime_error when the transform cannot be planned (features of the floor alone
// would read as silence).
class LogMelFrontEnd {
public:
    explicit LogMelFrontEnd(LogMelSettings settings);
    ~LogMelFrontEnd();
    LogMelFrontEnd(LogMelFrontEnd&&) noexcept;
    LogMelFrontEnd& operator=(LogMelFrontEnd&&) noexcept;

    const LogMelSettings& settings() const { return settings_; }
    int frequencyBins() const { return settings_.fftSize / 2 + 1; }
    std::span<const float> window() const { return window_; }
    // The weights of one band over the transform's frequency bins.
    std::span<const float> filter(int band) const;

    // The frames' values: band b of frame i at out[i · frameStride + b · bandStride].
    void compute(std::span<const float> samples, const MelFraming& framing, float* out, std::ptrdiff_t frameStride,
                 std::ptrdiff_t bandStride) const;
    // The same, laid out band after band (band b of frame i at b · frames + i) or frame after frame.
    std::vector<float> bandAfterBand(std::span<const float> samples, const MelFraming& framing) const;
    std::vector<float> frameAfterFrame(std::span<const float> samples, const MelFraming& framing) const;

    static double hertzToMel(double hertz, MelScale scale);
    static double melToHertz(double mel, MelScale scale);
    // A Hann window: periodic (for spectra) or symmetric, both ends at zero.
    static std::vector<float> hannWindow(int length, bool periodic, MelArithmetic arithmetic = MelArithmetic::float64);

private:
    struct Plan;

    void designDouble(double top);
    void bandsInFloat(const std::vector<float>& spectrum, float* values, std::ptrdiff_t bandStride) const;

    LogMelSettings settings_;
    std::vector<float> window_;   // windowLength values
    std::vector<float> filters_;  // bands × frequency bins
    std::unique_ptr<Plan> plan_;
};

}  // namespace corvane
