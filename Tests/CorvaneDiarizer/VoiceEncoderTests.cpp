/*
 * Writes small encoder weight files into temporary folders and checks what the loaders make of
 * them. The refusal test starts from a whole set of tensors, spoils one thing per case, and
 * expects both a thrown error with an exact opening and a fallback to the embedder carrying the
 * same text. The second test loads an unspoiled file and compares runs described in one call with
 * the same runs described singly. The weights are random but seeded, so nothing here judges how
 * well voices are told apart.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// Owns its folder: the destructor removes it with its contents, also when a failed assertion
// leaves the test early. Don't copy one, since the first copy to go would delete the folder under
// the other.
struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "corvane-encoder-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string ending
        // in them.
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
        // Only layer 0 has 40 columns here; the later layers take 256. The wrong-shape case below
        // relies on this by giving layer 0 80 columns.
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
    // The fixed seed gives the same weights on each call, so a failure can be repeated.
    std::mt19937 random(7);
    std::normal_distribution<float> weight(0.0f, 0.08f);
    for (const auto& [name, tensor] : tensors) {
        size_t count = 1;
        std::string shape;
        for (int64_t extent : tensor.shape) {
            count *= static_cast<size_t>(extent);
            shape += (shape.empty() ? "" : ",") + std::to_string(extent);
        }
        // Every dtype but F32 is counted as two bytes a value, which suits F16; another width
        // would need its own size here.
        const size_t bytes = count * (tensor.dtype == "F32" ? 4 : 2);
        const size_t begin = values.size() * 4;
        // Rounded up to whole floats so that the next tensor starts on a multiple of 4. F16 with
        // shape {256} takes 512 bytes, which is 128 floats.
        values.resize(values.size() + (bytes + 3) / 4);
        for (size_t i = begin / 4; i < values.size(); ++i) values[i] = weight(random);
        header += (header.size() > 1 ? "," : "") + std::string("\"") + name + "\":{\"dtype\":\"" + tensor.dtype +
                  "\",\"shape\":[" + shape + "],\"data_offsets\":[" + std::to_string(begin) + "," +
                  std::to_string(begin + bytes) + "]}";
    }
    // The spaces count as part of the header. With the 8-byte length before it, a header of a
    // multiple of 8 puts the weights on an 8-byte boundary.
    header += "}";
    while (header.size() % 8) header += ' ';
    std::ofstream out(file, std::ios::binary);
    // safetensors wants this length little-endian; the bytes go out as they lie in memory, so the
    // host must be little-endian too.
    const uint64_t length = header.size();
    out.write(reinterpret_cast<const char*>(&length), 8);
    out << header;
    // The data_offsets count from here, not from the start of the file.
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

TEST(VoiceEncoder, AFolderWithoutTheEncodersWeightsIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string refusal;
    };
    // The name must be one of the encoder's: erasing an unknown name does nothing, and the file
    // would then load.
    const auto without = [](const std::string& name) {
        auto tensors = encoderTensors();
        tensors.erase(name);
        return tensors;
    };
    // The sizes and offsets are worked out from the new shape, so the file stays consistent in
    // itself and only the comparison with the encoder's own tensors can refuse it.
    const auto reshaped = [](const std::string& name, Tensor tensor) {
        auto tensors = encoderTensors();
        tensors[name] = tensor;
        return tensors;
    };
    // A copy of the encoder's file with `change` made to its bytes.
    const auto changed = [](std::function<void(std::string&)> change) {
        // Captures the change by value, because the returned function runs long after the
        // parameter is gone.
        return [change](const fs::path& folder) {
            const fs::path path = folder / VoiceEncoderModel::fileName;
            writeSafetensors(path, encoderTensors());
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            change(bytes);
            // The temporary stream closes at the end of the statement, so all bytes are written
            // before the loader opens the file.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    const std::string file = VoiceEncoderModel::fileName;
    // The size of a whole encoder's file: its header and its weights.
    const std::string whole = [&] {
        Folder probe;
        writeSafetensors(probe.path / file, encoderTensors());
        return std::to_string(fs::file_size(probe.path / file));
    }();
    const std::string oneMore = std::to_string(std::stoull(whole) + 1);
    for (const Case& c : std::vector<Case>{
             {"no file", [](const fs::path&) {}, "there is no such file"},
             {"not safetensors", [&](const fs::path& folder) { std::ofstream(folder / file) << "not a model at all"; },
              "the header's length runs past the file's end"},
             {"a tensor missing",
              [&](const fs::path& folder) { writeSafetensors(folder / file, without("lstm.bias_hh_l2")); },
              "it has no lstm.bias_hh_l2"},
             {"a tensor of another shape",
              [&](const fs::path& folder) {
                  writeSafetensors(folder / file, reshaped("lstm.weight_ih_l0", {"F32", {1024, 80}}));
              },
              "lstm.weight_ih_l0 is not the voice encoder's"},
             {"half floats",
              [&](const fs::path& folder) {
                  writeSafetensors(folder / file, reshaped("linear.bias", {"F16", {256}}));
              },
              "linear.bias is not the voice encoder's"},
             {"a FIFO", [&](const fs::path& folder) { ASSERT_EQ(::mkfifo((folder / file).c_str(), 0600), 0); },
              "is not a regular file"},
             {"a folder", [&](const fs::path& folder) { fs::create_directory(folder / file); },
              "is a folder, not a file"},
             {"an empty file", [&](const fs::path& folder) { std::ofstream{folder / file}; }, "is empty"},
             // 3 GB that take no disk: refused by its size alone, or the load would read them all.
             {"a huge sparse file",
              [&](const fs::path& folder) {
                  writeSafetensors(folder / file, encoderTensors());
                  fs::resize_file(folder / file, uint64_t{3} << 30);
              },
              "it holds 3221225472 bytes where its header and weights take " + whole},
             {"a truncated file", changed([](std::string& bytes) { bytes.resize(bytes.size() - 4); }),
              "tensor \"lstm.weight_ih_l2\" lies outside the file"},
             {"a byte too many", changed([](std::string& bytes) { bytes += '\0'; }),
              "it holds " + oneMore + " bytes where its header and weights take " + whole},
             {"a weight that is not a number", changed([](std::string& bytes) {
                  // Tensors are written in the map's name order and lstm.weight_ih_l2 sorts last,
                  // so the file's last four bytes are its last value. The truncated case names the
                  // same tensor for that reason.
                  const float nan = std::nanf("");
                  std::memcpy(bytes.data() + bytes.size() - 4, &nan, 4);
              }),
              "the voice encoder file is damaged: lstm.weight_ih_l2 holds a value that is not a number"},
             {"an infinite weight", changed([](std::string& bytes) {
                  const float infinite = INFINITY;
                  std::memcpy(bytes.data() + bytes.size() - 4, &infinite, 4);
              }),
              "the voice encoder file is damaged: lstm.weight_ih_l2 holds a value that is not a number"},
         }) {
        Folder folder;
        // An ASSERT failing inside this call leaves only the case's own function; the loop still
        // goes on to the load.
        c.make(folder.path);
        const std::string refusal =
            "The voice encoder file " + (folder.path / file).string() + " could not be read: " + c.refusal;
        try {
            VoiceEncoderModel::load(folder.path);
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const DiarizerError& error) {
            EXPECT_EQ(error.kind(), DiarizerError::Case::modelLoadFailed) << c.name;
            // rfind from position 0 matches only at the start, so the message may go on after the
            // expected text but not differ before it.
            EXPECT_EQ(error.message().rfind(refusal, 0), 0u) << c.name << ": " << error.message();
        }
        // The listener falls back to the embedder and says why.
        const VoiceModels models = makeVoiceModels(folder.path);
        EXPECT_FALSE(models.encoder) << c.name;
        EXPECT_NE(dynamic_cast<VoiceEmbedder*>(models.model.get()), nullptr) << c.name;
        EXPECT_EQ(models.encoderRefusal.rfind(refusal, 0), 0u) << c.name << ": " << models.encoderRefusal;
    }
}

// Runs described together give what each gives alone, whatever their lengths, and every
// description is of unit length or, where the projection gave nothing above zero, all zero.
TEST(VoiceEncoder, RunsDescribedTogetherGiveWhatEachGivesAlone) {
    Folder folder;
    writeSafetensors(folder.path / VoiceEncoderModel::fileName, encoderTensors());
    const auto models = makeVoiceModels(folder.path);
    ASSERT_TRUE(models.encoder) << models.encoderRefusal;
    // Takes the file's path, where VoiceEncoderModel::load and makeVoiceModels take the folder.
    const auto encoder = VoiceEncoder::load(folder.path / VoiceEncoderModel::fileName);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-0.3f, 0.3f);
    std::vector<float> samples(16000 * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sample(random) * static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    // Unequal lengths, down to 1, make the shared call handle runs that end at different points.
    const std::vector<VoiceEncoder::Stretch> stretches{{0, 160}, {8000, 45}, {20000, 160}, {30000, 1}, {60000, 100}};
    const std::vector<float> together = encoder->describeSamples(samples, stretches);
    ASSERT_EQ(together.size(), stretches.size() * VoiceEncoder::dims);
    for (size_t s = 0; s < stretches.size(); ++s) {
        const std::vector<float> alone = encoder->describeSamples(samples, {stretches[s]});
        double norm = 0;
        for (int64_t k = 0; k < VoiceEncoder::dims; ++k) {
            // Rows follow the order of the stretches: value 3 of stretch 2 is at 2 * dims + 3.
            const float value = together[s * VoiceEncoder::dims + static_cast<size_t>(k)];
            ASSERT_NEAR(value, alone[static_cast<size_t>(k)], 1e-5f) << "stretch " << s << ", value " << k;
            EXPECT_GE(value, 0.0f);
            norm += static_cast<double>(value) * value;
        }
        // The norm is the squared length, which is 1 exactly when the length is. It is 0.0 only
        // when every value is zero, so the exact comparison holds.
        EXPECT_TRUE(std::abs(norm - 1.0) < 1e-4 || norm == 0.0) << "stretch " << s << ": " << norm;
    }
    // A stretch beyond the samples hears silence rather than reading past them.
    const std::vector<float> beyond =
        encoder->describeSamples(samples, {{static_cast<int64_t>(samples.size()) + 5, 160}});
    // The samples end at index 63999 and this stretch starts at 64005. Only the size of the answer
    // is checked, not its values.
    EXPECT_EQ(beyond.size(), static_cast<size_t>(VoiceEncoder::dims));
}

}  // namespace
}  // namespace corvane
