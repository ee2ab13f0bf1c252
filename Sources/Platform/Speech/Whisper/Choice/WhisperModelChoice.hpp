#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class DefaultsStore;

// A Whisper model's folder that speech can be heard with, and what the model offers, read from
// its files alone (no model is loaded to know it).
struct WhisperModelFolder {
    std::filesystem::path folder;
    std::string name;                    // the hub repository ("openai/whisper-base"), or the folder's path
    std::vector<std::string> languages;  // "en", "es"…, ascending; an English-only model's is "en"

    bool operator==(const WhisperModelFolder&) const = default;
};

// Which Whisper model speech is heard with, if any. Installed models are folders
// `<state folder>/speech-models/<owner>--<name>/` holding the hub's files under their own names,
// whole once every file its manifest (`.files.json`, written last) names is there with its size.
// The person's choice: `voice.speechModelFolder`, a folder they chose, wins when it holds a whole
// model that would load (problemWith); else `voice.speechModel`, an installed model by its hub name; else the default
// model when it is installed. Nothing when none of these is there: PocketSphinx hears instead.
namespace WhisperModelChoice {

// The model used when the person chose none, and the one setup offers first. Measured on one core
// with LibriVox readings: tiny gets 4 % of the words wrong, 11 % with pink noise 15 dB below the
// speech, and both sides of a call cost it 0.43 of a core; base is better in noise (4 %) but costs
// both sides of a call 0.68 of a core, and small cannot keep up with them.
inline constexpr const char* kDefaultModel = "openai/whisper-tiny";
// The models offered to install.
inline constexpr const char* kOfferedModels[] = {"openai/whisper-tiny", "openai/whisper-base", "openai/whisper-small"};

inline constexpr const char* kModelKey = "voice.speechModel";
inline constexpr const char* kFolderKey = "voice.speechModelFolder";
inline constexpr const char* kManifest = ".files.json";

// `<state folder>/speech-models`.
std::filesystem::path modelsFolder(const std::filesystem::path& stateFolder);
// "openai/whisper-base" → "openai--whisper-base"; empty for a name that is not `owner/name` of
// letters, digits, '-', '_' and '.' (so that no name leads out of the models' folder).
std::string folderName(const std::string& repository);
std::filesystem::path installedFolder(const std::filesystem::path& stateFolder, const std::string& repository);

// Whether an installed folder is whole: its manifest lists files (plain names with their sizes)
// and each is there with that size, the model's own files among them.
bool installedWhole(const std::filesystem::path& folder);
// Whether a folder the person chose holds the model's files, readable: `config.json`,
// `generation_config.json`, `model.safetensors` and the tokenizer (`tokenizer.json`, or
// `vocab.json` with `added_tokens.json` or `merges.txt`).
bool chosenWhole(const std::filesystem::path& folder);
// Why a folder's model would not load, read as the model reads its files but without its weights:
// the configuration, the tokenizer and every tensor the configuration needs, named and shaped so
// in the weights' header. None when it would load. A folder that only holds the files is not
// chosen on that alone: a model that cannot load would hear nothing at all.
std::optional<std::string> problemWith(const std::filesystem::path& folder);
// The languages of the model in a folder, from `generation_config.json`'s `lang_to_id`; "en"
// alone for a model without it (English-only). Nothing when the file cannot be read as JSON.
std::optional<std::vector<std::string>> languagesOf(const std::filesystem::path& folder);

// The choice from the settings' values as they are.
std::optional<WhisperModelFolder> resolve(const std::optional<std::string>& model,
                                          const std::optional<std::string>& folder,
                                          const std::filesystem::path& stateFolder);
// The same from a settings store, with the program's state folder.
std::optional<WhisperModelFolder> resolve(const DefaultsStore& defaults);

}  // namespace WhisperModelChoice

}  // namespace corvane
