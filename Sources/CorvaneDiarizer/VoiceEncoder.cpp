#include "CorvaneDiarizer/VoiceEncoder.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"
#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"

// The encoder runs in the program itself, beside the call's voices listener, and not on libtorch
// in the Whisper worker: the program never loads libtorch (its processor library alone is 120 MB
// of code to map, and the program keeps to 80 MB at rest), and a call's voices are told apart
// whichever engine hears the words, PocketSphinx with no worker at all among them. So its LSTM
// layers are plain C++: the sums run in vector registers (AVX2 where the processor has it, chosen
// at load by target_clones), the gates' e^x is a polynomial that vectorises where libm's expf does
// not, and the file is built at -O3 in every build (see the library's CMakeLists.txt).
namespace corvane {
namespace {

constexpr int64_t kGates = 4 * VoiceEncoder::hidden;
// The sums run sixteen gates at a time.
static_assert(kGates % 16 == 0 && VoiceEncoder::dims % 16 == 0);

// Eight floats in one vector register (two on processors without AVX).
using Lane = float __attribute__((vector_size(32)));

// For each of `count` runs r: out[r][g] += Σ_j x[r][j] · weights[j][g], the weights transposed so
// that one input's row runs along the gates. Four runs and sixteen gates are summed at a time in
// registers, so that each weight is read once for four runs; on AVX2 where the processor has it.
[[gnu::target_clones("avx2", "default")]] void accumulate(float* out, const float* x, int64_t xStride,
                                                          const std::vector<float>& weights, int64_t inputs,
                                                          int64_t count, int64_t width) {
    const std::vector<float> none(static_cast<size_t>(inputs), 0.0f);
    for (int64_t first = 0; first < count; first += 4) {
        const float* rows[4];
        for (int64_t r = 0; r < 4; ++r) rows[r] = first + r < count ? x + (first + r) * xStride : none.data();
        for (int64_t g = 0; g + 16 <= width; g += 16) {
            Lane sums[4][2] = {};
            for (int64_t j = 0; j < inputs; ++j) {
                const float* row = weights.data() + j * width + g;
                // Copied in and out, never passed by value: a vector argument would change the
                // calling convention between the two clones.
                Lane low, high;
                std::memcpy(&low, row, sizeof low);
                std::memcpy(&high, row + 8, sizeof high);
                for (int64_t r = 0; r < 4; ++r) {
                    const float value = rows[r][j];
                    sums[r][0] += value * low;
                    sums[r][1] += value * high;
                }
            }
            for (int64_t r = 0; r < 4 && first + r < count; ++r) {
                float* target = out + (first + r) * width + g;
                Lane low, high;
                std::memcpy(&low, target, sizeof low);
                std::memcpy(&high, target + 8, sizeof high);
                low += sums[r][0];
                high += sums[r][1];
                std::memcpy(target, &low, sizeof low);
                std::memcpy(target + 8, &high, sizeof high);
            }
        }
    }
}

// e^x to a few parts in ten million: 2^n by the exponent bits, 2^f (|f| ≤ ½) by its series; plain
// arithmetic, so that a loop of it runs in vector registers.
inline float exponential(float x) {
    const float t = std::clamp(x, -87.0f, 87.0f) * 1.44269504f;
    const float n = (t + 12582912.0f) - 12582912.0f;  // t rounded to the nearest whole number
    const float f = (t - n) * 0.693147181f;
    const float series =
        1.0f +
        f * (1.0f + f * (0.5f + f * (0.166666667f + f * (0.0416666667f + f * (0.00833333333f + f * 0.00138888889f)))));
    return std::bit_cast<float>(std::bit_cast<int32_t>(series) + (static_cast<int32_t>(n) << 23));
}

// One step of a layer's cells from its gates (input, forget, cell, output), for every run.
[[gnu::target_clones("avx2", "default")]] void stepCells(const float* gates, float* cells, float* hiddens,
                                                         int64_t count) {
    constexpr int64_t n = VoiceEncoder::hidden;
    for (int64_t r = 0; r < count; ++r) {
        const float* g = gates + r * kGates;
        float* c = cells + r * n;
        float* h = hiddens + r * n;
        for (int64_t k = 0; k < n; ++k) {
            const float in = 1.0f / (1.0f + exponential(-g[k]));
            const float forget = 1.0f / (1.0f + exponential(-g[n + k]));
            const float cell = 2.0f / (1.0f + exponential(-2.0f * g[2 * n + k])) - 1.0f;
            const float out = 1.0f / (1.0f + exponential(-g[3 * n + k]));
            c[k] = forget * c[k] + in * cell;
            h[k] = out * (2.0f / (1.0f + exponential(-2.0f * c[k])) - 1.0f);
        }
    }
}

}  // namespace

std::shared_ptr<const VoiceEncoder> VoiceEncoder::load(const std::filesystem::path& file) {
    const auto refuse = [&](const std::string& why) { throw VoiceEncoderRefusal(file, why); };
    // Mapped, not read: a huge file in its place costs nothing until its size is refused below.
    std::unique_ptr<MappedModelFile> mapped;
    std::map<std::string, SafetensorsTensor> tensors;
    try {
        mapped = std::make_unique<MappedModelFile>(file);
        tensors = readSafetensorsHeader(mapped->bytes());
    } catch (const WhisperFileError& error) {
        // The reasons come named for the file they were found in (the header's reader names the
        // Whisper model's): this message names the file already.
        std::string why = error.what();
        for (const std::string& named : {file.filename().string() + ": ", std::string("model.safetensors: ")})
            if (why.starts_with(named)) why.erase(0, named.size());
        refuse(why);
    }
    const std::span<const std::byte> bytes = mapped->bytes();
    // Every tensor the network takes, checked by name, type and shape before any is read.
    std::vector<std::pair<std::string, std::vector<int64_t>>> wanted;
    for (int64_t l = 0; l < layers; ++l) {
        const std::string suffix = "_l" + std::to_string(l);
        wanted.push_back({"lstm.weight_ih" + suffix, {kGates, l == 0 ? melBands : hidden}});
        wanted.push_back({"lstm.weight_hh" + suffix, {kGates, hidden}});
        wanted.push_back({"lstm.bias_ih" + suffix, {kGates}});
        wanted.push_back({"lstm.bias_hh" + suffix, {kGates}});
    }
    wanted.push_back({"linear.weight", {dims, hidden}});
    wanted.push_back({"linear.bias", {dims}});
    uint64_t weightBytes = 0;
    for (const auto& [name, shape] : wanted) {
        const auto found = tensors.find(name);
        if (found == tensors.end()) refuse("it has no " + name);
        if (found->second.type != TensorType::float32 || found->second.shape != shape)
            refuse(name + " is not the voice encoder's");
        weightBytes += found->second.end - found->second.begin;
    }
    // The file is its header and these weights, nothing more: any other byte count is not the
    // encoder's file, whatever its header says.
    uint64_t headerBytes = 0;
    for (int i = 7; i >= 0; --i) headerBytes = (headerBytes << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    if (bytes.size() != 8 + headerBytes + weightBytes)
        refuse("it holds " + std::to_string(bytes.size()) + " bytes where its header and weights take " +
               std::to_string(8 + headerBytes + weightBytes));
    const auto take = [&](const std::string& name, std::vector<int64_t>) {
        const SafetensorsTensor& tensor = tensors.at(name);
        std::vector<float> values((tensor.end - tensor.begin) / sizeof(float));
        std::memcpy(values.data(), bytes.data() + tensor.begin, values.size() * sizeof(float));
        // A weight that is not a number would make every description NaN, and every voice one.
        if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
            refuse("the voice encoder file is damaged: " + name + " holds a value that is not a number");
        return values;
    };
    // Row-major (rows × columns) to (columns × rows).
    const auto transposed = [](const std::vector<float>& values, int64_t rows, int64_t columns) {
        std::vector<float> out(values.size());
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c)
                out[static_cast<size_t>(c * rows + r)] = values[static_cast<size_t>(r * columns + c)];
        return out;
    };
    auto encoder = std::make_shared<VoiceEncoder>();
    for (int64_t l = 0; l < layers; ++l) {
        const std::string suffix = "_l" + std::to_string(l);
        Layer layer;
        layer.inputs = l == 0 ? melBands : hidden;
        layer.inputWeights = transposed(take("lstm.weight_ih" + suffix, {kGates, layer.inputs}), kGates, layer.inputs);
        layer.hiddenWeights = transposed(take("lstm.weight_hh" + suffix, {kGates, hidden}), kGates, hidden);
        layer.bias = take("lstm.bias_ih" + suffix, {kGates});
        const std::vector<float> second = take("lstm.bias_hh" + suffix, {kGates});
        for (size_t g = 0; g < layer.bias.size(); ++g) layer.bias[g] += second[g];
        encoder->layers_.push_back(std::move(layer));
    }
    encoder->projection_ = transposed(take("linear.weight", {dims, hidden}), dims, hidden);
    encoder->projectionBias_ = take("linear.bias", {dims});
    // Slaney's mel bands of power with area normalisation over 0–8 kHz, and a periodic Hann window.
    LogMelSettings mel;
    mel.sampleRate = 16000;
    mel.fftSize = static_cast<int>(fftSamples);
    mel.hop = static_cast<int>(hopSamples);
    mel.windowLength = static_cast<int>(fftSamples);
    mel.periodicWindow = true;
    mel.bands = static_cast<int>(melBands);
    mel.scale = MelScale::slaney;
    mel.areaNormalised = true;
    mel.lowestHertz = 0;
    mel.highestHertz = 8000;
    mel.spectrum = MelSpectrum::power;
    mel.log = MelLog::none;
    mel.arithmetic = MelArithmetic::float32;
    encoder->mel_ = std::make_shared<const LogMelFrontEnd>(mel);
    return encoder;
}

std::vector<float> VoiceEncoder::melFrames(std::span<const float> samples, int64_t frames) const {
    double power = 0;
    for (float s : samples) power += static_cast<double>(s) * s;
    const double rms = samples.empty() ? 0.0 : std::sqrt(power / static_cast<double>(samples.size()));
    const float gain = rms > 1e-9 ? static_cast<float>(std::pow(10.0, levelDBFS / 20.0) / rms) : 0.0f;
    std::vector<float> levelled(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) levelled[i] = samples[i] * gain;
    // Centred: frame m's window begins half a window before sample m × hop, zero outside.
    MelFraming framing;
    framing.frames = frames;
    framing.first = -fftSamples / 2;
    framing.length = static_cast<int64_t>(samples.size());
    framing.edges = MelEdges::zeros;
    return mel_->frameAfterFrame(levelled, framing);
}

std::vector<float> VoiceEncoder::describe(std::span<const float> mels, const std::vector<int64_t>& lengths) const {
    const int64_t count = static_cast<int64_t>(lengths.size());
    std::vector<float> descriptions(static_cast<size_t>(count * dims), 0.0f);
    if (count <= 0 || mels.size() < static_cast<size_t>(count * windowFrames * melBands)) return descriptions;
    // The runs step together, longest first, so that each weight is read once a step for all
    // that still go on; a run that has ended keeps its state.
    std::vector<int64_t> order(static_cast<size_t>(count));
    for (int64_t r = 0; r < count; ++r) order[static_cast<size_t>(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        return lengths[static_cast<size_t>(a)] > lengths[static_cast<size_t>(b)];
    });
    std::vector<float> input(static_cast<size_t>(count * windowFrames * melBands));
    for (int64_t r = 0; r < count; ++r)
        std::copy_n(mels.begin() + static_cast<std::ptrdiff_t>(order[static_cast<size_t>(r)] * windowFrames * melBands),
                    windowFrames * melBands, input.begin() + static_cast<std::ptrdiff_t>(r * windowFrames * melBands));
    std::vector<float> output(static_cast<size_t>(count * windowFrames * hidden));
    std::vector<float> h(static_cast<size_t>(count * hidden));
    std::vector<float> c(static_cast<size_t>(count * hidden));
    std::vector<float> gates(static_cast<size_t>(count * kGates));
    const int64_t longest = std::clamp<int64_t>(lengths[static_cast<size_t>(order[0])], 0, windowFrames);
    for (const Layer& layer : layers_) {
        std::fill(h.begin(), h.end(), 0.0f);
        std::fill(c.begin(), c.end(), 0.0f);
        int64_t going = count;
        for (int64_t t = 0; t < longest; ++t) {
            while (going > 0 && lengths[static_cast<size_t>(order[static_cast<size_t>(going - 1)])] <= t) --going;
            for (int64_t r = 0; r < going; ++r)
                std::copy(layer.bias.begin(), layer.bias.end(), gates.data() + r * kGates);
            accumulate(gates.data(), input.data() + t * layer.inputs, windowFrames * layer.inputs, layer.inputWeights,
                       layer.inputs, going, kGates);
            accumulate(gates.data(), h.data(), hidden, layer.hiddenWeights, hidden, going, kGates);
            stepCells(gates.data(), c.data(), h.data(), going);
            for (int64_t r = 0; r < going; ++r)
                std::copy_n(h.data() + r * hidden, hidden, output.data() + (r * windowFrames + t) * hidden);
        }
        input.swap(output);
        output.resize(static_cast<size_t>(count * windowFrames * hidden));
    }
    for (int64_t r = 0; r < count; ++r) {
        float* d = descriptions.data() + order[static_cast<size_t>(r)] * dims;
        std::copy(projectionBias_.begin(), projectionBias_.end(), d);
        accumulate(d, h.data() + r * hidden, hidden, projection_, hidden, 1, dims);
        double norm = 0;
        for (int64_t k = 0; k < dims; ++k) {
            d[k] = std::max(0.0f, d[k]);
            norm += static_cast<double>(d[k]) * d[k];
        }
        if (norm > 0)
            for (int64_t k = 0; k < dims; ++k) d[k] = static_cast<float>(d[k] / std::sqrt(norm));
    }
    return descriptions;
}

std::vector<float> VoiceEncoder::describeSamples(std::span<const float> samples,
                                                 const std::vector<Stretch>& stretches) const {
    std::vector<float> mels;
    std::vector<int64_t> lengths;
    mels.reserve(stretches.size() * static_cast<size_t>(windowFrames * melBands));
    for (const Stretch& stretch : stretches) {
        const int64_t frames = std::clamp<int64_t>(stretch.frames, 1, windowFrames);
        const size_t from =
            static_cast<size_t>(std::clamp<int64_t>(stretch.start, 0, static_cast<int64_t>(samples.size())));
        const size_t to = std::min(samples.size(), from + static_cast<size_t>(frames * hopSamples));
        std::vector<float> one = melFrames(samples.subspan(from, to - from), frames);
        one.resize(static_cast<size_t>(windowFrames * melBands), 0.0f);
        mels.insert(mels.end(), one.begin(), one.end());
        lengths.push_back(frames);
    }
    return describe(mels, lengths);
}

}  // namespace corvane
