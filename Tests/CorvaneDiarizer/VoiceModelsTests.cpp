#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "CorvaneDiarizer/VoiceModels.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct VoicesFolder {
    fs::path path;
    VoicesFolder() {
        std::string pattern = (fs::temp_directory_path() / "corvane-voices-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~VoicesFolder() { fs::remove_all(path); }
    void write(const std::string& name, size_t bytes) const {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << std::string(bytes, '\0');
    }
};

TEST(VoiceModels, TheListenerGetsTheEmbedderWhateverTheFolderHolds) {
    const DiarizerConfig config = *DiarizerConfig::preset("c128-split-w8a8");
    const std::string prefix = "Failed to load Nemotron 3 diarization model: ";
    const std::string model = "Nemotron3Diarizer_c128_split_w8a8.mlmodelc";
    VoicesFolder empty;
    VoicesFolder complete;
    complete.write(model + "/model.mil", 10);
    complete.write("learnable_sil_emb.bin", 2048);
    complete.write("pre_encode_proj_t.bin", 2097152);
    struct Case {
        fs::path folder;
        std::string refusal;
    };
    for (const Case& c :
         {Case{empty.path, prefix + "Neither " + model + " nor its .mlpackage found at " + empty.path.string()},
          Case{complete.path, prefix + "no runtime on this computer can run " + model},
          Case{empty.path / "absent",
               prefix + "Neither " + model + " nor its .mlpackage found at " + (empty.path / "absent").string()}}) {
        const VoiceModels models = makeVoiceModels(config, c.folder, std::nullopt);
        EXPECT_FALSE(models.network);
        EXPECT_EQ(models.networkRefusal, c.refusal);
        ASSERT_NE(dynamic_cast<VoiceEmbedder*>(models.model.get()), nullptr) << c.folder;
    }
}

}  // namespace
}  // namespace corvane
