// Writes the voice clips of both halves to a folder, for measuring other voice features on the very
// same conversations (scripts/bench-voice-features): <folder>/<half>/<n>.wav, 16 kHz mono 16-bit,
// and <n>.json with the clip's name, kind, number of voices and turns.
//
//   corvane-dump-voice-clips FOLDER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VoiceClips.hpp"

namespace {

// Writes a 44-byte header and then the samples. The integers go out in the machine's own byte
// order, and WAV wants little-endian, so this relies on a little-endian host.
void writeWav(const std::filesystem::path& path, const std::vector<float>& audio) {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(audio.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(16000);
    put32(32000);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float sample : audio) {
        // Clamped first, because a larger value would not fit 16 bits: 1.5 becomes 32767, while
        // 0.5 rounds from 16383.5 to 16384.
        const auto clamped = std::lround(std::fmax(-1.0F, std::fmin(1.0F, sample)) * 32767.0F);
        put16(static_cast<uint16_t>(static_cast<int16_t>(clamped)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    using corvane::test::ClipHalf;
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-dump-voice-clips FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (auto [half, name] : {std::pair{ClipHalf::tuning, "tuning"}, std::pair{ClipHalf::heldOut, "held-out"}}) {
        const auto bank = corvane::test::voiceBank(half);
        // A non-empty why ends the run. The halves go in turn, so the tuning files may already be
        // written when the held-out bank fails.
        if (!bank.why.empty()) {
            std::fprintf(stderr, "corvane-dump-voice-clips: %s\n", bank.why.c_str());
            return 2;
        }
        std::filesystem::create_directories(folder / name);
        int n = 0;
        for (const auto& clip : corvane::test::clipSet(bank, half)) {
            // Numbers start at 0 in each half, and n ends as the clip count printed below.
            const std::string stem = std::to_string(n++);
            writeWav(folder / name / (stem + ".wav"), clip.audio);
            nlohmann::json turns = nlohmann::json::array();
            // Each turn becomes a three-element array: voice, start, end.
            for (const auto& turn : clip.turns) turns.push_back({turn.voice, turn.start, turn.end});
            std::ofstream(folder / name / (stem + ".json")) << nlohmann::json{
                {"name", clip.name},
                {"kind", clip.kind},
                {"voices", clip.voices},
                {"turns", turns}}.dump();
        }
        std::printf("%s: %d clips\n", name, n);
    }
    return 0;
}
