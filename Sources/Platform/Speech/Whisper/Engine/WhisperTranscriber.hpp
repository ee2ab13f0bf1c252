#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// What the Whisper engine asks of a model, in words of its own so that its rules run without
// torch: the adapter over `WhisperModel` (WhisperModelTranscriber) is one transcriber, a scripted
// one in the tests another.
struct TranscribedToken {
    std::string text;  // bytes of UTF-8; a token that starts a word starts with a space
    double probability = 0;
};

struct TranscribedSegment {
    double start = 0;  // seconds from the start of the audio given
    double end = 0;
    std::string text;
    std::vector<TranscribedToken> tokens;
};

struct Transcription {
    std::string language;
    double noSpeechProbability = 0;
    std::vector<TranscribedSegment> segments;
    // The model's tokens as it wrote them, for a later decode of the same speech to start from;
    // none from a transcriber that cannot take a draft.
    std::vector<int> tokens;
    int draftTaken = 0;    // how many tokens of the request's draft it kept
    bool givenUp = false;  // the request's `giveUp` stopped it: no words, its tokens so far
};

struct TranscriptionRequest {
    std::string language;  // "en"; empty lets the model detect it
    bool timestamps = true;
    // Encoder frames (20 ms each) to use; 0 sizes the context to the audio given.
    int audioContext = 0;
    std::vector<std::string> vocabulary;
    // The tokens of an earlier decode of this speech when it was shorter: the decoder checks them
    // in one pass rather than writing each anew, and its words stay those it would write alone.
    std::vector<int> draft;
    // Asked now and then while the model computes: true gives the decode up there (a guess that
    // a final waits behind).
    std::function<bool()> giveUp;
};

// Thread-safe: both sides of a call share one.
class WhisperTranscriber {
public:
    static constexpr int kRate = 16000;

    virtual ~WhisperTranscriber() = default;
    // 16 kHz mono samples in [-1, 1], at most 30 s.
    virtual Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const = 0;
    // Languages with their probabilities, most likely first.
    virtual std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const = 0;
};

}  // namespace corvane
