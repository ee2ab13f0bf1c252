#pragma once

#include "Foundation/Date.hpp"

namespace corvane {

// A seek sent to the player and not yet answered. The player reports the new position only in a
// later reading, often late and sometimes never, so the model holds its own idea of the playhead
// until a reading agrees or the patience runs out.
struct MediaSeek {
    enum class Verdict { hold, confirmed, abandoned };

    static constexpr double kTolerance = 1.5;
    static constexpr double kPatience = 4;

    double target = 0;  // seconds, already within 0...duration
    Date requestedAt;

    Date deadline() const { return requestedAt.addingSeconds(kPatience); }
    double patienceRemaining(Date at) const;
    Verdict verdictWithoutReport(Date at) const;
    // Where the track should be at `at` if the seek took effect; never below 0.
    double expectedPosition(Date at, bool isPlaying) const;
    Verdict verdict(double reported, Date reportedAt, bool isPlaying, bool sameTrack) const;

    bool operator==(const MediaSeek&) const = default;
};

}  // namespace corvane
