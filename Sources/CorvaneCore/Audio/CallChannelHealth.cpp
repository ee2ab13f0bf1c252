#include "Audio/CallChannelHealth.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

bool spokeWithin(const CallChannelHealth::Side& side, Date now, double limit) {
    return side.lastSpeech && now.secondsSince(*side.lastSpeech) < limit;
}

Date latestInput(const CallChannelHealth::Side& side) {
    return side.lastInput ? std::max(*side.since, *side.lastInput) : *side.since;
}

}  // namespace

bool CallChannelHealth::isMissing(const Side& side, Date now) {
    if (!side.since) return false;
    return now.secondsSince(latestInput(side)) >= quietLimit;
}

void CallChannelHealth::update(const Side& yours, const Side& theirs, bool youAreMuted, Date now) {
    if (youAreMuted || !isMissing(yours, now))
        yoursMissing = false;
    else if (spokeWithin(theirs, now, quietLimit))
        yoursMissing = true;

    if (!isMissing(theirs, now))
        theirsMissing = false;
    else if (spokeWithin(yours, now, quietLimit))
        theirsMissing = true;

    theirsNotAllowed =
        theirs.reached && theirs.since && !theirs.heardAnything && now.secondsSince(*theirs.since) >= permissionLimit;
}

void CallChannelHealth::update(const Side& room, Date now) {
    yoursMissing = room.since && now.secondsSince(latestInput(room)) >= roomLimit;
    theirsMissing = false;
    theirsNotAllowed = false;
}

std::optional<Date> CallChannelHealth::microphoneInput(std::optional<Date> lastBuffer, std::optional<Date> lastSound,
                                                       std::optional<Date> streamStartedAt) {
    if (!streamStartedAt || !lastSound || *lastSound < *streamStartedAt) return lastSound;
    return std::max(*lastSound, lastBuffer.value_or(*lastSound));
}

float CallChannelHealth::level(std::span<const float> samples) { return level(samples.data(), samples.size(), 1); }

float CallChannelHealth::level(std::span<const int16_t> samples) { return level(samples.data(), samples.size(), 1); }

float CallChannelHealth::level(const float* samples, size_t frames, size_t stride) {
    if (!samples || frames == 0) return 0;
    float sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float sample = samples[i * stride];
        sum += sample * sample;
    }
    return std::sqrt(sum / float(frames));
}

float CallChannelHealth::level(const int16_t* samples, size_t frames, size_t stride) {
    if (!samples || frames == 0) return 0;
    float sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float sample = float(samples[i * stride]) / 32767.0f;
        sum += sample * sample;
    }
    return std::sqrt(sum / float(frames));
}

bool MicRestart::shouldRestart(Date now, std::optional<Date> startedAt, std::optional<Date> lastInput,
                               bool deviceChanged) {
    if (deviceChanged) {
        wait = firstWait;
        lastTry = now;
        return true;
    }
    if (startedAt) {
        // Input stamped before this stream began belongs to the stream before it.
        const auto heard = lastInput && *lastInput >= *startedAt ? lastInput : std::nullopt;
        if (now.secondsSince(heard.value_or(*startedAt)) < stallLimit) {
            if (heard) {
                lastTry.reset();
                wait = firstWait;
            }
            return false;
        }
    }
    if (!lastTry) {
        lastTry = now;
        return true;
    }
    if (now.secondsSince(*lastTry) >= wait) {
        wait = std::min(wait * 2, longestWait);
        lastTry = now;
        return true;
    }
    return false;
}

}  // namespace corvane
