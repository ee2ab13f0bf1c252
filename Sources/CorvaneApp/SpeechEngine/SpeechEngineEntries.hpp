#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

// What the speech engine module hands the program: the engines on PocketSphinx and on a Whisper
// model, in a library of its own that loads when speech is first heard rather than at start. Module and program are
// built together; `version` and `size` guard against a stale module.
struct SpeechEngineEntries {
    static constexpr int kVersion = 3;
    int version = kVersion;
    std::size_t size = sizeof(SpeechEngineEntries);

    // An engine over the models under `modelRoot`; the module's code runs it and deletes it.
    std::unique_ptr<SpeechEngine> (*make)(const std::filesystem::path& modelRoot) = nullptr;
    // An engine over the Whisper model in `modelFolder` (whose languages are `languages`), with
    // PocketSphinx's models under `modelRoot` for the locales the model does not know. None in a
    // module built without the Whisper model.
    std::unique_ptr<SpeechEngine> (*makeWhisper)(const std::filesystem::path& modelFolder,
                                                 const std::vector<std::string>& languages,
                                                 const std::filesystem::path& modelRoot) = nullptr;
};

// The program's side: the module beside the program (`<program folder>/../lib/corvane/modules`), opened on
// the first call from any thread; nothing when it cannot be opened (logged once).
namespace SpeechEngineModule {
inline constexpr const char* kFileName = "corvane-speech-engine.so";
std::filesystem::path file();
const SpeechEngineEntries* entries();
// Whether the module has been opened (or tried), without opening it.
bool tried();
// Opens a module file as this program's speech engine module; on failure, `problem` says why.
const SpeechEngineEntries* open(const std::filesystem::path& file, std::string& problem);
}  // namespace SpeechEngineModule

}  // namespace corvane

// The module's one exported symbol: its entries, alive until the process ends.
extern "C" const corvane::SpeechEngineEntries* corvane_speech_engine_entries();
