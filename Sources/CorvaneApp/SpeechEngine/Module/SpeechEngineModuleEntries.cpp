#include <dlfcn.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Speech/PocketSphinx/PocketSphinxEngine.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWorkerTranscriber.hpp"

namespace corvane {
namespace {

constexpr const char* kWhisperWorkerName = "corvane-whisper-worker";

std::unique_ptr<SpeechEngine> make(const std::filesystem::path& modelRoot) {
    return std::make_unique<PocketSphinxEngine>(modelRoot);
}

// The Whisper worker beside this module, which hears with a Whisper model in a process of its own.
std::filesystem::path whisperWorker() {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void*>(&make), &self) || !self.dli_fname) return {};
    return std::filesystem::path(self.dli_fname).parent_path() / kWhisperWorkerName;
}

// One model of a folder for the whole program while anything hears with it: the call's engine and
// dictation's (a dictation during a call) share its weights rather than map and widen them twice.
// It goes when the last of them lets it go. The table is never destroyed: an engine's thread may
// still ask for its model while the program ends and runs the destructors of statics.
std::shared_ptr<const WhisperTranscriber> sharedModel(const std::filesystem::path& folder) {
    static auto* mutex = new std::mutex;
    static auto* models = new std::map<std::filesystem::path, std::weak_ptr<const WhisperTranscriber>>;
    std::lock_guard lock(*mutex);
    if (auto held = (*models)[folder].lock()) return held;
    const auto worker = whisperWorker();
    if (worker.empty()) throw std::runtime_error("The Whisper model cannot be used: its worker could not be found.");
    // torch and the model's weights live in the worker, and leave the program's memory with it.
    auto model = std::make_shared<const WhisperWorkerTranscriber>(worker, folder);
    (*models)[folder] = model;
    return model;
}

std::unique_ptr<SpeechEngine> makeWhisper(const std::filesystem::path& modelFolder,
                                          const std::vector<std::string>& languages,
                                          const std::filesystem::path& modelRoot) {
    return std::make_unique<WhisperEngine>(
        [modelFolder]() -> std::shared_ptr<const WhisperTranscriber> { return sharedModel(modelFolder); }, languages,
        std::make_unique<PocketSphinxEngine>(modelRoot));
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
