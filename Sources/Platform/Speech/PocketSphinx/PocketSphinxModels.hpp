#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

// The PocketSphinx models installed under a root, read from the folders alone: what the engine can
// hear is known without loading PocketSphinx, which loads only when speech is first heard. Each
// locale is a model folder ("en-us" for en_US) that holds the acoustic model in a folder of the
// same name, the language model `<name>.lm.bin` and a pronouncing dictionary `*.dict`.
class PocketSphinxModels {
public:
    struct Files {
        std::filesystem::path acoustic;
        std::filesystem::path language;
        std::filesystem::path dictionary;
    };

    static constexpr int kRate = 16000;

    explicit PocketSphinxModels(std::filesystem::path root = debianRoot()) : root_(std::move(root)) {}

    static std::filesystem::path debianRoot();

    // A folder's files, when it holds a whole, readable model.
    static std::optional<Files> files(const std::filesystem::path& folder);
    // Locale identifier → model folder, for every folder under the root that holds a whole model.
    std::map<std::string, std::filesystem::path> folders() const;

    const std::filesystem::path& root() const { return root_; }

    std::vector<std::string> speechLocales() const;
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const;
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const;
    bool prepare(const SpeechModule& module) const;

private:
    std::filesystem::path root_;
};

}  // namespace corvane
