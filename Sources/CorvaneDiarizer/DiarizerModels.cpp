/*
 * Checks the files of a model folder and runs single chunks through a diarization network. A run
 * projects the chunk's mel frames to embeddings, packs them behind the speaker cache and the FIFO,
 * masks the unused rows, and reads the predictions back as dense floats. The input tensors and
 * output backings are allocated once and reused by each run, so runs on one object must not
 * overlap. The configuration given to a run must have the same packed length as the one given at
 * construction.
 */
#include "CorvaneDiarizer/DiarizerModels.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "CorvaneDiarizer/DiarizerError.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// 1024 rows of 512 four-byte floats, 2097152 bytes.
constexpr size_t kProjectionBytes = 1024 * 512 * 4;

[[noreturn]] void fail(std::string message) {
    throw DiarizerError(DiarizerError::Case::modelLoadFailed, std::move(message));
}

// None when the file cannot be opened or reading breaks off; an empty file gives an empty string.
std::optional<std::string> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Little-endian 32-bit floats, as the files store them (this machine is little-endian too).
std::vector<float> floatsOf(const std::string& bytes, size_t count) {
    // The caller must have checked that the bytes hold at least this many floats.
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data(), count * sizeof(float));
    return values;
}

}  // namespace

std::vector<float> DiarizerModels::readSilenceEmbedding(const fs::path& directory) {
    const auto bytes = readAll(directory / "learnable_sil_emb.bin");
    if (!bytes) fail("Missing learnable_sil_emb.bin in " + directory.string());
    // The expected 512 floats take 2048 bytes.
    const size_t count = bytes->size() / 4;
    if (count != static_cast<size_t>(DiarizerConfig::preEncoderDims))
        fail("learnable_sil_emb.bin has " + std::to_string(count) + " floats, expected " +
             std::to_string(DiarizerConfig::preEncoderDims));
    return floatsOf(*bytes, count);
}

std::optional<std::vector<float>> DiarizerModels::readProjection(const DiarizerConfig& config,
                                                                 const fs::path& directory) {
    // None means that the configuration needs no projection; a projection that is needed but
    // absent or of the wrong size throws instead.
    if (!config.splitGraph) return std::nullopt;
    const auto bytes = readAll(directory / "pre_encode_proj_t.bin");
    if (!bytes || bytes->size() != kProjectionBytes)
        fail("Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " + directory.string());
    return floatsOf(*bytes, kProjectionBytes / 4);
}

// Checks the model file, the silence embedding and the projection in that order, so the first
// problem found is the one reported. It ends in an exception even when all of them are in order,
// because nothing here can run the model.
std::shared_ptr<DiarizationModel> DiarizerModels::load(const DiarizerConfig& config, const fs::path& directory) {
    const fs::path modelPath = directory / config.modelFileName;
    std::error_code error;
    fs::path found = modelPath;
    // With the error code, a file system error counts as not found and leads to the message below
    // rather than a filesystem exception.
    if (!fs::exists(modelPath, error)) {
        fs::path package = modelPath;
        package.replace_extension(".mlpackage");
        if (!fs::exists(package, error))
            fail("Neither " + config.modelFileName + " nor its .mlpackage found at " +
                 modelPath.parent_path().string());
        found = package;
    }
    // Read for the checks alone; the values are dropped.
    readSilenceEmbedding(directory);
    readProjection(config, directory);
    fail("no runtime on this computer can run " + found.filename().string());
}

namespace {

// One encoder frame's input: 8 mel frames of 128 values.
constexpr int64_t kProjectionRows = 1024;

// The steady clock keeps the durations right when the system time is changed.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void refuseState(std::string message) {
    throw DiarizerError(DiarizerError::Case::invalidState, std::move(message));
}

}  // namespace

DiarizerModels::DiarizerModels(const DiarizerConfig& config, std::shared_ptr<DiarizationNetwork> network,
                               std::vector<float> silenceEmbedding,
                               std::optional<std::vector<float>> preEncodeProjection)
    : network_(std::move(network)),
      silenceEmbedding_(std::move(silenceEmbedding)),
      preEncodeProjection_(std::move(preEncodeProjection)) {
    if (!config.splitGraph) fail("only split-graph presets are supported");
    // Must come before the output types are asked for below. It tests the member, since the
    // parameter has been moved from.
    if (!network_) fail("no network to run");
    // The first dimension of every tensor after the batch. For "fast32-split" it is 264 + 40 + 36
    // = 340, so the 10 ms output has 2720 rows.
    const int64_t t = config.packedFrames();
    const int64_t d = DiarizerConfig::preEncoderDims;
    const int64_t s = DiarizerConfig::numSpeakers;
    using Type = NetworkArray::Type;
    packed_ = NetworkArray::zeros(Type::float32, {1, t, d});
    attnBias_ = NetworkArray::zeros(Type::float32, {1, 1, 1, t});
    outputMask_ = NetworkArray::zeros(Type::float32, {1, t, 1});
    // The backings take the type the network declares for each output, half floats when it names none.
    predsBacking_ = NetworkArray::zeros(network_->outputType("speaker_preds").value_or(Type::float16), {1, t, s});
    hiresBacking_ = NetworkArray::zeros(network_->outputType("speaker_preds_10ms").value_or(Type::float16),
                                        {1, t * DiarizerConfig::upsampleFactor, s});
}

// Copies row by row where the layout allows it, and falls back to element() for the rest. Either
// way the result is dense and in row-major order, without the padding the strides may contain.
std::vector<float> DiarizerModels::floats(const NetworkArray& array) {
    const int64_t count = array.count();
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(count, 0)));
    auto elementByElement = [&] {
        for (int64_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = array.element(i);
        return out;
    };
    const auto& shape = array.shape;
    const auto& strides = array.strides;
    // Row copies need neighbouring values in the last dimension to be adjacent, and strides that
    // are known.
    if (strides.size() != shape.size() || strides.empty() || strides.back() != 1) return elementByElement();
    int64_t rows = 1;
    int64_t columns = count;
    int64_t rowStride = count;
    const size_t rank = shape.size();
    // When the leading extents are all 1 their strides do not matter, and the last two dimensions
    // form a matrix whose rows may be padded. Any other shape must be fully contiguous, and is
    // then copied as a single row.
    if (rank >= 2 && std::all_of(shape.begin(), shape.end() - 2, [](int64_t extent) { return extent == 1; })) {
        rows = shape[rank - 2];
        columns = shape[rank - 1];
        rowStride = strides[rank - 2];
    } else if (strides != NetworkArray::contiguousStrides(shape)) {
        return elementByElement();
    }
    if (rows <= 0 || columns <= 0) return out;
    // The last row needs only its columns, not a full stride: 340 rows of 8 with a stride of 16
    // span 16 × 339 + 8 = 5432 elements.
    const int64_t span = rowStride * (rows - 1) + columns;
    // Overlapping rows, or a buffer shorter than the span, go element by element, where reads past
    // the end give 0.
    if (rowStride < columns || static_cast<size_t>(span) * NetworkArray::elementBytes(array.type) > array.data.size())
        return elementByElement();
    std::vector<float> wide;
    const float* source = nullptr;
    if (array.type == NetworkArray::Type::float32) {
        wide.resize(static_cast<size_t>(span));
        std::memcpy(wide.data(), array.data.data(), wide.size() * sizeof(float));
        source = wide.data();
    } else if (array.type == NetworkArray::Type::float16) {
        wide.resize(static_cast<size_t>(span));
        // Converts the padding between rows too; the copy at the end leaves it out.
        for (int64_t i = 0; i < span; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, array.data.data() + i * 2, 2);
            wide[static_cast<size_t>(i)] = halfToFloat(half);
        }
        source = wide.data();
    } else {
        return elementByElement();
    }
    for (int64_t r = 0; r < rows; ++r) std::copy_n(source + r * rowStride, columns, out.begin() + r * columns);
    return out;
}

// Throws invalidState before touching the shared tensors when the state, the chunk or the
// configuration does not fit, and inferenceFailed when an output has the wrong size. Exceptions
// from the network itself can pass through.
DiarizationModel::Output DiarizerModels::runSplit(std::span<const float> chunk, int64_t chunkLength,
                                                  const DiarizerStreamingState& state, const DiarizerConfig& config) {
    const auto started = std::chrono::steady_clock::now();
    if (!preEncodeProjection_ || !config.splitGraph) refuseState("runSplit called on a non-split configuration");
    const int64_t t = config.packedFrames();
    const int64_t d = DiarizerConfig::preEncoderDims;
    const int64_t s = DiarizerConfig::numSpeakers;
    const int64_t u = DiarizerConfig::upsampleFactor;
    const int64_t w = config.chunkEncFrames();
    const int64_t sub = DiarizerConfig::subsamplingFactor;
    // The tensors were sized at construction, so a different packed length would write outside
    // them or leave rows over.
    if (packed_.shape[1] != t) refuseState("the configuration is not the one the models were built for");
    // The whole window is projected, so it must be there in full even if chunkLength is smaller.
    if (static_cast<int64_t>(chunk.size()) < w * kProjectionRows) refuseState("the chunk is shorter than its window");
    const int64_t lcache = state.spkcacheLength;
    const int64_t lfifo = state.fifoLength;
    // The copies below trust these lengths and do no checking of their own.
    if (lcache < 0 || lcache > config.spkcacheLen || lfifo < 0 || lfifo > config.fifoLen ||
        state.spkcache.size() < static_cast<size_t>(lcache * d) || state.fifo.size() < static_cast<size_t>(lfifo * d))
        refuseState("the cache or FIFO length is out of range");

    Output out;
    // Each encoder frame's eight mel frames, as one row of 1024 values, times the projection.
    const std::vector<float>& projection = *preEncodeProjection_;
    out.chunkEmbeddings.assign(static_cast<size_t>(w * d), 0.0f);
    for (int64_t row = 0; row < w; ++row) {
        float* target = out.chunkEmbeddings.data() + row * d;
        const float* input = chunk.data() + row * kProjectionRows;
        // Adds up the projection's rows, each scaled by one input value, which walks the weights
        // in memory order.
        for (int64_t r = 0; r < kProjectionRows; ++r) {
            const float x = input[r];
            // A zero adds nothing, so zero padding costs almost no time.
            if (x == 0.0f) continue;
            const float* weights = projection.data() + r * d;
            for (int64_t c = 0; c < d; ++c) target[c] += x * weights[c];
        }
    }
    // Rounded up, so a partly filled encoder frame counts as real: 100 mel frames give 107 / 8 =
    // 13.
    const int64_t e = std::clamp<int64_t>((chunkLength + sub - 1) / sub, 0, w);
    out.chunkLength = e;

    float* packed = packed_.floats();
    // Clears the rows of the previous run, which may have filled more of them.
    std::fill(packed, packed + t * d, 0.0f);
    // The three parts follow each other without gaps at their current lengths, not their
    // capacities. With 100 cache rows and 40 FIFO rows the chunk starts at row 140, and 36 chunk
    // rows make 176 filled.
    std::copy_n(state.spkcache.begin(), lcache * d, packed);
    std::copy_n(state.fifo.begin(), lfifo * d, packed + lcache * d);
    std::copy_n(out.chunkEmbeddings.begin(), e * d, packed + (lcache + lfifo) * d);
    const int64_t filled = lcache + lfifo + e;
    for (int64_t i = 0; i < t; ++i) {
        // Unfilled rows get a large negative bias that still fits a half float, whose finite range
        // ends at 65504.
        attnBias_.floats()[i] = i < filled ? 0.0f : -30000.0f;
        outputMask_.floats()[i] = i < filled ? 1.0f : 0.0f;
    }
    const std::map<std::string, const NetworkArray*> inputs{
        {"packed", &packed_}, {"attn_bias", &attnBias_}, {"output_mask", &outputMask_}};
    out.inputPrepSeconds = secondsSince(started);

    auto phase = std::chrono::steady_clock::now();
    std::map<std::string, NetworkArray> result;
    const std::map<std::string, NetworkArray*> backings{{"speaker_preds", &predsBacking_},
                                                        {"speaker_preds_10ms", &hiresBacking_}};
    // Any exception from the first attempt turns the backings off for this object's later runs
    // too. The retry is not guarded, so a failure that has nothing to do with the backings reaches
    // the caller from there.
    if (useBackings_) {
        try {
            result = network_->predict(inputs, backings);
        } catch (...) {
            // Some runtimes cannot write into given outputs; from now on the set runs without.
            useBackings_ = false;
            result = network_->predict(inputs, {});
        }
    } else {
        result = network_->predict(inputs, {});
    }
    out.predictSeconds = secondsSince(phase);

    phase = std::chrono::steady_clock::now();
    // An output in the result takes precedence; one left out is taken from its backing.
    auto read = [&](const std::string& name, const NetworkArray& backing) {
        const auto found = result.find(name);
        return floats(found != result.end() ? found->second : backing);
    };
    out.predictions = read("speaker_preds", predsBacking_);
    out.highResPredictions = read("speaker_preds_10ms", hiresBacking_);
    out.readbackSeconds = secondsSince(phase);
    auto check = [](const char* what, size_t found, int64_t expected) {
        if (found != static_cast<size_t>(expected))
            throw DiarizerError(
                DiarizerError::Case::inferenceFailed,
                std::string(what) + " has " + std::to_string(found) + " values, expected " + std::to_string(expected));
    };
    // For a packed length of 340 these are 2720 and 21760 values.
    check("speaker_preds", out.predictions.size(), t * s);
    check("speaker_preds_10ms", out.highResPredictions.size(), t * u * s);
    check("the chunk embeddings", out.chunkEmbeddings.size(), w * d);
    return out;
}

}  // namespace corvane
