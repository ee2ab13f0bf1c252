#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// The voices of the call, spoken by flite and laid out with sox at 16 kHz mono: the far side's
// turns (two people taking turns), the person's sentences in the gaps between them, a sentence for
// dictation and a passage for a radio in the room. Made once into a folder and reused; the turn
// borders are kept beside the sound files.
struct CallSpeech {
    struct Turn {
        double start = 0;  // seconds into its file
        double end = 0;
        std::string voice;  // flite's voice name
        std::string text;
    };
    std::filesystem::path far;        // far.wav
    std::filesystem::path near;       // near.wav, as long as far.wav
    std::filesystem::path dictation;  // one sentence, slt
    std::filesystem::path radio;      // kal16
    std::vector<Turn> farTurns;
    std::vector<Turn> nearTurns;
    std::string dictationText;
    std::string radioText;
    double length = 0;  // of far.wav and near.wav

    // Makes the files in `folder` unless they are there from an earlier run; nullopt, with the
    // reason in `why`, when flite or sox fails.
    static std::optional<CallSpeech> make(const std::filesystem::path& folder, std::string& why);
};

// Words for loose comparison: lower case, letters, digits and apostrophes only.
std::vector<std::string> wordsOf(const std::string& text);
// The share of `expected` found in order in `heard` (longest common subsequence over words).
double shareInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& heard);

}  // namespace corvane::test
