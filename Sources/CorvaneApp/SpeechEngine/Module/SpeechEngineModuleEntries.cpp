#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"
#include "Platform/WhisperEngine/WhisperEngine.hpp"
#include "Platform/WhisperTranscriber/WhisperModelTranscriber.hpp"

namespace corvane {
namespace {

std::unique_ptr<SpeechEngine> make(const std::filesystem::path& modelRoot) {
    return std::make_unique<PocketSphinxEngine>(modelRoot);
}

std::unique_ptr<SpeechEngine> makeWhisper(const std::filesystem::path& modelFolder,
                                          const std::vector<std::string>& languages,
                                          const std::filesystem::path& modelRoot) {
    return std::make_unique<WhisperEngine>(
        [modelFolder]() -> std::shared_ptr<const WhisperTranscriber> {
            return std::make_shared<const WhisperModelTranscriber>(modelFolder);
        },
        languages, std::make_unique<PocketSphinxEngine>(modelRoot));
}

const SpeechEngineEntries& entries() {
    static const SpeechEngineEntries table = [] {
        SpeechEngineEntries out;
        out.make = &make;
        out.makeWhisper = &makeWhisper;
        return out;
    }();
    return table;
}

}  // namespace
}  // namespace corvane

extern "C" const corvane::SpeechEngineEntries* corvane_speech_engine_entries() { return &corvane::entries(); }
