#include "UtteranceCutter.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

std::size_t frames(double seconds) {
    return std::size_t(std::lround(seconds * UtteranceCutter::kRate / double(UtteranceCutter::kFrame)));
}

float levelOf(std::span<const float> samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return float(10.0 * std::log10(sum / double(samples.size()) + 1e-12));
}

}  // namespace

UtteranceCutter::UtteranceCutter(Tuning tuning)
    : tuning_(tuning),
      pauseFrames_(std::max<std::size_t>(1, frames(tuning.pauseSeconds))),
      maxSamples_(std::size_t(tuning.maxSeconds * kRate)),
      floorFrames_(std::max<std::size_t>(1, frames(tuning.floorSeconds))),
      leadFrames_(frames(tuning.leadSeconds)),
      tailFrames_(std::min(frames(tuning.tailSeconds), pauseFrames_)),
      padSamples_(frames(std::max(tuning.padSeconds, 0.0)) * kFrame),
      shortPauseFrames_(tuning.shortPauseSeconds > 0 ? std::max<std::size_t>(1, frames(tuning.shortPauseSeconds)) : 0),
      shortPauseAfter_(std::size_t(std::max(tuning.shortPauseAfterSeconds, 0.0) * kRate)),
      shortPauseSpeechFrames_(std::max<std::size_t>(std::size_t(std::max(tuning.startFrames, 1)),
                                                    frames(tuning.shortPauseSpeechSeconds))) {}

std::vector<UtteranceCutter::Utterance> UtteranceCutter::feed(std::span<const int16_t> samples) {
    for (int16_t sample : samples) {
        partial_.push_back(float(sample) / 32768.0f);
        if (partial_.size() == kFrame) {
            frame(partial_);
            partial_.clear();
        }
    }
    std::vector<Utterance> out;
    out.swap(done_);
    return out;
}

std::optional<UtteranceCutter::Utterance> UtteranceCutter::close() {
    if (!open_) return std::nullopt;
    // The samples short of a whole frame belong to it too.
    buffer_.insert(buffer_.end(), partial_.begin(), partial_.end());
    const std::size_t end = fed_ + partial_.size();
    fed_ = end;
    partial_.clear();
    energies_.clear();
    auto utterance = take(start_, end, end);
    buffer_.clear();
    base_ = end;
    open_ = false;
    run_ = 0;
    return utterance;
}

std::span<const float> UtteranceCutter::growing() const {
    if (!open_) return {};
    return std::span<const float>(buffer_).subspan(start_ - base_);
}

std::span<const float> UtteranceCutter::growingBefore() const {
    if (!open_) return {};
    return std::span<const float>(buffer_).subspan(padStart_ - base_, start_ - padStart_);
}

void UtteranceCutter::openAt(std::size_t start) {
    start_ = start;
    padStart_ = std::max(base_, start >= padSamples_ ? start - padSamples_ : 0);
    dropBefore(padStart_);
}

void UtteranceCutter::frame(std::span<const float> samples) {
    // A stream restarted after close() may not sit on a frame boundary; the buffer still starts
    // where its first frame does.
    if (buffer_.empty()) base_ = fed_;
    const float level = levelOf(samples);
    const float floor = recent_.empty() ? level : *std::min_element(recent_.begin(), recent_.end());
    recent_.push_back(level);
    if (recent_.size() > floorFrames_) recent_.pop_front();
    const bool speech = level > floor + tuning_.marginDb && level > tuning_.gateDb;

    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    energies_.push_back(level);
    const std::size_t frameStart = fed_;
    fed_ += samples.size();

    if (!open_) {
        run_ = speech ? run_ + 1 : 0;
        if (run_ >= tuning_.startFrames) {
            open_ = true;
            const std::size_t first = frameStart - std::size_t(run_ - 1) * kFrame;
            openAt(std::max(base_, first >= leadFrames_ * kFrame ? first - leadFrames_ * kFrame : 0));
            lastSpeech_ = fed_;
            sinceShortPause_ = 0;
            shortPauseFrom_ = shortPauseTo_ = 0;
        } else {
            // Only what may become the lead of an utterance, or its padding, is kept.
            const std::size_t keep = (leadFrames_ + std::size_t(tuning_.startFrames)) * kFrame + padSamples_;
            if (fed_ > base_ + keep) dropBefore(fed_ - keep);
        }
        return;
    }
    if (speech) {
        if (shortPauseFrames_ > 0 && frameStart >= lastSpeech_ + shortPauseFrames_ * kFrame) {
            shortPauseFrom_ = lastSpeech_;
            shortPauseTo_ = frameStart;
            sinceShortPause_ = 0;
        }
        if (shortPauseTo_ > shortPauseFrom_) ++sinceShortPause_;
        lastSpeech_ = fed_;
    }
    // The frames of speech after it are counted whatever falls between them, as a word's first
    // sound may flicker; a word or two alone is no reason to cut, as it would be heard alone.
    if (sinceShortPause_ >= int(shortPauseSpeechFrames_) && shortPauseFrom_ >= start_ + shortPauseAfter_) {
        // The speech goes on after a short pause: cut inside it, the tail's length after the last
        // words at most, and no further than halfway, so that the next words keep a lead of their own.
        const std::size_t quiet = (shortPauseTo_ - shortPauseFrom_) / kFrame;
        const std::size_t cut = shortPauseFrom_ + std::min(tailFrames_, quiet / 2) * kFrame;
        done_.push_back(take(start_, cut, std::min(fed_, cut + padSamples_), true));
        openAt(cut);
        sinceShortPause_ = 0;
        shortPauseFrom_ = shortPauseTo_ = 0;
        return;
    }
    if (fed_ - lastSpeech_ >= pauseFrames_ * kFrame) {
        const std::size_t end = std::min(fed_, lastSpeech_ + tailFrames_ * kFrame);
        // The pause goes on past the tail, so its padding is there already.
        done_.push_back(take(start_, end, std::min(fed_, end + padSamples_)));
        open_ = false;
        run_ = 0;
        dropBefore(end);
        return;
    }
    if (fed_ - start_ >= maxSamples_) {
        // Too long: cut where it is quietest in its second half.
        const std::size_t cut = quietestBoundary(start_ + maxSamples_ / 2, fed_);
        done_.push_back(take(start_, cut, std::min(fed_, cut + padSamples_), true));
        openAt(cut);
    }
}

UtteranceCutter::Utterance UtteranceCutter::take(std::size_t from, std::size_t to, std::size_t after,
                                                 bool cutInSpeech) {
    Utterance utterance;
    utterance.start = from;
    const auto at = [&](std::size_t sample) { return buffer_.begin() + std::ptrdiff_t(sample - base_); };
    const std::size_t before = std::clamp(padStart_, base_, from);
    utterance.before.assign(at(before), at(from));
    utterance.samples.assign(at(from), at(to));
    utterance.after.assign(at(to), at(std::max(to, after)));
    // A cut inside speech: what follows is the next utterance's from the cut on, and what went
    // before was the last one's up to it.
    utterance.beforeIsNeighbours = before < lastEnd_;
    utterance.afterIsNeighbours = cutInSpeech && after > to;
    lastEnd_ = to;
    return utterance;
}

void UtteranceCutter::dropBefore(std::size_t sample) {
    if (sample <= base_) return;
    const std::size_t count = std::min(sample - base_, buffer_.size());
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(count));
    const std::size_t whole = count / kFrame;
    energies_.erase(energies_.begin(), energies_.begin() + std::ptrdiff_t(std::min(whole, energies_.size())));
    base_ += count;
}

std::size_t UtteranceCutter::quietestBoundary(std::size_t from, std::size_t to) const {
    // The middle of the quietest 100 ms, judged by the mean level of five frames.
    const std::size_t firstFrame = (from - base_) / kFrame;
    const std::size_t lastFrame = energies_.size();
    std::size_t best = lastFrame;
    double bestLevel = 0;
    for (std::size_t f = firstFrame; f + 5 <= lastFrame; ++f) {
        double sum = 0;
        for (std::size_t k = f; k < f + 5; ++k) sum += energies_[k];
        if (best == lastFrame || sum < bestLevel) {
            best = f;
            bestLevel = sum;
        }
    }
    if (best == lastFrame) return to;
    return std::min(to, base_ + (best + 2) * kFrame);
}

}  // namespace corvane
