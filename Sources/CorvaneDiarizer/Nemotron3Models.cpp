/*
 * Checks that a model folder holds a model and side files of the right size, then reports that the
 * model cannot be run. Loading therefore ends in an exception on every path, and its message tells
 * which check stopped it.
 */
#include "CorvaneDiarizer/Nemotron3Models.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "CorvaneDiarizer/Nemotron3Error.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr size_t kProjectionBytes = 1024 * 512 * 4;

[[noreturn]] void fail(std::string message) {
    throw Nemotron3Error(Nemotron3Error::Case::modelLoadFailed, std::move(message));
}

// An unopenable file gives nullopt, but an empty one gives an empty string, so callers can tell
// missing from wrongly sized.
std::optional<std::string> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Little-endian 32-bit floats, as the files store them (this machine is little-endian too).
std::vector<float> floatsOf(const std::string& bytes, size_t count) {
    // The copy reads count * 4 bytes unchecked, so callers must verify the size first.
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data(), count * sizeof(float));
    return values;
}

}  // namespace

std::vector<float> Nemotron3Models::readSilenceEmbedding(const fs::path& directory) {
    const auto bytes = readAll(directory / "learnable_sil_emb.bin");
    if (!bytes) fail("Missing learnable_sil_emb.bin in " + directory.string());
    const size_t count = bytes->size() / 4;
    if (count != static_cast<size_t>(Nemotron3Config::preEncoderDims))
        fail("learnable_sil_emb.bin has " + std::to_string(count) + " floats, expected " +
             std::to_string(Nemotron3Config::preEncoderDims));
    return floatsOf(*bytes, count);
}

std::optional<std::vector<float>> Nemotron3Models::readProjection(const Nemotron3Config& config,
                                                                  const fs::path& directory) {
    if (!config.splitGraph) return std::nullopt;
    const auto bytes = readAll(directory / "pre_encode_proj_t.bin");
    // The size must match exactly: 1024 * 512 * 4 = 2097152 bytes, read as 524288 floats.
    if (!bytes || bytes->size() != kProjectionBytes)
        fail("Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " + directory.string());
    return floatsOf(*bytes, kProjectionBytes / 4);
}

std::shared_ptr<DiarizationModel> Nemotron3Models::load(const Nemotron3Config& config, const fs::path& directory) {
    const fs::path modelPath = directory / config.modelFileName;
    std::error_code error;
    fs::path found = modelPath;
    // With the error code overload, a path that cannot be queried counts as absent instead of
    // throwing a filesystem error.
    if (!fs::exists(modelPath, error)) {
        // Only the extension is swapped: a configured voices.mlmodelc is also looked for as
        // voices.mlpackage.
        fs::path package = modelPath;
        package.replace_extension(".mlpackage");
        if (!fs::exists(package, error))
            fail("Neither " + config.modelFileName + " nor its .mlpackage found at " +
                 modelPath.parent_path().string());
        found = package;
    }
    // Called only for their exceptions; the values are dropped. A bad side file is thus reported
    // before the missing runtime.
    readSilenceEmbedding(directory);
    readProjection(config, directory);
    fail("no runtime on this computer can run " + found.filename().string());
}

}  // namespace corvane
