#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace corvane {

// How an utterance cutter judges speech and pauses.
struct UtteranceCutterTuning {
    double pauseSeconds = 0.6;
    double maxSeconds = 20.0;
    double marginDb = 10.0;     // speech stands this far above the floor
    double gateDb = -60.0;      // and above this level (dB of full scale)
    double floorSeconds = 1.0;  // the floor is the quietest frame of this long
    double leadSeconds = 0.25;  // kept before the first frame of speech
    double tailSeconds = 0.3;   // kept after the last one
    // Audio beside each end, heard with the utterance: a word's soft first or last sound that the
    // loudness missed is not cut off. Taken only from what was fed, so the end of a dictation
    // waits for nothing more. 0.1 s measured best on conversations in noise; 0.2 and 0.3 s gave
    // whisper-tiny more to make up words from.
    double padSeconds = 0.1;
    int startFrames = 3;  // frames of speech in a row that start an utterance
    // A shorter pause that also ends an utterance once this much of it came before the pause (0:
    // none), judged when speech comes again: where someone waits for the last words, what was said
    // before a breath is heard while they still speak, and only the rest is left for the end.
    double shortPauseSeconds = 0;
    double shortPauseAfterSeconds = 2.0;
    // The speech after the short pause that makes the cut: a last word alone after a breath, cut
    // off and heard by itself, had whisper-tiny make up words after it.
    double shortPauseSpeechSeconds = 0.5;
};

// Cuts a stream of 16 kHz mono speech into utterances by its loudness: a 20 ms frame is speech
// when it stands clearly above the noise floor (the quietest frame of the last second or so, so
// that the floor follows a room that gets louder or quieter) and above a level no microphone's
// hiss reaches. An utterance starts with a few frames of speech in a row (and the moment before
// them, so that a soft first sound is kept) and ends after a pause; one that goes on too long is
// cut at its quietest point, and what follows the cut goes on as the next utterance. Tuned with a
// short pause, an utterance long enough is also cut inside a shorter pause, once half a second of
// speech has come after it: what follows goes on as the next utterance, as after a cut for length.
class UtteranceCutter {
public:
    static constexpr int kRate = 16000;
    static constexpr std::size_t kFrame = kRate / 50;  // 20 ms

    using Tuning = UtteranceCutterTuning;

    struct Utterance {
        std::size_t start = 0;  // the stream's sample index of its first sample
        std::vector<float> samples;
        // The padding: the audio just before and after it (never before the stream's start nor
        // past what was fed), and whether it lies in the utterance before or after, whose own
        // words those are.
        std::vector<float> before;
        std::vector<float> after;
        bool beforeIsNeighbours = false;
        bool afterIsNeighbours = false;
    };

    explicit UtteranceCutter(Tuning tuning = {});

    // Utterances that ended within these samples, oldest first.
    std::vector<Utterance> feed(std::span<const int16_t> samples);
    // Ends the open utterance now with what was fed of it.
    std::optional<Utterance> close();

    bool open() const { return open_; }
    // The open utterance so far (empty when none is open), and where it starts in the stream.
    std::span<const float> growing() const;
    std::size_t growingStart() const { return start_; }
    // The padding before the open utterance (empty when none is open).
    std::span<const float> growingBefore() const;
    std::size_t fed() const { return fed_; }

private:
    void frame(std::span<const float> samples);
    Utterance take(std::size_t from, std::size_t to, std::size_t after, bool cutInSpeech = false);
    void openAt(std::size_t start);
    void dropBefore(std::size_t sample);
    std::size_t quietestBoundary(std::size_t from, std::size_t to) const;

    Tuning tuning_;
    std::size_t pauseFrames_, maxSamples_, floorFrames_, leadFrames_, tailFrames_, padSamples_;
    std::size_t shortPauseFrames_, shortPauseAfter_, shortPauseSpeechFrames_;
    std::vector<float> partial_;
    std::vector<float> buffer_;    // the samples from `base_` on
    std::vector<float> energies_;  // each whole frame's level in buffer_, dB
    std::size_t base_ = 0;
    std::size_t fed_ = 0;       // whole frames' samples taken in
    std::deque<float> recent_;  // the last frames' levels, for the floor
    bool open_ = false;
    int run_ = 0;
    std::size_t start_ = 0;
    std::size_t padStart_ = 0;    // where the open utterance's padding starts
    std::size_t lastEnd_ = 0;     // the end of the last utterance taken
    std::size_t lastSpeech_ = 0;  // the end of the last frame of speech
    // The last short pause in the open utterance (its first and last samples of quiet), and the
    // frames of speech since it.
    std::size_t shortPauseFrom_ = 0, shortPauseTo_ = 0;
    int sinceShortPause_ = 0;
    std::vector<Utterance> done_;
};

}  // namespace corvane
