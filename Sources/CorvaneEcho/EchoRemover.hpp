#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CorvaneEcho/EchoCanceller.hpp"
#include "CorvaneEcho/EchoDelay.hpp"
#include "CorvaneEcho/EchoFFT.hpp"
#include "CorvaneEcho/EchoOnlyGate.hpp"

namespace corvane::echo {

// Turns two time-stamped streams, the reference (what the speakers played) and the microphone,
// into cleaned microphone audio: aligns every 256-sample block with the reference by the clocks and
// the tracked echo delay, waits a bounded time for late reference, runs the canceller, and keeps
// the counts of its report. Times are seconds of one monotonic clock shared by both streams, each
// the time of its chunk's last sample. Not safe for concurrent use: the owner holds one lock
// around every call.
class EchoRemover {
public:
    static constexpr double sampleRate = 16000.0;
    static constexpr double maxWait = 0.6;
    // An estimate this clear locks the first delay at once. Between the least strength an
    // estimate needs (8) and this, chance peaks happen where nothing links the speakers to the
    // microphone (a headset): such a first delay needs a second estimate, from a separate window,
    // that agrees with it.
    static constexpr float clearStrength = 16.0f;

    struct Report {
        std::optional<double> delayMilliseconds;
        float strength = 0;
        int estimates = 0;
        int realigned = 0;
        double micSeconds = 0;
        double speakersSeconds = 0;
        double filterDB = 0;
        double totalDB = 0;
        // The total over about the last second the speakers played.
        double recentDB = 0;
        std::int64_t unmatchedBlocks = 0;
        int wipes = 0;
        int passedThrough = 0;
        bool operator==(const Report&) const = default;
    };

    struct Candidate {
        int lag = 0;
        std::int64_t end = 0;
        bool operator==(const Candidate&) const = default;
    };

    // Plans every transform the remover will use (the canceller's and the delay searches' three).
    EchoRemover();

    void addReference(const std::vector<float>& samples, double at);
    std::vector<float> addMicrophone(const std::vector<float>& samples, double at);
    // The remaining cleaned samples; afterwards as many samples were returned as were given.
    std::vector<float> finish();
    Report currentReport() const;
    // From now on the levels of every returned block are kept for takeLevels(), which hands them
    // over in order (one per 256 returned samples, the last of finish() perhaps cut short).
    void keepLevels() { keepingLevels_ = true; }
    std::vector<EchoOnlyGate::Levels> takeLevels();

    // Whether the whole 256-sample blocks of samples hold at least n samples of speaker sound.
    static bool playedFor(const std::vector<float>& samples, std::int64_t n);
    // The rules by which one strong-enough estimate confirms the delay in use, becomes a candidate
    // or moves the alignment; windowStart and windowEnd are the microphone window's indices.
    void judge(const EchoDelay::Estimate& estimate, std::int64_t windowStart, std::int64_t windowEnd);

    // Read back by the tests.
    std::size_t referenceLength() const { return reference_.size(); }
    const std::vector<float>& referenceSamples() const { return reference_; }
    std::int64_t referenceStart() const { return referenceStart_; }
    std::size_t pendingLength() const { return pending_.size(); }
    std::size_t historyLength() const { return history_.size(); }
    std::int64_t historyStart() const { return historyStart_; }
    int lag() const { return lag_; }
    bool found() const { return found_; }
    std::optional<int> agreed() const { return agreed_; }
    std::optional<int> measured() const { return measured_; }
    // A delay waiting for its second estimate: the long search's, else that of a room that moved.
    std::optional<Candidate> candidate() const { return candidate_ ? candidate_ : roomCandidate_; }
    // Whether the canceller lost the room it had learnt and has not held it, or a new one, since;
    // whether the last block put it in doubt.
    bool roomLost() const { return roomLost_; }
    bool roomInDoubt() const { return doubt_; }
    float lockStrength() const { return lockStrength_; }
    int blocksSinceSearch() const { return blocksSinceSearch_; }
    const EchoCanceller& canceller() const { return canceller_; }

private:
    std::vector<float> clean(bool waiting);
    void remember(const float* block, std::int64_t index);
    void searchForDelay();
    // Whether the canceller still holds the room it learnt, from the block just cleaned, the
    // speakers' block in line with it and the prediction's fit; the doubts, the loss and the hold
    // regained.
    void watchTheRoom(const float* block, const float* reference, bool speakers);
    // While the room is lost: the microphone's last half second searched for the echo; one clearly
    // at another delay, found again by the next search, moves the alignment there.
    void searchForMovedRoom();
    // Moves the alignment to the estimate's delay. A room the canceller had learnt keeps its shape
    // (the room moved as a whole, as when the sound server's latency jumps) and is held again or
    // learnt anew from there; otherwise the canceller learns the room from nothing.
    void moveTo(const EchoDelay::Estimate& estimate);
    std::int64_t clockOffset() const;

    int n_ = EchoCanceller::blockSize;
    static constexpr int rate_ = 16000;
    EchoCanceller canceller_;
    std::vector<float> reference_;
    std::int64_t referenceStart_ = 0;
    std::optional<double> referenceOrigin_;
    std::vector<float> pending_;
    std::int64_t micDone_ = 0;
    std::optional<double> micOrigin_;
    double lastArrival_ = 0;
    std::vector<float> history_;
    std::int64_t historyStart_ = 0;
    int lag_ = 800;
    std::optional<int> measured_;
    bool found_ = false;
    std::optional<int> agreed_;
    float lockStrength_ = 0;
    std::optional<Candidate> candidate_;
    int blocksSinceSearch_ = 0;
    // The block the alignment last moved at: the canceller learns the room anew from there.
    std::int64_t realignedAt_ = INT64_MIN / 2;
    bool skipFirstBlock_ = true;
    // The room once learnt: from then on the canceller's hold on it is watched block by block.
    // The doubt with its blocks, those that predicted and their fit; whether the canceller lost
    // the room, the delay found for it, and whether the alignment moved there keeping the room's
    // shape; the last block's fit and microphone, the microphone's sound of late, the room's echo;
    // when the room was lost (block and microphone sample); the run of blocks that fit since, with
    // the microphone, what the canceller left and the fit over the run.
    bool roomLearnt_ = false;
    bool roomLost_ = false;
    bool doubt_ = false;
    int doubtFor_ = 0;
    int doubtBlocks_ = 0;
    double doubtProduct_ = 0, doubtPredicted_ = 0;
    bool movedWhole_ = false;
    std::optional<Candidate> roomCandidate_;
    EchoCanceller::Fit previousFit_;
    double previousMic_ = 0;
    double micRecent_ = 0;
    double heardRecent_ = 0, playedRecent_ = 0, echoGain_ = 0;
    std::int64_t lostAt_ = 0;
    std::int64_t lostFrom_ = 0;
    int heldBlocks_ = 0;
    double heldMic_ = 0, heldLeft_ = 0, heldProduct_ = 0, heldPredicted_ = 0;
    int blocksSinceRoomSearch_ = 0;
    // The microphone sample from which the room found by the last such search certainly held.
    std::int64_t roomFrom_ = 0;
    std::int64_t blocks_ = 0;
    std::int64_t speakerBlocks_ = 0;
    Report report_;
    bool keepingLevels_ = false;
    // The levels of the blocks processed whose cleaned sound the canceller has not given yet, and
    // of those it has.
    std::vector<EchoOnlyGate::Levels> processedLevels_;
    std::vector<EchoOnlyGate::Levels> levels_;
    // The delay search's transforms, planned here rather than on the microphone's thread.
    EchoFFT smallSearch_{131072};
    EchoFFT largeSearch_{262144};
    EchoFFT roomSearch_{32768};
};

}  // namespace corvane::echo
