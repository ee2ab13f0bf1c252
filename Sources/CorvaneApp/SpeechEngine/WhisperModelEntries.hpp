#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "Platform/WhisperEngine/WhisperTranscriber.hpp"

namespace corvane {

// What the Whisper model module hands the speech engine module: the transcriber over a Whisper
// model, in a library of its own because it links torch, whose libraries (and what they pull in)
// take some hundred megabytes once mapped and never unload. The speech engine module opens it
// only when a Whisper model is first read, so that speech heard with PocketSphinx alone never
// maps torch. Both modules are built together; `version` and `size` guard against a stale one.
struct WhisperModelEntries {
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::size_t size = sizeof(WhisperModelEntries);

    // The transcriber over the model in `folder`; throws when the folder holds no whole, readable
    // model. The module's code runs and deletes it.
    std::shared_ptr<const WhisperTranscriber> (*load)(const std::filesystem::path& folder) = nullptr;
};

namespace WhisperModelModule {
inline constexpr const char* kFileName = "corvane-whisper-model.so";
}  // namespace WhisperModelModule

}  // namespace corvane

// The module's one exported symbol: its entries, alive until the process ends.
extern "C" const corvane::WhisperModelEntries* corvane_whisper_model_entries();
