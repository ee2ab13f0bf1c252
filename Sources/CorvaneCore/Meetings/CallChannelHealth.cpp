/*
 * Judges from timestamps whether each side of a call still delivers sound, and when a silent
 * microphone stream should be started again. The two update forms set the same three flags, one
 * for a call with two sides and one for a single room. The flags and the restart waits carry over
 * between calls, so results depend on what earlier calls left.
 */
#include "Meetings/CallChannelHealth.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

bool spokeWithin(const CallChannelHealth::Side& side, Date now, double limit) {
    return side.lastSpeech && now.secondsSince(*side.lastSpeech) < limit;
}

// The side must have a since, which callers check first. Input older than it does not count, so
// the quiet time starts no earlier than since.
Date latestInput(const CallChannelHealth::Side& side) {
    return side.lastInput ? std::max(*side.since, *side.lastInput) : *side.since;
}

}  // namespace

bool CallChannelHealth::isMissing(const Side& side, Date now) {
    if (!side.since) return false;
    return now.secondsSince(latestInput(side)) >= quietLimit;
}

void CallChannelHealth::update(const Side& yours, const Side& theirs, bool youAreMuted, Date now) {
    // A missing side is flagged only if the other spoke lately. When both are quiet neither branch
    // runs and the flag keeps its last value.
    if (youAreMuted || !isMissing(yours, now))
        yoursMissing = false;
    else if (spokeWithin(theirs, now, quietLimit))
        yoursMissing = true;

    if (!isMissing(theirs, now))
        theirsMissing = false;
    else if (spokeWithin(yours, now, quietLimit))
        theirsMissing = true;

    theirsNotAllowed = theirs.since && !theirs.heardAnything && now.secondsSince(*theirs.since) >= permissionLimit;
}

void CallChannelHealth::update(const Side& room, Date now) {
    yoursMissing = room.since && now.secondsSince(latestInput(room)) >= roomLimit;
    theirsMissing = false;
    theirsNotAllowed = false;
}

std::optional<Date> CallChannelHealth::microphoneInput(std::optional<Date> lastBuffer, std::optional<Date> lastSound,
                                                       std::optional<Date> streamStartedAt) {
    // Buffers count as input only once this stream has delivered sound; until then the older sound
    // time stands, however many buffers arrive.
    if (!streamStartedAt || !lastSound || *lastSound < *streamStartedAt) return lastSound;
    return std::max(*lastSound, lastBuffer.value_or(*lastSound));
}

float CallChannelHealth::level(std::span<const float> samples) {
    if (samples.empty()) return 0;
    float sum = 0;
    for (float sample : samples) sum += sample * sample;
    return std::sqrt(sum / float(samples.size()));
}

float CallChannelHealth::level(std::span<const int16_t> samples) {
    if (samples.empty()) return 0;
    float sum = 0;
    for (int16_t raw : samples) {
        // Scaled to about -1 to 1, so that both forms give comparable levels.
        const float sample = float(raw) / 32767.0f;
        sum += sample * sample;
    }
    return std::sqrt(sum / float(samples.size()));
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
        // A new stream gets the full stall limit to deliver. Only input heard from it resets the
        // waits; merely having started keeps them, so repeated failed restarts still slow down.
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
        // The first try after a reset is immediate, then each further one doubles the wait up to
        // the longest.
        wait = std::min(wait * 2, longestWait);
        lastTry = now;
        return true;
    }
    return false;
}

}  // namespace corvane
