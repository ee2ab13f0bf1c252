#include "Support/LibriVox.hpp"

#include <algorithm>
#include <fstream>
#include <regex>

#include "Support/SpokenWords.hpp"

namespace corvane::test {

namespace fs = std::filesystem;

fs::path pocketsphinxTestData() { return "/usr/share/pocketsphinx/test/data"; }

fs::path libriVoxFolder() { return pocketsphinxTestData() / "librivox"; }

std::vector<LibriVoxClip> libriVoxClips() {
    const fs::path folder = libriVoxFolder();
    std::vector<LibriVoxClip> clips;
    std::ifstream transcription(folder / "transcription");
    const std::regex line(R"(<s>(.*)</s>\s*\((.*)\))");
    for (std::string text; std::getline(transcription, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) clips.push_back({folder / (match[2].str() + ".wav"), match[1]});
    }
    return clips;
}

std::vector<fs::path> libriVoxReadings() {
    std::vector<fs::path> readings;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(libriVoxFolder(), error))
        if (entry.path().extension() == ".wav") readings.push_back(entry.path());
    std::sort(readings.begin(), readings.end());
    return readings;
}

std::vector<fs::path> manClips() {
    std::vector<fs::path> clips;
    for (const char* name : {"goforward", "numbers", "something"})
        clips.push_back(pocketsphinxTestData() / (std::string(name) + ".raw"));
    return clips;
}

std::vector<std::string> comparable(const std::string& text) {
    std::vector<std::string> out;
    for (auto word : spokenWords(text)) {
        if (word == "mr") word = "mister";
        if (word == "mrs") word = "missus";
        out.push_back(word);
    }
    return out;
}

}  // namespace corvane::test
