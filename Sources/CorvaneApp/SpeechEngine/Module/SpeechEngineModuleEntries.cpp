#include <dlfcn.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "CorvaneApp/SpeechEngine/WhisperModelEntries.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"
#include "Platform/WhisperEngine/WhisperEngine.hpp"

namespace corvane {
namespace {

std::unique_ptr<SpeechEngine> make(const std::filesystem::path& modelRoot) {
    return std::make_unique<PocketSphinxEngine>(modelRoot);
}

// The Whisper model module beside this module, opened with the first Whisper model read: torch
// maps then, and stays, since its libraries cannot be unloaded. Nothing when it cannot be opened
// (logged once).
const WhisperModelEntries* openWhisperModule() {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void*>(&make), &self) || !self.dli_fname) return nullptr;
    const auto file = std::filesystem::path(self.dli_fname).parent_path() / WhisperModelModule::kFileName;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        Log::category("speech").error(std::string("the Whisper model module could not be opened — ") +
                                      (why ? why : "it cannot be opened"));
        return nullptr;
    }
    using Entry = const WhisperModelEntries* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvane_whisper_model_entries"));
    const WhisperModelEntries* table = entry ? entry() : nullptr;
    if (!table || table->version != WhisperModelEntries::kVersion || table->size != sizeof(WhisperModelEntries) ||
        !table->load) {
        Log::category("speech").error("the Whisper model module could not be opened — it is not this program's");
        return nullptr;
    }
    Log::category("speech").info("Whisper model module opened");
    return table;
}

const WhisperModelEntries* whisperModule() {
    static std::once_flag once;
    static const WhisperModelEntries* table = nullptr;
    std::call_once(once, [] { table = openWhisperModule(); });
    return table;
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
    const auto* module = whisperModule();
    if (!module) throw std::runtime_error("The Whisper model cannot be used: its engine could not be loaded.");
    auto model = module->load(folder);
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
