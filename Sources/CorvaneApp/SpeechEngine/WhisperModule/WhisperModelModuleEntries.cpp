/*
 * Exports the table through which a Whisper model is loaded: the one C symbol returns a static
 * table whose `load` builds a transcriber over the given folder.
 */
#include "CorvaneApp/SpeechEngine/WhisperModelEntries.hpp"
#include "Platform/WhisperTranscriber/WhisperModelTranscriber.hpp"

namespace corvane {
namespace {

std::shared_ptr<const WhisperTranscriber> load(const std::filesystem::path& folder) {
    return std::make_shared<const WhisperModelTranscriber>(folder);
}

const WhisperModelEntries& entries() {
    // Filled at the first call, which the language makes thread-safe; callers then share the one
    // table, so its address stays valid.
    static const WhisperModelEntries table = [] {
        WhisperModelEntries out;
        out.load = &load;
        return out;
    }();
    return table;
}

}  // namespace
}  // namespace corvane

extern "C" const corvane::WhisperModelEntries* corvane_whisper_model_entries() { return &corvane::entries(); }
