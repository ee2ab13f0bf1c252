#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "CorvaneDiarizer/VoiceEncoder.hpp"
#include "CorvaneDiarizer/VoiceEncoderModel.hpp"
#include "CorvaneDiarizer/VoiceModels.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "corvane-encoder-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

struct Tensor {
    std::string dtype = "F32";
    std::vector<int64_t> shape;
};

// The encoder's tensors by name and shape.
std::map<std::string, Tensor> encoderTensors() {
    std::map<std::string, Tensor> tensors;
    for (int layer = 0; layer < 3; ++layer) {
        const std::string l = "_l" + std::to_string(layer);
        tensors["lstm.weight_ih" + l] = {"F32", {1024, layer == 0 ? 40 : 256}};
        tensors["lstm.weight_hh" + l] = {"F32", {1024, 256}};
        tensors["lstm.bias_ih" + l] = {"F32", {1024}};
        tensors["lstm.bias_hh" + l] = {"F32", {1024}};
    }
    tensors["linear.weight"] = {"F32", {256, 256}};
    tensors["linear.bias"] = {"F32", {256}};
    return tensors;
}

// A safetensors file of `tensors` holding small random values.
void writeSafetensors(const fs::path& file, const std::map<std::string, Tensor>& tensors) {
    std::string header = "{";
    std::vector<float> values;
    std::mt19937 random(7);
    std::normal_distribution<float> weight(0.0f, 0.08f);
    for (const auto& [name, tensor] : tensors) {
        size_t count = 1;
        std::string shape;
        for (int64_t extent : tensor.shape) {
            count *= static_cast<size_t>(extent);
            shape += (shape.empty() ? "" : ",") + std::to_string(extent);
        }
        const size_t bytes = count * (tensor.dtype == "F32" ? 4 : 2);
        const size_t begin = values.size() * 4;
        values.resize(values.size() + (bytes + 3) / 4);
        for (size_t i = begin / 4; i < values.size(); ++i) values[i] = weight(random);
        header += (header.size() > 1 ? "," : "") + std::string("\"") + name + "\":{\"dtype\":\"" + tensor.dtype +
                  "\",\"shape\":[" + shape + "],\"data_offsets\":[" + std::to_string(begin) + "," +
                  std::to_string(begin + bytes) + "]}";
    }
    header += "}";
    while (header.size() % 8) header += ' ';
    std::ofstream out(file, std::ios::binary);
    const uint64_t length = header.size();
    out.write(reinterpret_cast<const char*>(&length), 8);
    out << header;
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

TEST(VoiceEncoder, AFolderWithoutTheEncodersWeightsIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string refusal;
    };
    const auto without = [](const std::string& name) {
        auto tensors = encoderTensors();
        tensors.erase(name);
        return tensors;
    };
    const auto reshaped = [](const std::string& name, Tensor tensor) {
        auto tensors = encoderTensors();
        tensors[name] = tensor;
        return tensors;
    };
    const std::string file = VoiceEncoderModel::fileName;
    for (const Case& c : std::vector<Case>{
             {"no file", [](const fs::path&) {}, "no " + file + " in "},
             {"not safetensors", [&](const fs::path& folder) { std::ofstream(folder / file) << "not a model at all"; },
              file + ": "},
             {"a tensor missing",
              [&](const fs::path& folder) { writeSafetensors(folder / file, without("lstm.bias_hh_l2")); },
              file + " has no lstm.bias_hh_l2"},
             {"a tensor of another shape",
              [&](const fs::path& folder) {
                  writeSafetensors(folder / file, reshaped("lstm.weight_ih_l0", {"F32", {1024, 80}}));
              },
              file + ": lstm.weight_ih_l0 is not the voice encoder's"},
             {"half floats",
              [&](const fs::path& folder) {
                  writeSafetensors(folder / file, reshaped("linear.bias", {"F16", {256}}));
              },
              file + ": linear.bias is not the voice encoder's"},
         }) {
        Folder folder;
        c.make(folder.path);
        try {
            VoiceEncoderModel::load(folder.path);
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const DiarizerError& error) {
            EXPECT_EQ(error.kind(), DiarizerError::Case::modelLoadFailed) << c.name;
            EXPECT_EQ(error.message().rfind(c.refusal, 0), 0u) << c.name << ": " << error.message();
        }
        // The listener falls back to the embedder and says why.
        const VoiceModels models = makeVoiceModels(folder.path);
        EXPECT_FALSE(models.encoder) << c.name;
        EXPECT_NE(dynamic_cast<VoiceEmbedder*>(models.model.get()), nullptr) << c.name;
        EXPECT_EQ(models.encoderRefusal.rfind(c.refusal, 0), 0u) << c.name << ": " << models.encoderRefusal;
    }
}

// Runs described together give what each gives alone, whatever their lengths, and every
// description is of unit length or, where the projection gave nothing above zero, all zero.
TEST(VoiceEncoder, RunsDescribedTogetherGiveWhatEachGivesAlone) {
    Folder folder;
    writeSafetensors(folder.path / VoiceEncoderModel::fileName, encoderTensors());
    const auto models = makeVoiceModels(folder.path);
    ASSERT_TRUE(models.encoder) << models.encoderRefusal;
    const auto encoder = VoiceEncoder::load(folder.path / VoiceEncoderModel::fileName);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-0.3f, 0.3f);
    std::vector<float> samples(16000 * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sample(random) * static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    const std::vector<VoiceEncoder::Stretch> stretches{{0, 160}, {8000, 45}, {20000, 160}, {30000, 1}, {60000, 100}};
    const std::vector<float> together = encoder->describeSamples(samples, stretches);
    ASSERT_EQ(together.size(), stretches.size() * VoiceEncoder::dims);
    for (size_t s = 0; s < stretches.size(); ++s) {
        const std::vector<float> alone = encoder->describeSamples(samples, {stretches[s]});
        double norm = 0;
        for (int64_t k = 0; k < VoiceEncoder::dims; ++k) {
            const float value = together[s * VoiceEncoder::dims + static_cast<size_t>(k)];
            ASSERT_NEAR(value, alone[static_cast<size_t>(k)], 1e-5f) << "stretch " << s << ", value " << k;
            EXPECT_GE(value, 0.0f);
            norm += static_cast<double>(value) * value;
        }
        EXPECT_TRUE(std::abs(norm - 1.0) < 1e-4 || norm == 0.0) << "stretch " << s << ": " << norm;
    }
    // A stretch beyond the samples hears silence rather than reading past them.
    const std::vector<float> beyond =
        encoder->describeSamples(samples, {{static_cast<int64_t>(samples.size()) + 5, 160}});
    EXPECT_EQ(beyond.size(), static_cast<size_t>(VoiceEncoder::dims));
}

}  // namespace
}  // namespace corvane
