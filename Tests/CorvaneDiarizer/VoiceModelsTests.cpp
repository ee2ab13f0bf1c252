/*
 * Checks that makeVoiceModels hands out the embedder both when no folder is given and when the
 * folder holds no encoder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "CorvaneDiarizer/VoiceModels.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(VoiceModels, WithoutAnEncoderTheListenerGetsTheEmbedder) {
    std::string pattern = (fs::temp_directory_path() / "corvane-voices-XXXXXX").string();
    const fs::path empty = mkdtemp(pattern.data());
    const VoiceModels unasked = makeVoiceModels(std::nullopt);
    EXPECT_FALSE(unasked.encoder);
    // An empty refusal means no encoder was asked for; a folder that fails to give one must leave
    // a reason, as the second half checks.
    EXPECT_TRUE(unasked.encoderRefusal.empty());
    EXPECT_NE(dynamic_cast<VoiceEmbedder*>(unasked.model.get()), nullptr);

    const VoiceModels refused = makeVoiceModels(empty);
    EXPECT_FALSE(refused.encoder);
    EXPECT_FALSE(refused.encoderRefusal.empty()) << "the folder holds no encoder";
    EXPECT_NE(dynamic_cast<VoiceEmbedder*>(refused.model.get()), nullptr);
    fs::remove_all(empty);
}

}  // namespace
}  // namespace corvane
