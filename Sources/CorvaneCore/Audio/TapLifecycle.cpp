/*
 * Decides from the values passed in and three stored members whether a tap should start, stop or
 * hold. listened begins a rest after long silence, and evaluate later ends it, so both must be
 * called on the same object.
 */
#include "Audio/TapLifecycle.hpp"

namespace corvane {

TapLifecycle::Action TapLifecycle::countMissedRead() {
    // With the limit of 3, two missed reads hold and the third stops; a playing read in between
    // resets the count.
    if (++missedReads < missedReadsBeforeStopping) return Action::hold;
    missedReads = 0;
    onTrial = false;
    return Action::stop;
}

TapLifecycle::Action TapLifecycle::evaluate(bool enabled, bool isPlaying, bool isRunning, const Track& track) {
    if (!enabled) {
        missedReads = 0;
        resting.reset();
        onTrial = false;
        return isRunning ? Action::stop : Action::hold;
    }
    if (!resting) {
        if (isRunning && !isPlaying) return countMissedRead();
        missedReads = 0;
        if (!isRunning && isPlaying) {
            onTrial = false;
            return Action::start;
        }
        return Action::hold;
    }
    if (isRunning) {
        resting.reset();
        if (!isPlaying) return countMissedRead();
        missedReads = 0;
        return Action::hold;
    }
    if (!isPlaying) {
        // Recording the pause makes the comparison below fail on the next play, so even the same
        // track wakes the tap.
        resting = Report{false, track};
        return Action::hold;
    }
    // The same song still plays: the tap stays asleep.
    if (resting->isPlaying && resting->track == track) {
        resting = Report{true, track};
        return Action::hold;
    }
    resting.reset();
    onTrial = true;
    missedReads = 0;
    return Action::start;
}

TapLifecycle::Action TapLifecycle::listened(std::optional<double> quietFor, bool isPlaying, const Track& track) {
    if (!quietFor) {
        onTrial = false;
        return Action::hold;
    }
    // On trial, a silence of 30 is enough to stop; otherwise it takes 180.
    const double allowance = onTrial ? silenceBeforeStoppingAgain : silenceBeforeStopping;
    if (*quietFor < allowance) return Action::hold;
    missedReads = 0;
    onTrial = false;
    resting = Report{isPlaying, track};
    return Action::stop;
}

}  // namespace corvane
