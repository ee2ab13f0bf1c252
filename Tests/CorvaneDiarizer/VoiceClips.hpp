#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "CorvaneDiarizer/PlainVoices.hpp"

namespace corvane::test {

// Conversations made at test time for telling voices apart: turns of 2–8 s taken from the lines of
// flite's voices (kal, slt, rms, awb), piper's neural voices (cori, john, ljspeech) and the real
// reader and man of pocketsphinx-testdata, 0.3–0.8 s apart, with pink noise where asked. The lines
// come in two halves that share no sentence: the tuning clips speak the first, the held-out clips
// the second, and the real speakers' recordings are dealt out the same way.
enum class ClipHalf { tuning, heldOut };

// Every voice's lines of one half, 16 kHz mono, by the voice's name.
struct VoiceBank {
    std::map<std::string, std::vector<std::vector<float>>> lines;
    std::string why;  // empty when every voice could be had
};
VoiceBank voiceBank(ClipHalf half);

struct ClipTurn {
    int voice = 0;
    double start = 0;
    double end = 0;
};

struct VoiceClip {
    std::string name;
    std::string kind;  // "two voices", "three voices", "noisy", "10 minutes", "one voice"
    std::vector<float> audio;
    std::vector<ClipTurn> turns;
    std::vector<int> truth;  // per 10 ms: the voice speaking, -1 in a gap
    int voices = 0;
};

// A conversation of the named voices taking turns in random order (by `seed`) for `seconds`,
// with pink noise `noiseBelow` dB under the speech's mean power when given, and gaps between
// turns of `gaps` seconds at random (none at all for one voice speaking after another at once).
struct Gaps {
    double shortest = 0.3;
    double longest = 0.8;
};
VoiceClip conversation(const VoiceBank& bank, const std::vector<std::string>& voices, double seconds, uint32_t seed,
                       std::optional<double> noiseBelow = std::nullopt, Gaps gaps = {});

// The classes of clips of one half, in the order of the table.
std::vector<VoiceClip> clipSet(const VoiceBank& bank, ClipHalf half);

struct ClipScore {
    double accuracy = 0;          // speech frames given the voice mapped to their speaker
    int64_t people = 0;           // people found
    double worstCrossing = 0;     // the longest stretch a segment runs into another speaker's turn
    double processorSeconds = 0;  // what telling the voices apart cost
};

// How the segments found score against the clip's turns: the found voices are mapped one to one
// to the speakers in the way that agrees on the most frames.
ClipScore score(const VoiceClip& clip, const std::vector<DiarizerSegment>& segments);

// The clip heard by the plain feature as a call hears it: 100 ms at a time.
ClipScore hearPlain(const VoiceClip& clip, const PlainVoices::Settings& settings);

}  // namespace corvane::test
