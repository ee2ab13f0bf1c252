/*
 * Checks how DiarizerModels reads a model folder, using temporary folders of made-up files. The
 * load test changes the folder step by step and compares the whole error text, so it also fixes
 * the order of the checks: model, silence embedding, projection, then the runtime. The side-file
 * test writes known floats and reads them back directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/DiarizerModels.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct ModelFolder {
    fs::path path;
    ModelFolder() {
        // mkdtemp writes the unique name over the six X's, so it needs a buffer it may change.
        std::string pattern = (fs::temp_directory_path() / "corvane-voices-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ModelFolder() { fs::remove_all(path); }
    void write(const std::string& name, size_t bytes) const {
        fs::create_directories((path / name).parent_path());
        // Opening truncates, so a second write under one name replaces the file; the temporary
        // stream closes within the statement, before the next load.
        std::ofstream(path / name, std::ios::binary) << std::string(bytes, '\0');
    }
};

std::string loadError(const fs::path& folder) {
    try {
        DiarizerModels::load(*DiarizerConfig::preset("c128-split-w8a8"), folder);
    } catch (const DiarizerError& error) {
        EXPECT_EQ(error.kind(), DiarizerError::Case::modelLoadFailed);
        return error.what();
    }
    return "loaded";
}

TEST(DiarizerModels, TheFolderIsCheckedAndThenTheModelRefused) {
    const std::string prefix = "Failed to load Nemotron 3 diarization model: ";
    const std::string model = "Nemotron3Diarizer_c128_split_w8a8.mlmodelc";
    ModelFolder folder;
    EXPECT_EQ(loadError(folder.path),
              prefix + "Neither " + model + " nor its .mlpackage found at " + folder.path.string());

    folder.write(model + "/model.mil", 10);
    EXPECT_EQ(loadError(folder.path), prefix + "Missing learnable_sil_emb.bin in " + folder.path.string());
    // 2047 bytes hold 511 whole floats of four bytes; the 2051 below hold 512 and three spare
    // bytes.
    folder.write("learnable_sil_emb.bin", 2047);
    EXPECT_EQ(loadError(folder.path), prefix + "learnable_sil_emb.bin has 511 floats, expected 512");
    folder.write("learnable_sil_emb.bin", 2048 + 3);  // leftover bytes are not a float
    EXPECT_EQ(loadError(folder.path),
              prefix + "Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " + folder.path.string());
    // One byte short of 1024 * 512 * 4 = 2097152, which gives the same message as no file at all.
    folder.write("pre_encode_proj_t.bin", 2097151);
    EXPECT_EQ(loadError(folder.path),
              prefix + "Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " + folder.path.string());
    folder.write("pre_encode_proj_t.bin", 2097152);
    EXPECT_EQ(loadError(folder.path), prefix + "no runtime on this computer can run " + model);

    // With the compiled model gone and the side files kept, only the .mlpackage can satisfy the
    // first check.
    fs::remove_all(folder.path / model);
    folder.write("Nemotron3Diarizer_c128_split_w8a8.mlpackage/Manifest.json", 2);
    EXPECT_EQ(loadError(folder.path),
              prefix + "no runtime on this computer can run Nemotron3Diarizer_c128_split_w8a8.mlpackage");
}

TEST(DiarizerModels, TheSideFilesAreReadAsTheirFloats) {
    ModelFolder folder;
    {
        // Lives in its own block, so the stream is flushed and closed before the file is read.
        std::ofstream out(folder.path / "learnable_sil_emb.bin", std::ios::binary);
        for (int i = 0; i < 512; ++i) {
            const float value = static_cast<float>(i) * 0.5f;
            out.write(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    const auto silence = DiarizerModels::readSilenceEmbedding(folder.path);
    ASSERT_EQ(silence.size(), 512u);
    EXPECT_EQ(silence[3], 1.5f);
    EXPECT_FALSE(DiarizerModels::readProjection(*DiarizerConfig::preset("fast"), folder.path));
}

}  // namespace
}  // namespace corvane
