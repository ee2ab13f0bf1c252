// The network's and the decoding's configuration: whisper-tiny's own files are read, and broken
// ones are refused naming the key at fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/ModelFiles/WhisperFileError.hpp"
#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"
#include "Support/HubModel.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A configuration the parser accepts, kept constant so that each refusal case can copy it and
// spoil one key. The width must be a multiple of the head counts: 384 / 6 gives 64 for each head.
const nlohmann::json kConfig = {
    {"model_type", "whisper"}, {"d_model", 384},      {"encoder_layers", 4},          {"encoder_attention_heads", 6},
    {"encoder_ffn_dim", 1536}, {"decoder_layers", 4}, {"decoder_attention_heads", 6}, {"decoder_ffn_dim", 1536},
    {"num_mel_bins", 80},      {"vocab_size", 51865}, {"max_source_positions", 1500}, {"max_target_positions", 448}};

// Decoding settings that agree with kConfig: each id lies below its vocab_size of 51865. Timestamp
// tokens start right after no_timestamps_token_id, at 50364, so the last id, 51864, is timestamp
// index 1500.
const nlohmann::json kGeneration = {{"suppress_tokens", {1, 2, 7}},
                                    {"begin_suppress_tokens", {220, 50257}},
                                    {"lang_to_id", {{"<|en|>", 50259}, {"<|de|>", 50261}}},
                                    {"task_to_id", {{"transcribe", 50359}, {"translate", 50358}}},
                                    {"no_timestamps_token_id", 50363},
                                    {"decoder_start_token_id", 50258},
                                    {"eos_token_id", 50257},
                                    {"prev_sot_token_id", 50361},
                                    {"is_multilingual", true},
                                    {"max_initial_timestamp_index", 50}};

TEST(WhisperConfigTest, ReadsTheNetworkAndTheDecoding) {
    const auto config = parseWhisperConfig(kConfig.dump());
    // The values stand in the order of kConfig's keys after model_type, so a member added to or
    // moved within WhisperConfig changes this list too.
    EXPECT_EQ(config, (WhisperConfig{384, 4, 6, 1536, 4, 6, 1536, 80, 51865, 1500, 448}));
    const auto generation = parseWhisperGenerationConfig(kGeneration.dump(), config);
    EXPECT_EQ(generation.suppressTokens, (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(generation.beginSuppressTokens, (std::vector<int>{220, 50257}));
    // The parser strips the "<|" and "|>" marks, so callers look languages up by bare code:
    // "<|en|>" is found as "en".
    EXPECT_EQ(generation.languageToId, (std::map<std::string, int>{{"de", 50261}, {"en", 50259}}));
    EXPECT_EQ(generation.taskToId.at("transcribe"), 50359);
    // Derived, not read from a key: no_timestamps_token_id 50363 + 1 = 50364.
    EXPECT_EQ(generation.timestampBeginTokenId(), 50364);
    // No key holds this id either. It is the one between prev_sot_token_id 50361 and
    // no_timestamps_token_id 50363.
    EXPECT_EQ(generation.noSpeechTokenId(), 50362);
    EXPECT_TRUE(generation.multilingual);
    EXPECT_EQ(generation.maxInitialTimestampIndex, 50);
}

TEST(WhisperConfigTest, ReadsTheHubsFiles) {
    // Only the two JSON files are asked for, as no weights are needed here. The assertion after it
    // must stop the test when they can't be had, since both are read below.
    const auto model = test::fetchHubModel("openai/whisper-tiny", {"config.json", "generation_config.json"});
    ASSERT_TRUE(model) << model.why;
    const auto config = parseWhisperConfig(test::readFile(model.file("config.json")));
    EXPECT_EQ(config.dModel, 384);
    EXPECT_EQ(config.numMelBins, 80);
    const auto generation = parseWhisperGenerationConfig(test::readFile(model.file("generation_config.json")), config);
    EXPECT_GT(generation.languageToId.size(), 90u);
    // The language tokens follow the start token with English first, as in kGeneration, where
    // 50258 + 1 = 50259.
    EXPECT_EQ(generation.languageToId.at("en"), generation.decoderStartTokenId + 1);
    EXPECT_FALSE(generation.suppressTokens.empty());
}

// Each case makes one change to a good configuration, so the refusal can only come from that key,
// and the message must name the reason.
TEST(WhisperConfigTest, RefusesBrokenConfigurations) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        // A fragment to be found anywhere in the message, not the whole of it.
        const char* reason;
    };
    // The values are chosen to pass a careless reader: 80.5 is a JSON number that a plain
    // conversion to int would cut to 80, 1LL << 40 does not fit a 32-bit int, and 5 heads are a
    // valid count that does not divide 384.
    const std::vector<Case> cases{
        {"another model", [](auto& j) { j["model_type"] = "bert"; }, "not a Whisper model"},
        {"no d_model", [](auto& j) { j.erase("d_model"); }, "\"d_model\" is missing"},
        {"text layers", [](auto& j) { j["encoder_layers"] = "four"; }, "\"encoder_layers\" is not a whole number"},
        {"no heads", [](auto& j) { j["decoder_attention_heads"] = 0; }, "\"decoder_attention_heads\" is 0"},
        {"huge vocabulary", [](auto& j) { j["vocab_size"] = 1LL << 40; }, "\"vocab_size\" is"},
        {"heads not dividing", [](auto& j) { j["encoder_attention_heads"] = 5; }, "divide"},
        {"fractional bins", [](auto& j) { j["num_mel_bins"] = 80.5; }, "\"num_mel_bins\" is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto json = kConfig;
        c.change(json);
        try {
            parseWhisperConfig(json.dump());
            // Reached only when nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const WhisperFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // Valid JSON that is no object, then text that is no JSON at all: both must surface as
    // WhisperFileError, not as the JSON library's own exception.
    EXPECT_THROW(parseWhisperConfig("[1]"), WhisperFileError);
    EXPECT_THROW(parseWhisperConfig("{"), WhisperFileError);
}

TEST(WhisperConfigTest, RefusesBrokenDecodingConfigurations) {
    // The decoding is checked against a network, whose vocabulary size bounds the token ids, so a
    // good one is parsed first.
    const auto config = parseWhisperConfig(kConfig.dump());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    };
    // Ids run from 0 to 51864, which makes 51865 the first one refused. With
    // no_timestamps_token_id at 51000 the first timestamp, 51001, still fits, but index 1500 would
    // be 52501. The two cases that erase languages or the transcribe task rely on is_multilingual
    // being true in kGeneration.
    const std::vector<Case> cases{
        {"a token past the vocabulary", [](auto& j) { j["suppress_tokens"].push_back(51865); }, "\"suppress_tokens\""},
        {"a negative token", [](auto& j) { j["begin_suppress_tokens"].push_back(-1); }, "\"begin_suppress_tokens\""},
        {"suppressed not a list", [](auto& j) { j["suppress_tokens"] = 5; }, "not a list"},
        {"a language not a token", [](auto& j) { j["lang_to_id"]["en"] = 50259; }, "no language token"},
        {"a language without id", [](auto& j) { j["lang_to_id"]["<|fr|>"] = "x"; }, "\"lang_to_id\""},
        {"no timestamps token missing", [](auto& j) { j.erase("no_timestamps_token_id"); }, "is missing"},
        {"timestamps past the vocabulary", [](auto& j) { j["no_timestamps_token_id"] = 51000; }, "run past"},
        {"no start token", [](auto& j) { j.erase("decoder_start_token_id"); }, "\"decoder_start_token_id\""},
        {"multilingual in words", [](auto& j) { j["is_multilingual"] = "yes"; }, "true or false"},
        {"multilingual without languages", [](auto& j) { j.erase("lang_to_id"); }, "without \"lang_to_id\""},
        {"multilingual without transcribing", [](auto& j) { j["task_to_id"].erase("transcribe"); }, "\"transcribe\""},
        {"initial timestamp too late", [](auto& j) { j["max_initial_timestamp_index"] = 2000; }, "1500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto json = kGeneration;
        c.change(json);
        try {
            parseWhisperGenerationConfig(json.dump(), config);
            ADD_FAILURE() << "accepted";
        } catch (const WhisperFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            // The message must also name the file, since a model folder holds config.json beside
            // it.
            EXPECT_NE(std::string(error.what()).find("generation_config.json"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace corvane
