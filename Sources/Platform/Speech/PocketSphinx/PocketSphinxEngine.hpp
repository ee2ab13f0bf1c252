#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/PocketSphinx/PocketSphinxModels.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

// Speech on PocketSphinx, over the models under a root (PocketSphinxModels). Every full module runs its own decoder on
// a thread of its own, made there while its first input queues; an utterance's end, as the decoder's own speech
// detection hears it, gives the final result, and while one is heard the best guess after each
// 100 ms of audio that changed it is the volatile result. A quick module joins the full module of
// its locale in the same group and passes on that decoder's guesses instead of decoding again.
class PocketSphinxEngine final : public SpeechEngine {
public:
    explicit PocketSphinxEngine(std::filesystem::path modelRoot = debianModelRoot());
    // Waits (a few seconds at most) for decoders still being made or torn down by their threads.
    ~PocketSphinxEngine() override;

    static std::filesystem::path debianModelRoot();

    std::vector<std::string> speechLocales() const override;
    std::vector<std::string> dictationLocales() const override { return {}; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override;
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override;
    bool prepare(const SpeechModule& module) override;
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                            SpeechAnalyzer::Handlers handlers) override;

    // Decoders alive now, across every analyzer of this engine.
    int liveDecoders() const;

    // One segment of a hypothesis as the decoder gives it: its word ("word(2)" for the dictionary's
    // second pronunciation, fillers such as "<sil>" or "[NOISE]" among them), its 10 ms frames and
    // its posterior probability.
    struct Segment {
        std::string word;
        int startFrame = 0;
        int endFrame = 0;
        std::optional<double> confidence;
        bool operator==(const Segment&) const = default;
    };
    // The result the segments make: fillers dropped, a second pronunciation read as its word, one
    // run per word with the space after it, the first capitalised, times from `timeBase` (the
    // date of the lane's first input) on. No words make a result without runs.
    static SpeechResult resultOf(const std::string& module, bool isFinal, const std::vector<Segment>& segments,
                                 double timeBase);

    struct Shared;

private:
    PocketSphinxModels models_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane
