/*
 * Turns the text of a model's two JSON configuration files into plain structs, refusing values
 * that are missing, mistyped or out of range. Small helpers look a key up, check it and throw a
 * WhisperFileError that names the file and the key; the two parsers string these calls together
 * and then check fields against each other. The network's configuration has to be parsed first,
 * because its vocabulary size bounds the token ids the second parser accepts. Nothing is kept
 * between calls.
 */
#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"

#include <nlohmann/json.hpp>

#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {

namespace {

// The library's own parse exceptions become WhisperFileError here, so a caller has one type to
// catch. Valid JSON that is not an object, such as a list or a bare null, is refused too, because
// the helpers below look keys up by name.
nlohmann::json parseObject(std::string_view json, const std::string& file) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& error) {
        throw WhisperFileError(file + ": not JSON (" + error.what() + ")");
    }
    if (!value.is_object()) throw WhisperFileError(file + ": not a JSON object");
    return value;
}

// Both bounds are inclusive. A key set to null counts as missing, and a number written with a
// fraction, such as 6.0, is refused even when its value is whole.
int wholeNumber(const nlohmann::json& object, const std::string& key, const std::string& file, int low, int high) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) throw WhisperFileError(file + ": \"" + key + "\" is missing");
    if (!found->is_number_integer()) throw WhisperFileError(file + ": \"" + key + "\" is not a whole number");
    // Read at 64 bits and compared before narrowing: 4294967297 cut to an int first would become 1
    // and pass as a valid size.
    const auto value = found->get<int64_t>();
    if (value < low || value > high)
        throw WhisperFileError(file + ": \"" + key + "\" is " + std::to_string(value) + ", outside " +
                               std::to_string(low) + "…" + std::to_string(high));
    return static_cast<int>(value);
}

// An absent or null list is an empty one, since a model may have nothing to suppress. Ids run from
// 0 to vocabSize - 1: with a vocabulary of 51865, 51864 is accepted, 51865 and -1 are not, and one
// bad id refuses the whole file.
std::vector<int> tokenList(const nlohmann::json& object, const std::string& key, const std::string& file,
                           int vocabSize) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    if (!found->is_array()) throw WhisperFileError(file + ": \"" + key + "\" is not a list");
    std::vector<int> ids;
    for (const auto& id : *found) {
        if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() >= vocabSize)
            throw WhisperFileError(file + ": \"" + key + "\" holds something that is not a token id");
        ids.push_back(id.get<int>());
    }
    return ids;
}

// `required` decides only what an absent or null key means: an error, or an empty map. A key that
// is there must be an object whose values are all ids within the vocabulary, required or not.
std::map<std::string, int> tokenMap(const nlohmann::json& object, const std::string& key, const std::string& file,
                                    int vocabSize, bool required) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required) throw WhisperFileError(file + ": \"" + key + "\" is missing");
        return {};
    }
    if (!found->is_object()) throw WhisperFileError(file + ": \"" + key + "\" is not an object");
    std::map<std::string, int> ids;
    for (const auto& [name, id] : found->items()) {
        if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() >= vocabSize)
            throw WhisperFileError(file + ": \"" + key + "\" gives \"" + name + "\" no token id");
        ids.emplace(name, id.get<int>());
    }
    return ids;
}

}  // namespace

WhisperConfig parseWhisperConfig(std::string_view json) {
    const std::string file = "config.json";
    const auto object = parseObject(json, file);
    // A file without "model_type" passes and is judged by its sizes alone; one that names another
    // type stops here, before a less telling error about some missing key.
    if (object.contains("model_type") && object["model_type"] != "whisper")
        throw WhisperFileError(file + ": the model is not a Whisper model");
    // Bounds generous enough for every published size, tight enough that nothing overflows.
    WhisperConfig config;
    config.dModel = wholeNumber(object, "d_model", file, 1, 1 << 14);
    config.encoderLayers = wholeNumber(object, "encoder_layers", file, 1, 256);
    config.encoderHeads = wholeNumber(object, "encoder_attention_heads", file, 1, 256);
    config.encoderFfnDim = wholeNumber(object, "encoder_ffn_dim", file, 1, 1 << 16);
    config.decoderLayers = wholeNumber(object, "decoder_layers", file, 1, 256);
    config.decoderHeads = wholeNumber(object, "decoder_attention_heads", file, 1, 256);
    config.decoderFfnDim = wholeNumber(object, "decoder_ffn_dim", file, 1, 1 << 16);
    config.numMelBins = wholeNumber(object, "num_mel_bins", file, 1, 512);
    config.vocabSize = wholeNumber(object, "vocab_size", file, 1, 1 << 20);
    config.maxSourcePositions = wholeNumber(object, "max_source_positions", file, 1, 1 << 16);
    config.maxTargetPositions = wholeNumber(object, "max_target_positions", file, 1, 1 << 16);
    // Each head works on an equal share of the width: 384 over 6 heads gives 64 each, while 384
    // over 5 leaves a remainder and is refused. The lower bound of 1 on the heads keeps the modulo
    // from dividing by zero.
    if (config.dModel % config.encoderHeads != 0 || config.dModel % config.decoderHeads != 0)
        throw WhisperFileError(file + ": \"d_model\" does not divide among the attention heads");
    return config;
}

WhisperGenerationConfig parseWhisperGenerationConfig(std::string_view json, const WhisperConfig& config) {
    const std::string file = "generation_config.json";
    const auto object = parseObject(json, file);
    const int last = config.vocabSize - 1;
    WhisperGenerationConfig generation;
    generation.suppressTokens = tokenList(object, "suppress_tokens", file, config.vocabSize);
    generation.beginSuppressTokens = tokenList(object, "begin_suppress_tokens", file, config.vocabSize);
    for (const auto& [name, id] : tokenMap(object, "lang_to_id", file, config.vocabSize, false)) {
        // Named as their tokens are: "<|en|>".
        if (name.size() < 5 || name.compare(0, 2, "<|") != 0 || name.compare(name.size() - 2, 2, "|>") != 0)
            throw WhisperFileError(file + ": \"lang_to_id\" names \"" + name + "\", which is no language token");
        // Drops the two characters at either end: "<|en|>" has 6, so 2 are kept from position 2,
        // "en". The size check above guarantees at least one character between the marks.
        generation.languageToId.emplace(name.substr(2, name.size() - 4), id);
    }
    generation.taskToId = tokenMap(object, "task_to_id", file, config.vocabSize, false);
    // The last timestamp must fit the vocabulary too: 1501 of them after "<|notimestamps|>".
    generation.noTimestampsTokenId = wholeNumber(object, "no_timestamps_token_id", file, 1, last);
    // With a vocabulary of 51865 the last id is 51864; a "no_timestamps_token_id" of 50363 puts
    // the first timestamp at 50364 and the last at 51864, which just fits. The lower bound of 1
    // above keeps noSpeechTokenId(), one below it, from going negative.
    if (generation.timestampBeginTokenId() + 1500 > last)
        throw WhisperFileError(file + ": the timestamps after \"no_timestamps_token_id\" run past the vocabulary");
    generation.decoderStartTokenId = wholeNumber(object, "decoder_start_token_id", file, 0, last);
    generation.endOfTextTokenId = wholeNumber(object, "eos_token_id", file, 0, last);
    // -1 marks a model without this token, so test for it before using the id. A key that is
    // present but null is refused as missing, not read as -1.
    generation.previousTextTokenId =
        object.contains("prev_sot_token_id") ? wholeNumber(object, "prev_sot_token_id", file, 0, last) : -1;
    const auto multilingual = object.find("is_multilingual");
    if (multilingual != object.end() && !multilingual->is_null()) {
        if (!multilingual->is_boolean()) throw WhisperFileError(file + ": \"is_multilingual\" is not true or false");
        generation.multilingual = multilingual->get<bool>();
    }
    // Counted in timestamp steps of 0.02 s, so the default of 50 lets the first timestamp be at
    // most 1 s.
    generation.maxInitialTimestampIndex = object.contains("max_initial_timestamp_index")
                                              ? wholeNumber(object, "max_initial_timestamp_index", file, 0, 1500)
                                              : 50;
    // Checked last, once both maps and the flag are read. A model not marked multilingual needs
    // neither map, so their absence is an error only here.
    if (generation.multilingual && generation.languageToId.empty())
        throw WhisperFileError(file + ": a multilingual model without \"lang_to_id\"");
    if (generation.multilingual && !generation.taskToId.contains("transcribe"))
        throw WhisperFileError(file + ": a multilingual model without the \"transcribe\" task");
    return generation;
}

}  // namespace corvane
