/*
 * Weighs a player's reading against the position a seek asked for: until the deadline a reading
 * that disagrees is held off, from then on it wins.
 */
#include "Media/MediaSeek.hpp"

#include <cmath>

namespace corvane {
namespace {
double flooredAtZero(double value) { return std::isnan(value) || value < 0 ? 0 : value; }
}  // namespace

double MediaSeek::patienceRemaining(Date at) const { return flooredAtZero(deadline().secondsSince(at)); }

MediaSeek::Verdict MediaSeek::verdictWithoutReport(Date at) const {
    return at >= deadline() ? Verdict::abandoned : Verdict::hold;
}

double MediaSeek::expectedPosition(Date at, bool isPlaying) const {
    if (!isPlaying) return target;
    return flooredAtZero(target + at.secondsSince(requestedAt));
}

MediaSeek::Verdict MediaSeek::verdict(double reported, Date reportedAt, bool isPlaying, bool sameTrack) const {
    if (!sameTrack) return Verdict::abandoned;
    // A reading older than the request can't show the seek's effect, so it proves nothing.
    if (reportedAt < requestedAt) return Verdict::hold;
    // With a target of 60 in a playing track, a reading 2 seconds later is expected at 62, so 60.5
    // to 63.5 confirms. This comes before the deadline test, so a late match still counts.
    if (std::abs(reported - expectedPosition(reportedAt, isPlaying)) <= kTolerance) return Verdict::confirmed;
    return reportedAt < deadline() ? Verdict::hold : Verdict::abandoned;
}

}  // namespace corvane
