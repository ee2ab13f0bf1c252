#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The Whisper models the program offers to download, where installed ones live and the stored
// keys that name the person's choice.
namespace SpeechModelCatalog {

// The stored choice: a hub repository name for an installed model, or a folder the person chose
// (which wins when set and whole).
inline constexpr const char* kModelKey = "voice.speechModel";
inline constexpr const char* kFolderKey = "voice.speechModelFolder";

// The model offered first, in setup and on the Voice page, and heard with when nothing is chosen:
// the one whose finals keep up with both sides of a call on half a core of this computer.
inline constexpr const char* kDefaultModel = "openai/whisper-tiny";

// One model on offer: its repository, the bytes of its files as the hub lists them (shown before
// anything is fetched), and the sentence that says what it is good for.
struct Offer {
    std::string repository;
    std::string title;  // "Tiny", "Base", "Small"
    int64_t downloadBytes = 0;
    std::string sentence;

    bool operator==(const Offer&) const = default;
};

// The offers, smallest first. The sentences come from one table so that measurements can change
// them in one place.
std::vector<Offer> offers();
std::optional<Offer> offer(std::string_view repository);

// The files an installed model holds, by their names on the hub; the first three and a tokenizer
// (tokenizer.json, or vocab.json with merges.txt) are needed, the others are kept when the
// repository has them.
const std::vector<std::string>& fileNames();
const std::vector<std::string>& requiredFileNames();

// "owner/name" with each part of letters, digits, '.', '_' and '-', neither part "." or "..":
// only such a name ever becomes an address or a folder.
bool isRepositoryName(std::string_view repository);

// `<state folder>/speech-models`.
std::filesystem::path modelsFolder(const std::filesystem::path& stateFolder);
// `<state folder>/speech-models/<owner>--<name>`; none for a name that is not a repository name.
std::optional<std::filesystem::path> installedFolder(const std::filesystem::path& stateFolder,
                                                     std::string_view repository);

// What a model that has just been installed does to the one heard with (`inUseBefore`, empty for
// none): the first becomes it, another one is offered and the person decides, the same one stays.
enum class AfterInstall { use, ask, nothing };
AfterInstall afterInstall(std::string_view inUseBefore, std::string_view installed);

// The name of what hears dictation and calls, for a model in use as the choices give it (an offered
// repository, another repository, a folder's path, empty for none): "Whisper Tiny", …, PocketSphinx.
std::string hearerName(std::string_view inUse);
// "Heard by Whisper Tiny": the line the dictation and call-notes rows carry.
std::string heardBy(std::string_view inUse);

// A size in bytes as the page shows it: "151 MB", "1.0 GB".
std::string sizeText(int64_t bytes);

}  // namespace SpeechModelCatalog

}  // namespace corvane
