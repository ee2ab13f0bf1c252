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
        lastLevels_ = level;
        judge(std::move(block), level);
        // Each block leaves as soon as the blocks ahead of it are judged, before a later one
        // could count for it.
        release(out, false);
    }
    return out;
}

std::vector<float> EchoOnlyGate::finish() {
    if (!pending_.empty()) {
        // A last block the remover gave no levels for is judged by those of the block before it.
        const Levels level = levels_.empty() ? lastLevels_ : levels_.front();
        judge(std::move(pending_), level);
        pending_.clear();
    }
    levels_.clear();
    decide(true);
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
    speakersWindow_.push_back(levels.speakers);
    if (int(speakersWindow_.size()) > windowBlocks) speakersWindow_.pop_front();
    speakersSums_.push_back(std::accumulate(speakersWindow_.begin(), speakersWindow_.end(), 0.0));
    if (int(speakersSums_.size()) > speakersRecentBlocks) speakersSums_.pop_front();
    const double speakers = *std::max_element(speakersSums_.begin(), speakersSums_.end());
    const double heard = microphoneSums_.back();
    const bool alone = echoAlone(microphone, left, playing, floor_);
    if (alone && playing && speakers > 0) {
        // The canceller took the echo out: how loud the room returns the speakers.
        echoReturn_ = std::max(heard / speakers, echoReturn_ * echoReturnFall);
    }
    const bool quiet = !playing && left < floor_ * windowBlocks * noiseRatio_;
    // The room's noise alone needs no second look: it is kept whatever the speakers did.
    undecided_.push_back({index, alone, !levels.settled && !quiet, quiet, heard});
    decide(false);
    held_.push_back({std::move(samples), index});
}

void EchoOnlyGate::decide(bool all) {
    while (!undecided_.empty()) {
        const Undecided& block = undecided_.front();
        // Where the remover is unsure, the speakers' sound that made the block's echo may come in
        // a little after it: the block waits for it.
        if (block.unsure && !all && block.index + speakersAheadBlocks >= next_) break;
        bool alone = block.alone;
        if (!alone && block.unsure && block.index - lastPlayed_ < speakersBlocks) {
            const double speakers = *std::max_element(speakersSums_.begin(), speakersSums_.end());
            alone = speakers > 0 && block.heard <= echoReturn_ * speakers;
        }
        // The room's own noise while the speakers are silent is kept, but keeps no tail after it:
        // that would let the first words of the far side through.
        if (!alone) lastPerson_ = block.quiet ? std::max(lastPerson_, block.index - afterBlocks) : block.index;
        decided_ = block.index + 1;
        undecided_.pop_front();
    }
}

void EchoOnlyGate::release(std::vector<float>& into, bool all) {
    while (!held_.empty()) {
        Held& block = held_.front();
        // A block already kept by one before it need not wait for those after it: only echo alone
        // waits, so that the gate holds nothing back while the speakers are silent.
        const bool keptAlready = lastPerson_ >= block.index - afterBlocks;
        if (!all && !keptAlready && block.index + aheadBlocks >= decided_) break;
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
