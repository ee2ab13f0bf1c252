/*
 * Answers questions about Whisper models from a fixed table and from the text of names alone,
 * without touching the disk or the network. The table becomes translated offers, which offer()
 * searches and hearerName() uses to find a title. A repository name has to pass isRepositoryName()
 * before installedFolder() turns it into a path, so the character rules behind that check decide
 * what can become a folder name.
 */
#include "SpeechModels/SpeechModelCatalog.hpp"

#include <cmath>
#include <cstdio>

#include "Text/Localization.hpp"

namespace corvane::SpeechModelCatalog {

namespace {

struct OfferRow {
    const char* repository;
    const char* title;
    int64_t downloadBytes;
    const char* sentence;
};

// The bytes are the sums of the files the installer takes, as the hub lists them. The sentences
// follow the engine's measurements: the default model is the best on this computer.
constexpr OfferRow kOffers[] = {
    {"openai/whisper-tiny", "Tiny", 155151741, "Best on this computer"},
    {"openai/whisper-base", "Base", 294494065, "More accurate, slower"},
    {"openai/whisper-small", "Small", 971085254, "Most accurate, slower"},
};

bool isNamePart(std::string_view part) {
    if (part.empty() || part.size() > 96 || part == "." || part == "..") return false;
    for (char c : part) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

// The list is built anew on each call, so its titles and sentences go through l10n::tr at that
// moment.
std::vector<Offer> offers() {
    std::vector<Offer> list;
    for (const auto& row : kOffers)
        list.push_back({row.repository, l10n::tr(row.title), row.downloadBytes, l10n::tr(row.sentence)});
    return list;
}

std::optional<Offer> offer(std::string_view repository) {
    // The temporary list lives until the loop ends, and the return copies the match out of it, so
    // no reference into it escapes.
    for (auto& candidate : offers())
        if (candidate.repository == repository) return candidate;
    return std::nullopt;
}

const std::vector<std::string>& fileNames() {
    static const std::vector<std::string> names = {
        "config.json",       "generation_config.json",
        "model.safetensors", "vocab.json",
        "added_tokens.json", "merges.txt",
        "tokenizer.json",    "preprocessor_config.json",
        "normalizer.json",   "special_tokens_map.json",
    };
    return names;
}

const std::vector<std::string>& requiredFileNames() {
    static const std::vector<std::string> names = {"config.json", "generation_config.json", "model.safetensors"};
    return names;
}

bool isRepositoryName(std::string_view repository) {
    auto slash = repository.find('/');
    if (slash == std::string_view::npos) return false;
    // The split is at the first slash. Since '/' is not an accepted character, "a/b/c" fails on
    // its second part, "b/c".
    return isNamePart(repository.substr(0, slash)) && isNamePart(repository.substr(slash + 1));
}

std::filesystem::path modelsFolder(const std::filesystem::path& stateFolder) { return stateFolder / "speech-models"; }

std::optional<std::filesystem::path> installedFolder(const std::filesystem::path& stateFolder,
                                                     std::string_view repository) {
    if (!isRepositoryName(repository)) return std::nullopt;
    // The check above guarantees exactly one slash here: "openai/whisper-tiny" becomes
    // "openai--whisper-tiny", a single folder level.
    auto slash = repository.find('/');
    std::string name = std::string(repository.substr(0, slash)) + "--" + std::string(repository.substr(slash + 1));
    return modelsFolder(stateFolder) / name;
}

AfterInstall afterInstall(std::string_view inUseBefore, std::string_view installed) {
    if (inUseBefore.empty()) return AfterInstall::use;
    if (inUseBefore == installed) return AfterInstall::nothing;
    return AfterInstall::ask;
}

std::string hearerName(std::string_view inUse) {
    if (inUse.empty()) return "PocketSphinx";
    // Offered models come first because their names would also pass isRepositoryName() and then
    // show as the bare repository name.
    if (auto offered = offer(inUse)) return l10n::tr("Whisper %@", {offered->title});
    if (isRepositoryName(inUse)) return std::string(inUse);
    // A folder: its own name is what the person chose it by.
    std::filesystem::path folder(inUse);
    std::string name = folder.filename().string();
    // A path with a trailing slash has an empty filename: "/data/my-model/" gives "my-model"
    // through its parent. For "/" both are empty and the whole path is shown.
    if (name.empty()) name = folder.parent_path().filename().string();
    return l10n::tr("the Whisper model in “%@”", {name.empty() ? std::string(inUse) : name});
}

std::string heardBy(std::string_view inUse) { return l10n::tr("Heard by %@", {hearerName(inUse)}); }

std::string sizeText(int64_t bytes) {
    // Units are decimal and a negative size counts as zero. 155151741 bytes show as "155 MB",
    // 1500000000 as "1.5 GB", and 0 as "1 MB" because the megabyte branch never goes below one.
    double megabytes = static_cast<double>(std::max<int64_t>(bytes, 0)) / 1e6;
    char text[32];
    if (megabytes >= 1000)
        std::snprintf(text, sizeof text, "%.1f", megabytes / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f", std::max(1.0, std::round(megabytes)));
    return l10n::tr(megabytes >= 1000 ? "%@ GB" : "%@ MB", {std::string(text)});
}

}  // namespace corvane::SpeechModelCatalog
