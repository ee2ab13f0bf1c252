#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"

namespace corvane {
namespace {

std::unique_ptr<SpeechEngine> make(const std::filesystem::path& modelRoot) {
    return std::make_unique<PocketSphinxEngine>(modelRoot);
}

const SpeechEngineEntries& entries() {
    static const SpeechEngineEntries table = [] {
        SpeechEngineEntries out;
        out.make = &make;
        return out;
    }();
    return table;
}

}  // namespace
}  // namespace corvane

extern "C" const corvane::SpeechEngineEntries* corvane_speech_engine_entries() { return &corvane::entries(); }
