/*
 * Works out the sample format for a side's input, and settles the side's track once per quiet
 * spell of that input.
 */
#include "CorvaneApp/Meetings/NotesController/CallSideSound.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"

namespace corvane {

// A channel count of 0 or less becomes 1; samples are 32-bit floats whatever the speech format.
AnalyzerFormat CallSideSound::formatOf(const SpeechFormat& format) {
    return AnalyzerFormat{static_cast<double>(format.rate), static_cast<unsigned>(std::max(format.channels, 1)),
                          AnalyzerFormat::Sample::float32};
}

void CallSideSound::settleWhenQuiet(Date now, const std::function<void(const std::string&)>& log) {
    if (!input || !track) return;
    const auto last = input->reading().lastBuffer;
    // A millisecond's slack: dates near 1.7e9 s lose the last digits of a whole second.
    if (!last || last == settledAt || now.secondsSince(*last) < quietAfter - 1e-3) return;
    // The buffer's date marks the spell: settled for a buffer at 100, later calls do nothing until
    // one arrives at, say, 112.
    settledAt = last;
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.0f", now.secondsSince(*last));
    log(eventLine(CallSidesEvent::noSoundSettle, toString(track->speaker()), seconds));
    track->settleHeard(std::chrono::milliseconds(static_cast<int64_t>(trackLimit * 1000)));
}

}  // namespace corvane
