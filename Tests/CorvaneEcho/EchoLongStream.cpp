/*
 * Streams a synthetic call through one remover in 10 ms microphone chunks and notes the longest
 * buffers it held after each. The reference follows in 100 ms chunks, 200 ms behind the
 * microphone. Both sounds repeat ten seconds of noise, so no input as long as the call is stored.
 */
#include "EchoLongStream.hpp"

#include <algorithm>
#include <ctime>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::test {

LongCallCost streamLongCall(const LongCall& call, bool timed) {
    constexpr std::size_t second = 16000;
    const std::size_t total = call.minutes * 60 * second;
    const auto micNoise = noise(10 * second, 31, 0.01f);
    const auto speakers = noise(10 * second, 32, 0.05f);
    enum class Sent { speakers, silence, nothing };
    // With the defaults, minutes 0 and 1 play, 2 to 61 send nothing, 62 and 63 play, and silence
    // follows with its first gap at minute 70. The second test relies on the first having taken
    // out the long gap.
    auto sentAt = [&](std::size_t index) {
        const std::size_t minute = index / (60 * second);
        if (minute >= call.playing && minute < call.silentUntil) return Sent::nothing;
        if (minute < call.silentUntil + call.playing) return Sent::speakers;
        return index % (600 * second) < 2 * second ? Sent::nothing : Sent::silence;
    };
    echo::EchoRemover remover;
    LongCallCost cost;
    std::vector<float> chunk(160);
    const std::vector<float> silence(1600, 0.0f);
    std::size_t referenceGiven = 0;
    const std::clock_t began = std::clock();
    for (std::size_t given = 0; given < total;) {
        std::copy_n(micNoise.begin() + std::ptrdiff_t(given % micNoise.size()), chunk.size(), chunk.begin());
        given += chunk.size();
        // The first chunk goes in once 4800 microphone samples are counted.
        while (referenceGiven + 1600 + 3200 <= given) {
            const auto sent = sentAt(referenceGiven);
            if (sent == Sent::speakers) {
                // 160000 is a multiple of 1600, so a chunk never runs past the end of the noise.
                const auto from = speakers.begin() + std::ptrdiff_t(referenceGiven % speakers.size());
                remover.addReference(std::vector<float>(from, from + 1600),
                                     50.0 + double(referenceGiven + 1600) / 16000.0);
            } else if (sent == Sent::silence) {
                remover.addReference(silence, 50.0 + double(referenceGiven + 1600) / 16000.0);
            }
            // Advances when nothing was sent too, so the next chunk's time jumps over the gap.
            referenceGiven += 1600;
        }
        // Both streams are stamped with the end of their chunk on one clock that starts at 50 s.
        cost.returned += remover.addMicrophone(chunk, 50.0 + double(given) / 16000.0).size();
        cost.given = given;
        cost.mostReference = std::max(cost.mostReference, remover.referenceLength());
        cost.mostHistory = std::max(cost.mostHistory, remover.historyLength());
        cost.mostPending = std::max(cost.mostPending, remover.pendingLength());
    }
    cost.returned += remover.finish().size();
    if (timed) cost.processorSeconds = double(std::clock() - began) / CLOCKS_PER_SEC;
    return cost;
}

}  // namespace corvane::test
