#include "CorvaneEcho/EchoRemover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane::echo {

namespace {

constexpr std::int64_t referenceLimit = 144000;  // 9 s
constexpr std::int64_t referenceKept = 128000;   // 8 s
constexpr std::int64_t historyLimit = 112000;    // 7 s
constexpr std::int64_t historyKept = 96000;      // 6 s
constexpr std::int64_t gapThreshold = 4800;      // 0.3 s
constexpr std::int64_t directTap = 768;          // where the direct echo falls in the canceller's taps
constexpr int maxLag = 16000;
constexpr int maxLead = 6400;
// How long the canceller takes to learn a room, in blocks (5 s).
constexpr std::int64_t learningBlocks = 312;
// Once the room is learnt, each block the speakers play is held against the canceller's
// prediction. The prediction counts where, in this block and the one before, it is at least half
// the microphone and not far under the microphone's sound of late (a quarter second, 16 blocks).
// It fits where it meets at least half of itself in the microphone: the person talking over the
// far side leaves that product as it was, while an echo that moved leaves next to nothing of it.
constexpr double fitShare = 0.5;
constexpr double fitLevel = 0.5;
constexpr double fitLoud = 0.03;
constexpr double recentFall = 0.9375;
// A block whose prediction does not fit puts the room in doubt. The doubt passes once two blocks
// or more since fit over three quarters, or once 4 blocks predicted with a fit of half or more, or
// the microphone stood more than 3 dB over the room's echo (the person), or when within 8 blocks
// fewer than 4 predicted. Otherwise the room is lost.
constexpr int doubtedBlocks = 4;
constexpr int doubtLimit = 8;
constexpr double clearedFit = 0.75;
constexpr double louderEcho = 2.0;
// The room's echo: the microphone against the speakers over about 8 blocks, followed slowly
// where the canceller holds the room.
constexpr double gainFall = 0.875;
constexpr double gainTake = 0.02;
// Lost, the room is held again after 8 blocks in a row whose prediction fits, over which the
// canceller left 15 dB less than the microphone; or, after a move that kept the room's shape or
// within a second (64 blocks) of the loss, over which the fit is within 1 dB of whole and the
// canceller took out half of the microphone (the person talking keeps the leftover up, not the
// fit).
constexpr int holdingBlocks = 8;
constexpr double holdingRatio = 31.6;
constexpr double wholeFit = 0.8;
constexpr double wholeRatio = 2.0;
constexpr std::int64_t shortLossBlocks = 64;
// While lost, the microphone's last half second is searched for the echo every 4 blocks (64 ms),
// with little room for a microphone ahead of the speakers, which the first search settled.
constexpr int roomSearchBlocks = 4;
constexpr std::int64_t roomWindow = 8000;
constexpr int roomLead = 768;

// A sample that is no number (or infinite) would stay in the filters for good and spoil every
// later block: it counts as silence.
void appendFinite(std::vector<float>& into, const std::vector<float>& samples) {
    into.reserve(into.size() + samples.size());
    for (const float value : samples) into.push_back(std::isfinite(value) ? value : 0.0f);
}

std::vector<float> finiteCopy(const std::vector<float>& samples) {
    std::vector<float> out;
    appendFinite(out, samples);
    return out;
}

float meanSquare(const float* samples, int count) {
    float sum = 0;
    for (int i = 0; i < count; ++i) sum += samples[i] * samples[i];
    return sum / float(count);
}

void dropFront(std::vector<float>& samples, std::size_t count) {
    samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(count));
}

}  // namespace

EchoRemover::EchoRemover() = default;

std::int64_t EchoRemover::clockOffset() const { return std::llround((*micOrigin_ - *referenceOrigin_) * sampleRate); }

void EchoRemover::addReference(const std::vector<float>& given, double at) {
    if (given.empty()) return;
    const std::vector<float> samples = finiteCopy(given);
    const auto count = std::int64_t(samples.size());
    if (!referenceOrigin_) {
        referenceOrigin_ = at - double(count) / sampleRate;
        referenceStart_ = 0;
    }
    const auto expectedEnd = std::int64_t(std::trunc((at - *referenceOrigin_) * sampleRate));
    const std::int64_t length = std::int64_t(reference_.size());
    std::int64_t gap = expectedEnd - (referenceStart_ + length) - count;
    if (gap <= gapThreshold) gap = 0;
    if (gap > 0 && length + gap + count > referenceLimit) {
        // Only what trimming would keep is made: a long gap is never materialised.
        const std::int64_t total = length + gap + count;
        std::vector<float> kept;
        kept.reserve(std::size_t(referenceKept));
        if (count >= referenceKept) {
            kept.assign(samples.end() - std::ptrdiff_t(referenceKept), samples.end());
        } else {
            const std::int64_t zeros = std::min(gap, referenceKept - count);
            const std::int64_t old = referenceKept - count - zeros;
            kept.assign(reference_.end() - std::ptrdiff_t(old), reference_.end());
            kept.insert(kept.end(), std::size_t(zeros), 0.0f);
            kept.insert(kept.end(), samples.begin(), samples.end());
        }
        reference_ = std::move(kept);
        referenceStart_ += total - referenceKept;
        return;
    }
    if (gap > 0) reference_.insert(reference_.end(), std::size_t(gap), 0.0f);
    reference_.insert(reference_.end(), samples.begin(), samples.end());
    if (std::int64_t(reference_.size()) > referenceLimit) {
        const auto dropped = std::int64_t(reference_.size()) - referenceKept;
        dropFront(reference_, std::size_t(dropped));
        referenceStart_ += dropped;
    }
}

std::vector<float> EchoRemover::addMicrophone(const std::vector<float>& samples, double at) {
    if (!micOrigin_ && !samples.empty()) micOrigin_ = at - double(samples.size()) / sampleRate;
    lastArrival_ = at;
    appendFinite(pending_, samples);
    return clean(true);
}

std::vector<float> EchoRemover::clean(bool waiting) {
    std::vector<float> result;
    std::vector<float> referenceBlock(static_cast<std::size_t>(n_));
    std::vector<float> output(static_cast<std::size_t>(n_));
    while (pending_.size() >= std::size_t(n_)) {
        const std::int64_t off = micDone_;
        const bool aligned = micOrigin_ && referenceOrigin_;
        std::int64_t refStart = 0;
        const std::int64_t refEnd = referenceStart_ + std::int64_t(reference_.size());
        if (aligned) {
            refStart = off + clockOffset() - lag_ + directTap;
            if (waiting && refEnd < refStart + n_ &&
                lastArrival_ - (*micOrigin_ + double(off + n_) / sampleRate) < maxWait)
                break;
        }
        const float* block = pending_.data();
        bool unmatched = false;
        bool speakers = false;
        for (int i = 0; i < n_; ++i) {
            float value = 0;
            if (aligned) {
                const std::int64_t index = refStart + i;
                if (index >= refEnd)
                    unmatched = true;
                else if (index >= referenceStart_)
                    value = reference_[std::size_t(index - referenceStart_)];
            }
            referenceBlock[std::size_t(i)] = value;
            if (value != 0.0f) speakers = true;
        }
        if (unmatched) ++report_.unmatchedBlocks;
        canceller_.process(block, referenceBlock.data(), output.data());
        micDone_ += n_;
        ++blocks_;
        if (speakers) ++speakerBlocks_;
        remember(block, off);
        watchTheRoom(block, referenceBlock.data(), speakers);
        if (keepingLevels_) {
            // Sure of the room once a delay is agreed, no other one is waiting to be confirmed and
            // the canceller had time to learn it; once learnt, while the canceller holds it.
            const bool learnt = roomLearnt_ ? !roomLost_ && !doubt_ : blocks_ - realignedAt_ >= learningBlocks;
            const bool settled = found_ && !candidate_ && !roomCandidate_ && learnt;
            processedLevels_.push_back({meanSquare(block, n_), meanSquare(referenceBlock.data(), n_), settled});
        }
        if (skipFirstBlock_) {
            skipFirstBlock_ = false;
        } else {
            result.insert(result.end(), output.begin(), output.end());
            // The output is the block before the one just given.
            if (!processedLevels_.empty()) {
                levels_.push_back(processedLevels_.front());
                processedLevels_.erase(processedLevels_.begin());
            }
        }
        dropFront(pending_, std::size_t(n_));

        ++blocksSinceSearch_;
        const std::int64_t every = measured_ ? 16000 : 8000;
        if (std::int64_t(blocksSinceSearch_) * n_ > every) {
            blocksSinceSearch_ = 0;
            searchForDelay();
        }
    }
    return result;
}

std::vector<float> EchoRemover::finish() {
    std::vector<float> result = clean(false);
    const std::size_t a = pending_.size();
    if (a > 0) {
        pending_.resize(std::size_t(n_), 0.0f);
        auto more = clean(false);
        result.insert(result.end(), more.begin(), more.end());
    }
    if (blocks_ > 0) {
        pending_.assign(std::size_t(n_), 0.0f);
        auto last = clean(false);
        const std::size_t wanted = std::min(a > 0 ? a : std::size_t(n_), last.size());
        result.insert(result.end(), last.begin(), last.begin() + std::ptrdiff_t(wanted));
        pending_.clear();
    }
    return result;
}

void EchoRemover::remember(const float* block, std::int64_t index) {
    if (history_.empty()) historyStart_ = index;
    history_.insert(history_.end(), block, block + n_);
    if (std::int64_t(history_.size()) > historyLimit) {
        const auto dropped = std::int64_t(history_.size()) - historyKept;
        dropFront(history_, std::size_t(dropped));
        historyStart_ += dropped;
    }
}

bool EchoRemover::playedFor(const std::vector<float>& samples, std::int64_t n) {
    constexpr std::size_t block = EchoCanceller::blockSize;
    if (samples.size() < block) return n <= 0;
    std::int64_t count = 0;
    for (std::size_t start = 0; start + block <= samples.size(); start += block) {
        float sum = 0;
        for (std::size_t i = start; i < start + block; ++i) sum += samples[i] * samples[i];
        if (sum / float(block) > 1e-8f) count += std::int64_t(block);
    }
    return count >= n;
}

void EchoRemover::searchForDelay() {
    if (!micOrigin_ || !referenceOrigin_) return;
    const std::int64_t c = clockOffset();
    const std::int64_t refEnd = referenceStart_ + std::int64_t(reference_.size());
    const std::int64_t end = std::min(refEnd - c - maxLead, micDone_);
    std::int64_t oldest = historyStart_;
    if (referenceStart_ > 0) oldest = std::max(oldest, referenceStart_ - c + maxLag);
    oldest = std::max(oldest, roomFrom_);
    const std::int64_t start = std::max(end - 64000, oldest);
    if (end - start < 24000) return;
    if (refEnd < end + c + maxLead) return;
    const std::int64_t refFrom = start + c - maxLag;
    std::vector<float> referenceWindow(std::size_t(end - start + maxLag + maxLead), 0.0f);
    for (std::size_t i = 0; i < referenceWindow.size(); ++i) {
        const std::int64_t index = refFrom + std::int64_t(i);
        if (index >= referenceStart_) referenceWindow[i] = reference_[std::size_t(index - referenceStart_)];
    }
    if (!playedFor(referenceWindow, 16000)) return;
    std::vector<float> micWindow(history_.begin() + std::ptrdiff_t(start - historyStart_),
                                 history_.begin() + std::ptrdiff_t(end - historyStart_));
    const int size = EchoDelay::transformSize(micWindow.size(), referenceWindow.size());
    const EchoFFT* fft = size == smallSearch_.size ? &smallSearch_ : &largeSearch_;
    const auto estimate = EchoDelay::estimate(micWindow, referenceWindow, maxLag, maxLead, fft);
    if (!estimate) return;
    judge(*estimate, start, end);
}

void EchoRemover::watchTheRoom(const float* block, const float* reference, bool speakers) {
    if (!roomLearnt_ && found_ && blocks_ - realignedAt_ >= learningBlocks) roomLearnt_ = true;
    if (!roomLearnt_ || !speakers) return;
    const auto fit = canceller_.lastFit();
    const double mic = meanSquare(block, n_) * n_;
    const double played = meanSquare(reference, n_) * n_;
    const double product = double(previousFit_.product) + fit.product;
    const double predicted = double(previousFit_.predicted) + fit.predicted;
    // The prediction counts where in both blocks it is a good part of the microphone and of its
    // sound of late.
    const auto counts = [this](double prediction, double heard) {
        return prediction > 0 && prediction >= fitLevel * heard &&
               prediction >= fitLoud * (1 - recentFall) * micRecent_;
    };
    micRecent_ = micRecent_ * recentFall + mic;
    const bool predicts = counts(previousFit_.predicted, previousMic_) && counts(fit.predicted, mic);
    previousFit_ = fit;
    previousMic_ = mic;
    const bool fits = predicts && product >= fitShare * predicted;
    // How loud the room returns the speakers, learnt where the canceller holds it: the microphone
    // much louder than that is the person talking, not the echo moving.
    heardRecent_ = heardRecent_ * gainFall + mic;
    playedRecent_ = playedRecent_ * gainFall + played;
    if (!roomLost_ && !doubt_ && fits && fit.left * holdingRatio < mic && playedRecent_ > 0)
        echoGain_ = echoGain_ > 0 ? echoGain_ * (1 - gainTake) + gainTake * heardRecent_ / playedRecent_
                                  : heardRecent_ / playedRecent_;
    const bool echoAlone = echoGain_ <= 0 || heardRecent_ <= louderEcho * echoGain_ * playedRecent_;
    if (!roomLost_) {
        // The person's words over the far side meet the prediction badly at times: a doubt that
        // passes. The room put aside at the first doubt is the one learnt.
        if (!doubt_ && predicts && fit.product < fitShare * fit.predicted) {
            canceller_.rememberTheRoom();
            doubt_ = true;
            doubtFor_ = 0;
            doubtBlocks_ = 0;
            doubtProduct_ = doubtPredicted_ = 0;
        }
        if (doubt_ && ++doubtFor_ > doubtLimit && doubtBlocks_ < doubtedBlocks) doubt_ = false;
        if (doubt_ && predicts) {
            ++doubtBlocks_;
            doubtProduct_ += fit.product;
            doubtPredicted_ += fit.predicted;
            if (doubtBlocks_ >= doubtedBlocks && (doubtProduct_ >= fitShare * doubtPredicted_ || !echoAlone)) {
                doubt_ = false;
            } else if (doubtBlocks_ >= doubtedBlocks) {
                doubt_ = false;
                roomLost_ = true;
                lostAt_ = blocks_;
                lostFrom_ = micDone_;
                movedWhole_ = false;
                heldBlocks_ = 0;
                heldMic_ = heldLeft_ = heldProduct_ = heldPredicted_ = 0;
                blocksSinceRoomSearch_ = roomSearchBlocks;
            } else if (doubtBlocks_ >= 2 && fits && doubtProduct_ >= clearedFit * doubtPredicted_) {
                doubt_ = false;
            }
        }
    } else {
        // The run of blocks whose prediction fits: a block that predicts and does not fit ends it.
        if (fits) {
            ++heldBlocks_;
            heldMic_ += mic;
            heldLeft_ += fit.left;
            heldProduct_ += fit.product;
            heldPredicted_ += fit.predicted;
        } else if (predicts) {
            heldBlocks_ = 0;
            heldMic_ = heldLeft_ = heldProduct_ = heldPredicted_ = 0;
        }
        const bool shortLoss = blocks_ - lostAt_ <= shortLossBlocks;
        const bool whole = (movedWhole_ || shortLoss) && heldProduct_ >= wholeFit * heldPredicted_ &&
                           heldProduct_ * wholeFit <= heldPredicted_ && heldLeft_ * wholeRatio < heldMic_;
        if (heldBlocks_ >= holdingBlocks && (heldLeft_ * holdingRatio < heldMic_ || whole)) {
            roomLost_ = false;
            roomCandidate_.reset();
        }
    }
    if (roomLost_ && ++blocksSinceRoomSearch_ >= roomSearchBlocks) {
        blocksSinceRoomSearch_ = 0;
        searchForMovedRoom();
    }
}

void EchoRemover::searchForMovedRoom() {
    if (!micOrigin_ || !referenceOrigin_) return;
    const std::int64_t c = clockOffset();
    const std::int64_t refEnd = referenceStart_ + std::int64_t(reference_.size());
    const std::int64_t end = std::min(refEnd - c - roomLead, micDone_);
    const std::int64_t start = end - roomWindow;
    if (start < historyStart_ || start + c - maxLag < referenceStart_) return;
    const std::int64_t refFrom = start + c - maxLag;
    std::vector<float> referenceWindow(std::size_t(roomWindow + maxLag + roomLead));
    for (std::size_t i = 0; i < referenceWindow.size(); ++i)
        referenceWindow[i] = reference_[std::size_t(refFrom + std::int64_t(i) - referenceStart_)];
    if (!playedFor(referenceWindow, roomWindow / 2)) return;
    std::vector<float> micWindow(history_.begin() + std::ptrdiff_t(start - historyStart_),
                                 history_.begin() + std::ptrdiff_t(end - historyStart_));
    const auto estimate = EchoDelay::estimate(micWindow, referenceWindow, maxLag, roomLead, &roomSearch_);
    if (!estimate || estimate->strength < clearStrength) return;
    if (std::abs(estimate->lag - lag_) <= 384) {
        // The echo is where it was, over a window mostly after the loss: the room did not move,
        // the canceller stumbled (the person talking over the far side leads its learning astray)
        // and learns the room again as it would have.
        if (!movedWhole_ && start + roomWindow / 4 >= lostFrom_) {
            roomLost_ = false;
            roomCandidate_.reset();
        }
        return;
    }
    // Only an echo clearly elsewhere counts, as a candidate the next search must find again.
    if (!roomCandidate_ || std::abs(roomCandidate_->lag - estimate->lag) > 32) {
        roomCandidate_ = Candidate{estimate->lag, end};
        return;
    }
    if (end <= roomCandidate_->end) return;
    moveTo(*estimate);
    // The long search reads on from here: its longer window holds mostly the room before.
    roomFrom_ = end;
}

void EchoRemover::moveTo(const EchoDelay::Estimate& estimate) {
    roomCandidate_.reset();
    candidate_.reset();
    lag_ = estimate.lag;
    agreed_ = estimate.lag;
    found_ = true;
    lockStrength_ = estimate.strength;
    ++report_.realigned;
    realignedAt_ = blocks_;
    if (roomLearnt_) {
        canceller_.moveTheRoom();
        roomLost_ = true;
        movedWhole_ = true;
        heldBlocks_ = 0;
        heldMic_ = heldLeft_ = heldProduct_ = heldPredicted_ = 0;
    } else {
        canceller_.forgetTheRoom();
    }
}

void EchoRemover::judge(const EchoDelay::Estimate& estimate, std::int64_t windowStart, std::int64_t windowEnd) {
    report_.strength = estimate.strength;
    lockStrength_ *= 0.95f;
    if (estimate.strength < 8.0f) return;
    ++report_.estimates;
    measured_ = estimate.lag;
    const auto agree = [&] {
        found_ = true;
        agreed_ = estimate.lag;
        lockStrength_ = std::max(lockStrength_, estimate.strength);
        candidate_.reset();
    };
    const bool clear = found_ || estimate.strength >= clearStrength;
    if (clear && std::abs(estimate.lag - lag_) <= 384) return agree();
    if (!clear || found_) {
        if (found_ && estimate.strength < 0.5f * lockStrength_) return;
        if (!candidate_ || std::abs(candidate_->lag - estimate.lag) > 32) {
            candidate_ = Candidate{estimate.lag, windowEnd};
            return;
        }
        if (windowStart < candidate_->end) return;
        // Confirmed where the alignment already stands: nothing to move.
        if (std::abs(estimate.lag - lag_) <= 384) return agree();
    }
    moveTo(estimate);
}

std::vector<EchoOnlyGate::Levels> EchoRemover::takeLevels() {
    std::vector<EchoOnlyGate::Levels> taken;
    taken.swap(levels_);
    return taken;
}

EchoRemover::Report EchoRemover::currentReport() const {
    Report report = report_;
    if (agreed_) report.delayMilliseconds = double(*agreed_) / sampleRate * 1000.0;
    report.micSeconds = double(blocks_) * n_ / sampleRate;
    report.speakersSeconds = double(speakerBlocks_) * n_ / sampleRate;
    // Either sum at 0 gives 0 dB: a silent microphone beside playing speakers must not log −∞.
    auto ratio = [](double heard, double left) {
        return heard > 0 && left > 0 ? 10.0 * std::log10(heard / left) : 0.0;
    };
    report.filterDB = ratio(canceller_.heard(), canceller_.leftAfterFilter());
    report.totalDB = ratio(canceller_.heard(), canceller_.leftAfterAll());
    report.recentDB = ratio(canceller_.recentlyHeard(), canceller_.recentlyLeft());
    report.wipes = canceller_.wipes();
    report.passedThrough = canceller_.passedThrough();
    return report;
}

}  // namespace corvane::echo
