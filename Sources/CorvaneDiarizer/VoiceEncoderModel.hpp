#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/VoiceEncoder.hpp"

namespace corvane {

// The diarizer's model on a trained speaker encoder: each run of a chunk's speech is described
// 1.6 s at a time, every 1.2 s, and each description joins the speaker slot whose voice it lies
// nearest by cosine, or opens a new slot where it lies far from every voice heard. Like the voice embedder it
// keeps nothing between chunks: a slot's voice is the mean of the descriptions in the speaker
// cache and FIFO rows it is handed, each row counting for its strongest stored slot.
class VoiceEncoderModel : public DiarizationModel {
public:
    // The file the voice model folder holds.
    static constexpr const char* fileName = "voice-encoder.safetensors";
    // A description this near a slot's voice is that voice; one below it to every slot is a new
    // voice. (Measured on our test voices: one voice's 1.6 s descriptions lie 0.80 or more from
    // their mean nineteen times in twenty, clean or with noise 15 dB below; two voices' means lie
    // 0.59–0.77 from each other. At 0.60 two of three voices shared a slot, at 0.70 one voice
    // split.)
    static constexpr double sameVoice = 0.65;
    // … and this near a slot of fewer encoder frames than `youngFrames` (3.2 s): the mean of a few
    // windows lies further from its own voice's next window than the mean of many does. (Without
    // it, a man's first short turn and his later ones took two slots.)
    static constexpr double youngVoice = 0.58;
    static constexpr int64_t youngFrames = 40;
    // Two slots whose voices lie this near are one voice, first heard in a few words, then at
    // length: fresh windows of the lighter go to the other. (Halves of one voice measured 0.81–0.86;
    // two voices' slots up to 0.75 under noise.)
    static constexpr double oneVoice = 0.8;
    // Windows, in encoder frames of 80 ms: 1.6 s described every 1.2 s. (Every 0.8 s cost 3–4.5 %
    // of a core while someone speaks; every 1.6 s lost the turns under noise.)
    static constexpr int64_t windowEncoderFrames = 20;
    static constexpr int64_t hopEncoderFrames = 15;
    // A run of speech shorter than this (0.4 s) is too short to describe; its frames take the
    // nearest window's voice.
    static constexpr int64_t minRunFrames = 5;
    // A slot opened in a chunk is kept only with this many of its encoder frames there (1.6 s): a
    // voice heard for a second joins the nearest other voice rather than making a person.
    static constexpr int64_t minSlotFrames = 20;

    explicit VoiceEncoderModel(std::shared_ptr<const VoiceEncoder> encoder);

    // Throws DiarizerError modelLoadFailed when the folder holds no encoder or one that is not it.
    static std::shared_ptr<DiarizationModel> load(const std::filesystem::path& folder);

    Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                    const DiarizerConfig& config) override;
    bool hearsSamples() const override { return true; }
    Output runSplitHearing(std::span<const float> chunk, int64_t chunkLength, std::span<const float> samples,
                           const DiarizerStreamingState& state, const DiarizerConfig& config) override;
    const std::vector<float>& silenceEmbedding() const override { return silence_; }

private:
    std::shared_ptr<const VoiceEncoder> encoder_;
    std::vector<float> silence_;
};

}  // namespace corvane
