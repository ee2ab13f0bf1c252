#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace corvane::echo {

// Silences the stretches of the cleaned microphone that hold nothing but leftover echo, so that a
// speech recogniser reading it does not spend a core decoding the far side's remains while the
// person is quiet. A stretch is echo alone while the speakers play and the cleaned sound is far
// quieter than the microphone was just before (the canceller took most of it out, so most of it
// was echo), or no louder than the room's own noise; the person talking over the far side adds
// sound the canceller cannot take out, and keeps the stretch. While the speakers are silent
// nothing is silenced. A kept block keeps the blocks around it, a short while before and a few
// hundred milliseconds after, so that the soft starts and tails of words stay; the room's noise
// alone while the speakers are silent keeps only itself. A block that would be silenced waits
// until the gate has judged the blocks that far ahead, while one kept by those before it, as every
// block is while the speakers are silent, is handed on at once. Silenced
// blocks come out as zeros of the same length, which keeps every later time in place.
// Not safe for concurrent use.
class EchoOnlyGate {
public:
    static constexpr int blockSize = 256;
    // How much quieter than the microphone the cleaned sound must be to count as echo alone.
    static constexpr double standardMarginDB = 15;
    // The levels are compared over this many blocks (64 ms).
    static constexpr int windowBlocks = 4;
    // The cleaned sound is held against the loudest the microphone was over this many windows
    // (192 ms): in the far side's short pauses between words what is left is as quiet as what
    // comes in, but still far under the echo just before.
    static constexpr int recentBlocks = 12;
    // The speakers count as playing for this long after a block they played (the echo's tail).
    static constexpr int speakersBlocks = 20;
    // A mean square below this (−60 dBFS) is no sound from the speakers.
    static constexpr float playingFloor = 1e-6f;
    // The cleaned sound's noise floor: the quietest block, rising by at most 1 dB a second, never
    // under −100 dBFS; within 6 dB of it is the room's noise.
    static constexpr double floorRise = 1.0036907;  // 1 dB/s over 62.5 blocks a second
    static constexpr double lowestFloor = 1e-10;
    static constexpr double noiseDB = 6;
    // While the remover is unsure of the room (the call's first seconds, a room that changed and
    // the seconds the canceller takes to learn it anew), what is left may be most of the echo. It
    // is still echo alone while the microphone is no louder than the speakers have been over the
    // last this many blocks (384 ms, longer than a room's delay) times the room's echo return: the
    // most the microphone took of them where the canceller did take the echo out, 6 dB before it
    // ever did, falling by this much a block of such echo, so that a quieter room soon counts as
    // one.
    static constexpr int speakersRecentBlocks = 24;
    static constexpr double echoReturnFall = 0.995;
    // The microphone may take the speakers' sound a little before the reference in line with it
    // shows it: so many blocks (96 ms) ahead count too.
    static constexpr int speakersAheadBlocks = 6;
    // Blocks kept before and after one in which the person may be heard: 160 ms and 320 ms.
    static constexpr int aheadBlocks = 10;
    static constexpr int afterBlocks = 20;

    // The mean squares of one block of what the microphone took and of what the speakers played
    // (the reference in line with it), and whether the remover was sure of the room's delay and had
    // learnt it.
    struct Levels {
        float microphone = 0;
        float speakers = 0;
        bool settled = true;
        bool operator==(const Levels&) const = default;
    };

    struct Counts {
        std::int64_t samples = 0;
        std::int64_t silenced = 0;
        bool operator==(const Counts&) const = default;
    };

    explicit EchoOnlyGate(double marginDB = standardMarginDB);

    // Takes cleaned samples with the levels of their blocks (one per 256 samples; the last block of
    // a call may be shorter) and hands on, in order, the samples of every block it has decided.
    std::vector<float> pass(const std::vector<float>& cleaned, const std::vector<Levels>& levels);
    // Decides the blocks still held, the last one shorter when it came so, and hands them on.
    std::vector<float> finish();
    Counts counts() const { return counts_; }

    // Whether a block whose sums over the window are these is echo alone, against a noise floor
    // (a block's mean square).
    bool echoAlone(double microphone, double cleaned, bool speakersPlaying, double floor) const;

private:
    struct Held {
        std::vector<float> samples;
        std::int64_t index = 0;
    };
    // A block judged by its own levels; whether it is echo alone may wait on the speakers after it.
    struct Undecided {
        std::int64_t index = 0;
        bool alone = false;
        bool unsure = false;
        bool quiet = false;
        double heard = 0;
    };
    void judge(std::vector<float> samples, const Levels& levels);
    void decide(bool all);
    void release(std::vector<float>& into, bool all);

    double ratio_;
    double noiseRatio_;
    std::vector<float> pending_;
    std::deque<Levels> levels_;
    Levels lastLevels_;
    std::deque<Held> held_;
    std::deque<double> microphoneWindow_, cleanedWindow_, microphoneSums_;
    std::deque<double> speakersWindow_, speakersSums_;
    double echoReturn_ = 4.0;
    double floor_ = 0;
    std::deque<Undecided> undecided_;
    std::int64_t next_ = 0;
    std::int64_t decided_ = 0;
    std::int64_t lastPlayed_ = INT64_MIN / 2;
    std::int64_t lastPerson_ = INT64_MIN / 2;
    Counts counts_;
};

}  // namespace corvane::echo
