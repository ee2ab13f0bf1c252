/*
 * Turns the speech settings into one usable model folder, or none, by looking only at the disk.
 * resolve tries up to three candidates in order, the chosen folder, the named installed model and
 * the default one, and takes the first that passes. A candidate passes a whole-files check, then
 * problemWith, then must yield its languages; failing any of these moves on to the next instead of
 * reporting an error. No state is kept between calls, so each answer reflects the files as they
 * are at that moment.
 */
#include "WhisperModelChoice.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"

namespace corvane::WhisperModelChoice {

namespace fs = std::filesystem;

namespace {

// The model's files are large, but the JSON ones read here are small: more is not one of them.
constexpr std::uintmax_t kMaxJsonBytes = 4 * 1024 * 1024;

// Opening the file is the real test, since a regular file may exist without permission to read it.
// The error_code overload makes a missing path a plain false instead of an exception.
bool readable(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    return bool(in);
}

std::optional<nlohmann::json> readJson(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // The size is tested before the text is read into memory. `error` must be looked at first,
    // because is_regular_file then reuses it.
    if (error || size > kMaxJsonBytes || !fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, malformed text comes back as a discarded value, which becomes
    // nullopt below.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// With separators, "." and ".." all refused, a name joined to a folder stays directly inside it.
bool plainName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

bool languageCode(const std::string& code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The manifest's files with their sizes: an object of names to sizes, or a list of entries with
// a name (or path) and a size, either alone or under "files".
std::optional<std::vector<std::pair<std::string, std::uintmax_t>>> manifestFiles(const nlohmann::json& manifest) {
    const nlohmann::json* list = &manifest;
    if (manifest.is_object() && manifest.contains("files")) list = &manifest["files"];
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    const auto add = [&](const nlohmann::json& name, const nlohmann::json& size) {
        // A size such as -1, 12.5 or "12" is refused, and one bad entry rejects the whole
        // manifest: skipping it would leave a file unchecked.
        if (!name.is_string() || !size.is_number_unsigned()) return false;
        files.emplace_back(name.get<std::string>(), size.get<std::uintmax_t>());
        return true;
    };
    if (list->is_object()) {
        for (const auto& [name, size] : list->items())
            if (!add(nlohmann::json(name), size)) return std::nullopt;
    } else if (list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_object()) return std::nullopt;
            // An entry with neither key gives null here, which `add` refuses because it is not a
            // string.
            const auto name = entry.contains("name") ? entry["name"] : entry.contains("path") ? entry["path"] : nullptr;
            if (!entry.contains("size") || !add(name, entry["size"])) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return files;
}

std::optional<WhisperModelFolder> described(const fs::path& folder, std::string name) {
    auto languages = languagesOf(folder);
    if (!languages) return std::nullopt;
    return WhisperModelFolder{folder, std::move(name), std::move(*languages)};
}

}  // namespace

fs::path modelsFolder(const fs::path& stateFolder) { return stateFolder / "speech-models"; }

std::string folderName(const std::string& repository) {
    const auto slash = repository.find('/');
    if (slash == std::string::npos) return {};
    const auto owner = repository.substr(0, slash);
    const auto name = repository.substr(slash + 1);
    // A second slash ends up in `name` and fails plainName. Without the "--" test on the owner,
    // "a--b/c" and "a/b--c" would both become "a--b--c".
    if (!plainName(owner) || !plainName(name) || owner.find("--") != std::string::npos) return {};
    return owner + "--" + name;
}

fs::path installedFolder(const fs::path& stateFolder, const std::string& repository) {
    const auto name = folderName(repository);
    // An empty name must not be joined, or the result would be the folder of all models.
    return name.empty() ? fs::path() : modelsFolder(stateFolder) / name;
}

bool installedWhole(const fs::path& folder) {
    const auto manifest = readJson(folder / kManifest);
    if (!manifest) return false;
    const auto files = manifestFiles(*manifest);
    // An empty list would pass the loop below without checking a single file.
    if (!files || files->empty()) return false;
    for (const auto& [name, size] : *files) {
        // Checked before joining, since an absolute name would replace `folder` in the path
        // altogether.
        if (!plainName(name)) return false;
        std::error_code error;
        const auto found = fs::file_size(folder / name, error);
        if (error || found != size || !fs::is_regular_file(folder / name, error)) return false;
    }
    // The manifest may match the disk and still not list a file the model needs.
    return chosenWhole(folder);
}

bool chosenWhole(const fs::path& folder) {
    for (const char* file : {"config.json", "generation_config.json", "model.safetensors"})
        if (!readable(folder / file)) return false;
    return readable(folder / "tokenizer.json") ||
           (readable(folder / "vocab.json") &&
            (readable(folder / "added_tokens.json") || readable(folder / "merges.txt")));
}

std::optional<std::string> problemWith(const fs::path& folder) { return whisperFolderProblem(folder); }

std::optional<std::vector<std::string>> languagesOf(const fs::path& folder) {
    const auto config = readJson(folder / "generation_config.json");
    if (!config || !config->is_object()) return std::nullopt;
    std::vector<std::string> languages;
    if (const auto found = config->find("lang_to_id"); found != config->end() && found->is_object()) {
        for (const auto& [token, id] : found->items()) {
            // "<|en|>"
            if (token.size() < 5 || token.rfind("<|", 0) != 0 || token.compare(token.size() - 2, 2, "|>") != 0)
                continue;
            // "<|en|>" has 6 characters, so 2 are taken from position 2. The length test above
            // keeps `size() - 4` from wrapping round on "<|>", whose prefix and suffix overlap.
            const auto code = token.substr(2, token.size() - 4);
            if (languageCode(code)) languages.push_back(code);
        }
    }
    // Only an explicit false overrides the languages found; a missing or non-boolean value leaves
    // them.
    const auto multilingual = config->find("is_multilingual");
    if (languages.empty() || (multilingual != config->end() && multilingual->is_boolean() && !*multilingual))
        languages = {"en"};
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    return languages;
}

std::optional<WhisperModelFolder> resolve(const std::optional<std::string>& model,
                                          const std::optional<std::string>& folder, const fs::path& stateFolder) {
    if (folder && !folder->empty()) {
        const fs::path chosen(*folder);
        // A relative path is refused, as its meaning would change with the working directory. The
        // file check runs before problemWith, which has more to read.
        if (chosen.is_absolute() && chosenWhole(chosen) && !problemWith(chosen))
            if (auto found = described(chosen, chosen.string())) return found;
    }
    // An unset model becomes an empty string and is skipped, leaving just the default.
    for (const auto& name : {model.value_or(""), std::string(kDefaultModel)}) {
        if (name.empty()) continue;
        const auto installed = installedFolder(stateFolder, name);
        if (!installed.empty() && installedWhole(installed) && !problemWith(installed))
            if (auto found = described(installed, name)) return found;
    }
    return std::nullopt;
}

std::optional<WhisperModelFolder> resolve(const DefaultsStore& defaults) {
    return resolve(defaults.string(kModelKey), defaults.string(kFolderKey), locations::stateFolder());
}

}  // namespace corvane::WhisperModelChoice
