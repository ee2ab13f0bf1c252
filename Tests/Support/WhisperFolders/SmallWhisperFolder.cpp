#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

#include <fstream>

#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"

namespace corvane::test {

// The configuration of a Whisper network small enough to write in a test: its vocabulary just
// holds the 1501 timestamps after "<|notimestamps|>".
nlohmann::json smallWhisperConfig() {
    return {{"model_type", "whisper"},
            {"d_model", 4},
            {"encoder_layers", 1},
            {"encoder_attention_heads", 2},
            {"encoder_ffn_dim", 8},
            {"decoder_layers", 1},
            {"decoder_attention_heads", 2},
            {"decoder_ffn_dim", 8},
            {"num_mel_bins", 3},
            {"vocab_size", 1510},
            {"max_source_positions", 2},
            {"max_target_positions", 2}};
}

WhisperConfig smallWhisperNetwork() {
    WhisperConfig network;
    network.dModel = 4;
    network.encoderLayers = network.decoderLayers = 1;
    network.encoderHeads = network.decoderHeads = 2;
    network.encoderFfnDim = network.decoderFfnDim = 8;
    network.numMelBins = 3;
    network.vocabSize = 1510;
    network.maxSourcePositions = network.maxTargetPositions = 2;
    return network;
}

nlohmann::json smallWhisperGeneration(bool multilingual) {
    nlohmann::json generation = {{"no_timestamps_token_id", 5},
                                 {"decoder_start_token_id", 1},
                                 {"eos_token_id", 0},
                                 {"is_multilingual", multilingual}};
    if (multilingual) {
        generation["lang_to_id"] = {{"<|en|>", 2}, {"<|es|>", 3}, {"<|haw|>", 4}};
        generation["task_to_id"] = {{"transcribe", 6}};
    }
    return generation;
}

// A safetensors file of float32 zeros in the given shapes, in the order of their names.
std::string safetensorsOf(const std::map<std::string, std::vector<int64_t>>& shapes) {
    nlohmann::json header = nlohmann::json::object();
    uint64_t offset = 0;
    for (const auto& [name, shape] : shapes) {
        uint64_t count = 1;
        for (auto extent : shape) count *= static_cast<uint64_t>(extent);
        header[name] = {{"dtype", "F32"}, {"shape", shape}, {"data_offsets", {offset, offset + 4 * count}}};
        offset += 4 * count;
    }
    // The weights start aligned to 8 bytes, as the format asks.
    auto text = header.dump();
    while (text.size() % 8) text += ' ';
    std::string file(8, '\0');
    for (int i = 0; i < 8; ++i) file[static_cast<size_t>(i)] = static_cast<char>((text.size() >> (8 * i)) & 0xff);
    return file + text + std::string(offset, '\0');
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A small Whisper model's files that load: the configuration above, its tensors, and a
// vocabulary with merges. Returns the names of the files written.
std::vector<std::string> writeSmallWhisperFolder(const std::filesystem::path& folder,
                                                 const nlohmann::json& generation) {
    const auto network = smallWhisperNetwork();
    const std::map<std::string, std::string> files = {
        {"config.json", smallWhisperConfig().dump()},
        {"generation_config.json", generation.dump()},
        {"model.safetensors", safetensorsOf(whisperTensorShapes(network))},
        {"vocab.json", R"({"a": 0, "b": 1, "ab": 2})"},
        {"merges.txt", "#version: 0.2\na b\n"}};
    std::vector<std::string> names;
    for (const auto& [name, text] : files) {
        writeText(folder / name, text);
        names.push_back(name);
    }
    return names;
}

}  // namespace corvane::test
