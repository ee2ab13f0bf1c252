/*
 * Decides whether a folder holds a loadable Whisper model without reading its weights. The
 * configuration is parsed first, because it bounds the token ids of the generation settings and
 * yields the table of expected tensor names and shapes. The tokenizer is then loaded as a trial,
 * and last the weights file is mapped and its header compared with that table. The first problem
 * met is returned as text, and the later checks do not run.
 */
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>

#include "Foundation/UniqueFd.hpp"
#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"

namespace corvane {

namespace {

namespace fs = std::filesystem;

void addNorm(std::map<std::string, std::vector<int64_t>>& shapes, const std::string& name, int64_t size) {
    shapes[name + ".weight"] = {size};
    shapes[name + ".bias"] = {size};
}

// The weight is stored as [outputs, inputs], the order of a PyTorch linear layer, so the arguments
// go output first: fc1 from 384 to 1536 is {1536, 384}. Swapped arguments would go unnoticed
// wherever both sizes are equal, as in the attention.
void addProjection(std::map<std::string, std::vector<int64_t>>& shapes, const std::string& name, int64_t out,
                   int64_t in, bool bias = true) {
    shapes[name + ".weight"] = {out, in};
    if (bias) shapes[name + ".bias"] = {out};
}

void addAttention(std::map<std::string, std::vector<int64_t>>& shapes, const std::string& name, int64_t size) {
    addProjection(shapes, name + ".q_proj", size, size);
    // The keys' projection has no bias in Whisper.
    addProjection(shapes, name + ".k_proj", size, size, false);
    addProjection(shapes, name + ".v_proj", size, size);
    addProjection(shapes, name + ".out_proj", size, size);
}

std::string shapeText(const std::vector<int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

// The weights' header, read from the file mapped: only the header's pages are touched, never the
// weights after it.
std::optional<std::string> headerProblem(const fs::path& path, const WhisperConfig& config) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the S_ISREG test then
    // refuses it. An empty file is refused as well, since mmap fails on a length of zero.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat facts {};
    if (!fd || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size <= 0)
        return "model.safetensors does not read";
    const auto size = static_cast<size_t>(facts.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) return "model.safetensors cannot be mapped";
    std::optional<std::string> problem;
    try {
        // The span covers the whole file, not only the header, so the reader knows the real size
        // to hold the header against.
        const auto tensors =
            readSafetensorsHeader(std::span<const std::byte>(static_cast<const std::byte*>(data), size));
        problem = tensors.empty() ? std::optional<std::string>("model.safetensors holds no tensors")
                                  : whisperTensorProblem(config, tensors);
    } catch (const WhisperFileError& error) {
        // Copies the message into `problem`, so it outlives both the exception and the mapping.
        // Catching here also lets a refused header reach the munmap below.
        problem = error.what();
    }
    ::munmap(data, size);
    return problem;
}

}  // namespace

// The names must match those in the file letter for letter, and the layer counts decide how many
// there are. Convolution weights are [outputs, inputs, kernel width]: a width of 384 with 80 mel
// bands makes conv1 {384, 80, 3}. There is no entry for a separate output projection, so a file is
// not asked for one.
std::map<std::string, std::vector<int64_t>> whisperTensorShapes(const WhisperConfig& config) {
    std::map<std::string, std::vector<int64_t>> shapes;
    const int64_t d = config.dModel;
    const std::string encoder = "model.encoder.";
    const std::string decoder = "model.decoder.";
    shapes[encoder + "conv1.weight"] = {d, config.numMelBins, 3};
    shapes[encoder + "conv1.bias"] = {d};
    shapes[encoder + "conv2.weight"] = {d, d, 3};
    shapes[encoder + "conv2.bias"] = {d};
    shapes[encoder + "embed_positions.weight"] = {config.maxSourcePositions, d};
    for (int i = 0; i < config.encoderLayers; ++i) {
        const std::string layer = encoder + "layers." + std::to_string(i);
        addNorm(shapes, layer + ".self_attn_layer_norm", d);
        addAttention(shapes, layer + ".self_attn", d);
        addNorm(shapes, layer + ".final_layer_norm", d);
        addProjection(shapes, layer + ".fc1", config.encoderFfnDim, d);
        addProjection(shapes, layer + ".fc2", d, config.encoderFfnDim);
    }
    addNorm(shapes, encoder + "layer_norm", d);
    shapes[decoder + "embed_tokens.weight"] = {config.vocabSize, d};
    shapes[decoder + "embed_positions.weight"] = {config.maxTargetPositions, d};
    for (int i = 0; i < config.decoderLayers; ++i) {
        const std::string layer = decoder + "layers." + std::to_string(i);
        addNorm(shapes, layer + ".self_attn_layer_norm", d);
        addAttention(shapes, layer + ".self_attn", d);
        addNorm(shapes, layer + ".encoder_attn_layer_norm", d);
        addAttention(shapes, layer + ".encoder_attn", d);
        addNorm(shapes, layer + ".final_layer_norm", d);
        addProjection(shapes, layer + ".fc1", config.decoderFfnDim, d);
        addProjection(shapes, layer + ".fc2", d, config.decoderFfnDim);
    }
    addNorm(shapes, decoder + "layer_norm", d);
    return shapes;
}

std::optional<std::string> whisperTensorProblem(const WhisperConfig& config,
                                                const std::map<std::string, SafetensorsTensor>& tensors) {
    // The map is walked in the order of its names, so "first" means first by name, not by position
    // in the network: the decoder comes before the encoder, and layer 10 before layer 2. Tensors
    // in the file that the table does not name are ignored.
    for (const auto& [name, shape] : whisperTensorShapes(config)) {
        const auto found = tensors.find(name);
        if (found == tensors.end()) return "model.safetensors has no \"" + name + "\"";
        if (found->second.shape != shape)
            return "model.safetensors: \"" + name + "\" is " + shapeText(found->second.shape) + ", not " +
                   shapeText(shape);
    }
    return std::nullopt;
}

std::optional<std::string> whisperFolderProblem(const fs::path& folder) {
    WhisperConfig config;
    try {
        // Capped, and refused unless a regular file, before any read: a huge or endless file in
        // their place would otherwise be read whole into the program itself.
        config = parseWhisperConfig(readModelTextFile(folder / "config.json"));
        // The parsed settings and the tokenizer are dropped at once; these two calls are made for
        // the WhisperFileError they throw. `config` must be filled by now, since its vocabulary
        // size bounds the ids.
        parseWhisperGenerationConfig(readModelTextFile(folder / "generation_config.json"), config);
        WhisperTokenizer::load(folder);
    } catch (const WhisperFileError& error) {
        return error.what();
    }
    // Outside the try block because headerProblem catches the header's errors itself, and has to,
    // to release its mapping.
    return headerProblem(folder / "model.safetensors", config);
}

}  // namespace corvane
