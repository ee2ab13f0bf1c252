#pragma once

#include <filesystem>
#include <optional>

#include "SpeechModels/SpeechModelInstall.hpp"

namespace corvane {

// Whether a folder the person chose holds a Whisper model the engine can read: the files named and
// shaped as a model's, then read as the model reads them (the network's and the decoding's
// configuration, the weights' header against the file, the tokenizer). None when it does, else
// why not (notAModelFolder, the detail for the log). Blocking: off the main thread.
std::optional<SpeechModelFailure> checkModelFolder(const std::filesystem::path& folder);

}  // namespace corvane
