#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// What the Whisper engine asks of a model, in words of its own so that its rules run without
// torch: the adapter over `WhisperModel` (WhisperModelTranscriber) is one transcriber, a scripted
// one in the tests another. The model, the worker's wire and the engine all speak in these words.
struct TranscribedToken {
    std::string text;  // bytes of UTF-8; a token that starts a word starts with a space
    double probability = 0;

    bool operator==(const TranscribedToken&) const = default;
};

// A stretch between two timestamp tokens.
struct TranscribedSegment {
    double start = 0;  // seconds from the start of the audio given
    double end = 0;
    std::string text;  // the segment's words, spaces as the model wrote them, trimmed
    std::vector<TranscribedToken> tokens;

    bool operator==(const TranscribedSegment&) const = default;
};

// What one transcription heard.
struct Transcription {
    std::string language;  // the language decoded ("en"), given or detected
    double noSpeechProbability = 0;
    std::vector<TranscribedSegment> segments;
    // Every token the model wrote, timestamps among them, without the end of text: a later
    // decode of the same speech grown longer takes them as its draft. None from a transcriber
    // that cannot take a draft.
    std::vector<int> tokens;
    int draftTaken = 0;  // how many tokens of the request's draft the decoder took as they were
    // The request's `giveUp` stopped the decode before its end: no segments, and as its tokens
    // those it had written, a draft for a later decode.
    bool givenUp = false;
    // The languages the model hears in this audio, most likely first, read from the encoding the
    // words were decoded from; only when the request asked for them.
    std::vector<std::pair<std::string, double>> languages = {};

    std::string text() const;  // the segments' texts joined by single spaces
};

// What one transcription is asked for.
struct TranscriptionRequest {
    std::string language;  // the spoken language ("en"); empty lets a multilingual model detect it
    bool timestamps = true;
    // Encoder frames (20 ms each, at most 1500 = 30 s) to use: 0 sizes the context to the audio
    // given, which keeps a short utterance cheap.
    int audioContext = 0;
    // Words the speech may hold (names, terms), given to the decoder as its previous text.
    std::vector<std::string> vocabulary;
    // The tokens an earlier decode of this speech wrote when it was shorter (`Transcription::
    // tokens`), read in one pass of the decoder: each one it would have written itself costs no
    // step of its own, and the first it would not have written ends the draft. The words stay
    // those it would write alone.
    std::vector<int> draft;
    // Also rank the languages the model hears (`Transcription::languages`): one decoder step on
    // the audio already encoded, where a separate `detectLanguage` would encode it again.
    bool languages = false;
    // The threads the model may compute this request on, at most the processors it may use: more
    // for a decode someone waits for, one for the rest, which run side by side.
    int threads = 1;
    // Asked now and then while the model computes (between the encoder's layers, before each step
    // of the decoder): true gives the decode up there, so that a decode no longer wanted (a guess
    // that a final waits behind) leaves the computer to one that is.
    std::function<bool()> giveUp;
};

// A request that failed because the model went in the middle of it (its worker died): this one is
// lost, but the transcriber brings the model back for the next. A transcriber that cannot bring it
// back throws a plain std::runtime_error instead.
struct TranscriberLost : std::runtime_error {
    using std::runtime_error::runtime_error;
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
