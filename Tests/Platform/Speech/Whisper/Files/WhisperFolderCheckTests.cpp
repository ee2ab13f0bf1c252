/*
 * Checks that a Whisper model folder is accepted when whole and refused with a telling reason when
 * damaged. The tests write a tiny folder to a temporary place, spoil one thing in it and compare
 * the start of the problem text that whisperFolderProblem returns. The expected tensor names and
 * shapes come from whisperTensorShapes, which derives them from the network's configuration; the
 * first test pins that list, and rewriteTensor builds slightly wrong weights from it. A folder has
 * to be written before it is spoiled, since each damage edits or removes files already there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The weights written again with one tensor's shape changed, or without it (an empty shape).
void rewriteTensor(const fs::path& folder, const std::string& name, std::vector<int64_t> shape) {
    // Starting from the full set of right shapes leaves the named tensor as the only thing wrong
    // in the file.
    auto shapes = whisperTensorShapes(test::smallWhisperNetwork());
    if (shape.empty())
        shapes.erase(name);
    else
        shapes[name] = std::move(shape);
    test::writeText(folder / "model.safetensors", test::safetensorsOf(shapes));
}

TEST(WhisperFolderCheckTests, TheTensorsFollowTheConfiguration) {
    const auto shapes = whisperTensorShapes(test::smallWhisperNetwork());
    // 5 of the encoder, 15 a layer of it and 2 of its norm; 2 of the decoder, 24 a layer and 2.
    EXPECT_EQ(shapes.size(), 5u + 15u + 2u + 2u + 24u + 2u);
    // Convolution weights are laid out as output channels, input channels, kernel: width 4, 3 mel
    // bins, kernel 3.
    EXPECT_EQ(shapes.at("model.encoder.conv1.weight"), (std::vector<int64_t>{4, 3, 3}));
    EXPECT_EQ(shapes.at("model.decoder.embed_tokens.weight"), (std::vector<int64_t>{1510, 4}));
    // Linear weights are stored as output by input, so fc1 widens 4 to 8 as [8, 4] and fc2 narrows
    // it back as [4, 8].
    EXPECT_EQ(shapes.at("model.encoder.layers.0.fc1.weight"), (std::vector<int64_t>{8, 4}));
    EXPECT_EQ(shapes.at("model.decoder.layers.0.fc2.weight"), (std::vector<int64_t>{4, 8}));
    // Whisper's key projections have no bias, so asking for one would refuse good models.
    EXPECT_FALSE(shapes.contains("model.encoder.layers.0.self_attn.k_proj.bias"));
    // The small network has one encoder layer, so index 0 is the last.
    EXPECT_FALSE(shapes.contains("model.encoder.layers.1.fc1.weight"));
}

// The baseline for the damage cases: without it, their refusals could stem from the small folder
// itself.
TEST(WhisperFolderCheckTests, AWholeFolderPasses) {
    test::TemporaryFolder temporary;
    test::writeSmallWhisperFolder(temporary.path());
    EXPECT_EQ(whisperFolderProblem(temporary.path()), std::nullopt);
}

TEST(WhisperFolderCheckTests, EachDamageIsRefusedWithItsReason) {
    test::TemporaryFolder temporary;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        // The text the problem must begin with; where only a file name is given, the rest of the
        // wording is left open.
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a tensor missing",
         [](const fs::path& f) { rewriteTensor(f, "model.decoder.layers.0.encoder_attn.v_proj.bias", {}); },
         "model.safetensors has no \"model.decoder.layers.0.encoder_attn.v_proj.bias\""},
        {"a tensor of the wrong shape",
         [](const fs::path& f) {
             rewriteTensor(f, "model.encoder.conv1.weight", {4, 80, 3});
         },
         "model.safetensors: \"model.encoder.conv1.weight\" is [4, 80, 3], not [4, 3, 3]"},
        {"a swapped shape",
         [](const fs::path& f) {
             // Both shapes hold 32 values, so the byte size is the same and only comparing the
             // dimensions tells them apart.
             rewriteTensor(f, "model.encoder.layers.0.fc1.weight", {4, 8});
         },
         "model.safetensors: \"model.encoder.layers.0.fc1.weight\" is [4, 8], not [8, 4]"},
        {"a tensor more than the configuration's layers",
         [](const fs::path& f) {
             auto config = test::smallWhisperConfig();
             // The weights stay at one layer while the configuration now claims two. All of layer
             // 1 is missing, and the expected message names the tensor that sorts first, fc1.bias,
             // so it depends on the order of checking.
             config["encoder_layers"] = 2;
             test::writeText(f / "config.json", config.dump());
         },
         "model.safetensors has no \"model.encoder.layers.1.fc1.bias\""},
        {"model.safetensors truncated",
         [](const fs::path& f) {
             // The header at the front stays whole, but the data ends 5 bytes before the place it
             // declares.
             fs::resize_file(f / "model.safetensors", fs::file_size(f / "model.safetensors") - 5);
         },
         "model.safetensors"},
        {"model.safetensors empty", [](const fs::path& f) { test::writeText(f / "model.safetensors", ""); },
         "model.safetensors does not read"},
        {"model.safetensors gone", [](const fs::path& f) { fs::remove(f / "model.safetensors"); },
         "model.safetensors does not read"},
        {"config.json not JSON", [](const fs::path& f) { test::writeText(f / "config.json", "{\"d_model\": "); },
         "config.json"},
        {"config.json without a size",
         [](const fs::path& f) {
             auto config = test::smallWhisperConfig();
             config.erase("d_model");
             test::writeText(f / "config.json", config.dump());
         },
         "config.json: \"d_model\" is missing"},
        {"config.json gone", [](const fs::path& f) { fs::remove(f / "config.json"); }, "config.json: cannot be opened"},
        {"generation_config.json with a token past the vocabulary",
         [](const fs::path& f) {
             auto generation = test::smallWhisperGeneration();
             // Past the small vocabulary, whose embedding has 1510 rows.
             generation["eos_token_id"] = 5000;
             test::writeText(f / "generation_config.json", generation.dump());
         },
         "generation_config.json"},
        {"the tokenizer gone",
         [](const fs::path& f) {
             fs::remove(f / "vocab.json");
             fs::remove(f / "merges.txt");
         },
         "the model has neither vocab.json nor tokenizer.json"},
        {"a merge that is not two tokens", [](const fs::path& f) { test::writeText(f / "merges.txt", "a b c\n"); },
         "merges.txt: a line is not two tokens"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the damages from adding up. The case's name becomes
        // the folder's name, so names must be distinct and hold no slash.
        const auto folder = temporary.path() / c.name;
        test::writeSmallWhisperFolder(folder);
        c.spoil(folder);
        const auto problem = whisperFolderProblem(folder);
        // Fatal, because the next line dereferences the problem.
        ASSERT_TRUE(problem.has_value());
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(problem->rfind(c.reason, 0), 0u) << *problem;
    }
}

}  // namespace
}  // namespace corvane
