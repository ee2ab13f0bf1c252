#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// When the wave's sound tap starts, stops or holds: from the switch, the player's playing state,
// its track and the silence heard. After a long silence the tap rests until the player changes
// (another track, or play after a pause), and then listens on trial with a shorter allowance.
// Pure: the caller hands in what it sees.
class TapLifecycle {
public:
    enum class Action { start, stop, hold };
    using Track = std::optional<std::vector<std::string>>;

    // What the player was doing when last seen during a rest.
    struct Report {
        bool isPlaying = false;
        Track track;
        bool operator==(const Report&) const = default;
    };

    static constexpr int missedReadsBeforeStopping = 3;
    static constexpr double silenceBeforeStopping = 180;
    static constexpr double silenceBeforeStoppingAgain = 30;

    int missedReads = 0;
    std::optional<Report> resting;
    bool onTrial = false;

    bool isResting() const { return resting.has_value(); }

    // After every refresh of the player's state and every switch change.
    Action evaluate(bool enabled, bool isPlaying, bool isRunning, const Track& track);
    // On every tick of a listening tap, with how long it has heard nothing (none: it hears sound).
    Action listened(std::optional<double> quietFor, bool isPlaying, const Track& track);

    bool operator==(const TapLifecycle&) const = default;

private:
    Action countMissedRead();
};

}  // namespace corvane
