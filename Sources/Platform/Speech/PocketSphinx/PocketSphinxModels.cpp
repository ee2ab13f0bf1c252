/*
 * Answers what speech models are installed by reading the file system afresh on each query, with
 * no cache. `files` judges a single folder, `folders` runs it over the root's entries and keys the
 * whole models by normalised locale, and the other queries work from that map.
 */
#include "PocketSphinxModels.hpp"

#include <unistd.h>

namespace corvane {
namespace fs = std::filesystem;

namespace {

bool readable(const fs::path& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

fs::path PocketSphinxModels::debianRoot() { return "/usr/share/pocketsphinx/model"; }

std::optional<PocketSphinxModels::Files> PocketSphinxModels::files(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    const auto name = folder.filename().string();
    // For a folder "en-us" this gives "en-us/en-us" and "en-us/en-us.lm.bin"; the dictionary stays
    // empty until the loop finds one.
    Files found{folder / name, folder / (name + ".lm.bin"), {}};
    // Directory order is unspecified, so the smallest path wins: "a.dict" beats "b.dict" whichever
    // is listed first.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".dict" && (found.dictionary.empty() || entry.path() < found.dictionary))
            found.dictionary = entry.path();
    if (found.dictionary.empty() || !readable(found.dictionary) || !readable(found.language) ||
        !readable(found.acoustic / "mdef"))
        return std::nullopt;
    return found;
}

std::map<std::string, fs::path> PocketSphinxModels::folders() const {
    std::map<std::string, fs::path> found;
    std::error_code error;
    if (root_.empty() || !fs::is_directory(root_, error)) return found;
    for (const auto& entry : fs::directory_iterator(root_, error)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.front() == '.' || !files(entry.path())) continue;
        // "en-us" becomes "en_US". `emplace` keeps the first entry, so a second folder of the same
        // locale is ignored.
        const auto id = speechlocale::identifier(name);
        if (!id.empty()) found.emplace(id, entry.path());
    }
    return found;
}

std::vector<std::string> PocketSphinxModels::speechLocales() const {
    std::vector<std::string> locales;
    // The map's key order makes the list ascending, as SpeechEngine promises.
    for (const auto& [id, folder] : folders()) locales.push_back(id);
    return locales;
}

std::optional<std::string> PocketSphinxModels::supportedLocale(const std::string& wanted,
                                                               SpeechModule::Kind kind) const {
    if (kind != SpeechModule::Kind::speech) return std::nullopt;
    return speechlocale::equivalent(wanted, speechLocales());
}

std::optional<SpeechFormat> PocketSphinxModels::bestFormat(const std::vector<SpeechModule>& modules) const {
    const auto found = folders();
    if (found.empty()) return std::nullopt;
    // Locales must match a key exactly, so "en-US" fails where "en_US" passes. An empty list gets
    // the format too.
    for (const auto& module : modules)
        if (module.kind != SpeechModule::Kind::speech || !found.count(module.locale)) return std::nullopt;
    return SpeechFormat{kRate, 1};
}

bool PocketSphinxModels::prepare(const SpeechModule& module) const {
    return module.kind == SpeechModule::Kind::speech && folders().count(module.locale) > 0;
}

}  // namespace corvane
