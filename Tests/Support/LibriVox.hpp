#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

// Real people's speech from pocketsphinx-testdata (scripts/bootstrap installs it): a man's short
// clips, 16 kHz raw, and in librivox/ a LibriVox reader's sentences of a novel, WAV files with their
// words in its transcription ("<s> words </s> (name)").
std::filesystem::path pocketsphinxTestData();
std::filesystem::path libriVoxFolder();

struct LibriVoxClip {
    std::filesystem::path file;
    std::string words;
};

// The reader's clips in the transcription's order, with their words; none where the data is missing.
std::vector<LibriVoxClip> libriVoxClips();
// The reader's WAV files by name.
std::vector<std::filesystem::path> libriVoxReadings();
// The man's raw clips (goforward, numbers, something), in that order.
std::vector<std::filesystem::path> manClips();

// Words the recogniser and the book spell differently, read alike.
std::vector<std::string> comparable(const std::string& text);

}  // namespace corvane::test
