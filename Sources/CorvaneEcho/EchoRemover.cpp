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
        if (keepingLevels_) {
            // Sure of the room once a delay is agreed, no other one is waiting to be confirmed and
            // the canceller had time to learn it.
            const bool settled = found_ && !candidate_ && blocks_ - realignedAt_ >= learningBlocks;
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
    lag_ = estimate.lag;
    agreed_ = estimate.lag;
    found_ = true;
    lockStrength_ = estimate.strength;
    candidate_.reset();
    ++report_.realigned;
    realignedAt_ = blocks_;
    canceller_.forgetTheRoom();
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
    const double heard = canceller_.heard();
    // Either sum at 0 gives 0 dB: a silent microphone beside playing speakers must not log −∞.
    auto ratio = [heard](double left) { return heard > 0 && left > 0 ? 10.0 * std::log10(heard / left) : 0.0; };
    report.filterDB = ratio(canceller_.leftAfterFilter());
    report.totalDB = ratio(canceller_.leftAfterAll());
    report.wipes = canceller_.wipes();
    report.passedThrough = canceller_.passedThrough();
    return report;
}

}  // namespace corvane::echo
