#include "CorvaneEcho/EchoOnlyGate.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvane::echo {

EchoOnlyGate::EchoOnlyGate(double marginDB)
    : ratio_(std::pow(10.0, marginDB / 10.0)), noiseRatio_(std::pow(10.0, noiseDB / 10.0)) {}

bool EchoOnlyGate::echoAlone(double microphone, double cleaned, bool speakersPlaying, double floor) const {
    if (!speakersPlaying) return false;
    return (microphone > 0 && cleaned * ratio_ < microphone) || cleaned < floor * windowBlocks * noiseRatio_;
}

std::vector<float> EchoOnlyGate::pass(const std::vector<float>& cleaned, const std::vector<Levels>& levels) {
    pending_.insert(pending_.end(), cleaned.begin(), cleaned.end());
    levels_.insert(levels_.end(), levels.begin(), levels.end());
    std::vector<float> out;
    while (pending_.size() >= std::size_t(blockSize) && !levels_.empty()) {
        std::vector<float> block(pending_.begin(), pending_.begin() + blockSize);
        pending_.erase(pending_.begin(), pending_.begin() + blockSize);
        const Levels level = levels_.front();
        levels_.pop_front();
        judge(std::move(block), level);
        // Each block leaves as soon as the blocks ahead of it are judged, before a later one
        // could count for it.
        release(out, false);
    }
    return out;
}

std::vector<float> EchoOnlyGate::finish() {
    if (!pending_.empty()) {
        const Levels level = levels_.empty() ? Levels{} : levels_.front();
        judge(std::move(pending_), level);
        pending_.clear();
    }
    levels_.clear();
    std::vector<float> out;
    release(out, true);
    return out;
}

void EchoOnlyGate::judge(std::vector<float> samples, const Levels& levels) {
    const std::int64_t index = next_++;
    double cleaned = 0;
    for (const float value : samples) cleaned += double(value) * double(value);
    cleaned /= double(std::max<std::size_t>(samples.size(), 1));
    microphoneWindow_.push_back(levels.microphone);
    cleanedWindow_.push_back(cleaned);
    if (int(microphoneWindow_.size()) > windowBlocks) {
        microphoneWindow_.pop_front();
        cleanedWindow_.pop_front();
    }
    microphoneSums_.push_back(std::accumulate(microphoneWindow_.begin(), microphoneWindow_.end(), 0.0));
    if (int(microphoneSums_.size()) > recentBlocks) microphoneSums_.pop_front();
    const double microphone = *std::max_element(microphoneSums_.begin(), microphoneSums_.end());
    const double left = std::accumulate(cleanedWindow_.begin(), cleanedWindow_.end(), 0.0);
    floor_ = index == 0 ? std::max(cleaned, lowestFloor) : std::max(std::min(cleaned, floor_ * floorRise), lowestFloor);
    if (levels.speakers > playingFloor) lastPlayed_ = index;
    const bool playing = index - lastPlayed_ < speakersBlocks;
    if (!echoAlone(microphone, left, playing, floor_)) lastPerson_ = index;
    held_.push_back({std::move(samples), index});
}

void EchoOnlyGate::release(std::vector<float>& into, bool all) {
    while (!held_.empty()) {
        Held& block = held_.front();
        // A block already kept by one before it need not wait for those after it: only echo alone
        // waits, so that the gate holds nothing back while the speakers are silent.
        const bool keptAlready = lastPerson_ >= block.index - afterBlocks;
        if (!all && !keptAlready && block.index + aheadBlocks >= next_) break;
        const auto count = std::int64_t(block.samples.size());
        counts_.samples += count;
        if (keptAlready) {
            into.insert(into.end(), block.samples.begin(), block.samples.end());
        } else {
            into.insert(into.end(), block.samples.size(), 0.0f);
            counts_.silenced += count;
        }
        held_.pop_front();
    }
}

}  // namespace corvane::echo
