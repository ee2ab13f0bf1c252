/*
 * Turns elapsed seconds into the numbers the drop box's animations draw with: offsets, angles,
 * opacities and a fill level. The timed movements are tracks read through PocketTrack::value,
 * while the fill level and the look of the rays are plain formulas. Nothing here keeps time or
 * state, so the same second gives the same picture.
 */
#include "CorvaneApp/DropBox/PocketMotion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

Spring pocketSpring(double duration, double bounce) { return {duration, 1 - bounce}; }

// Walks the stops, taking each one's length off the time, until it reaches the stop the time falls
// in. In stream() at 0.475 s the first stop has used 0.4, so 0.075 of the next 0.15 has passed and
// the value is 0.5.
double PocketTrack::value(double seconds) const {
    if (seconds < 0) return start;
    double from = start;
    double at = 0;
    for (const PocketStop& stop : stops) {
        const double local = seconds - at;
        double reached;
        if (stop.spring) {
            const double progress = springState(*stop.spring, std::clamp(local, 0.0, stop.duration)).position;
            reached = from + (stop.value - from) * progress;
        } else {
            // A stop of no length jumps to its value instead of dividing by zero.
            const double u = stop.duration > 0 ? std::clamp(local / stop.duration, 0.0, 1.0) : 1.0;
            reached = from + (stop.value - from) * u;
        }
        if (local <= stop.duration) return reached;
        // A spring cut short hands on the place it reached, not its target, so the track does not
        // jump between stops.
        from = reached;
        at += stop.duration;
    }
    return from;
}

double PocketTrack::duration() const {
    double total = 0;
    for (const PocketStop& stop : stops) total += stop.duration;
    return total;
}

double pocketWorkLevel(DropBoxNote::Work work, double t) {
    if (work != DropBoxNote::Work::going) return 1;
    if (t <= 0.9) return 0.12 * std::max(t, 0.0) / 0.9;
    // Both pieces give 0.12 at 0.9 s, so the level does not jump there; at 4.9 s it is about 0.64.
    return 0.12 + 0.82 * (1 - std::exp(-0.25 * (t - 0.9)));
}

namespace PocketPour {

PocketTrack drop() { return {-12, {{0.25, 0, pocketSpring(0.5, 0.15)}}}; }
// The flat first stop waits out the 0.25 s of drop(), so the document comes down before it tips.
PocketTrack tilt() { return {0, {{0.25, 0, {}}, {0.2, -110, pocketSpring(0.5, 0.15)}}}; }
PocketTrack stream() { return {0, {{0.4, 0, {}}, {0.15, 1, {}}, {0.25, 1, {}}, {0.1, 0, {}}}}; }
PocketTrack shown() { return {0, {{0.1, 1, {}}, {0.62, 1, {}}, {0.18, 0, {}}}}; }

PocketPourFrame frameAt(double seconds) {
    if (seconds < 0) return {};
    return {drop().value(seconds), tilt().value(seconds), stream().value(seconds), shown().value(seconds)};
}

double duration() { return std::max({drop().duration(), tilt().duration(), stream().duration(), shown().duration()}); }

}  // namespace PocketPour

namespace PocketRays {

double t(bool shine, double seconds, double from) {
    const PocketTrack track = shine ? PocketTrack{from, {{0.6, 1, {}}}} : PocketTrack{from, {{0.01, 0, {}}}};
    return track.value(seconds);
}

// Zero at both ends and 1 halfway, so a track resting at 0 or 1 leaves the rays invisible.
double opacity(double t) { return t > 0 && t < 1 ? std::sin(std::numbers::pi * t) : 0; }

double radius(double t) { return 20 + 9 * t; }

double angle(int i) { return i * 60 + 30; }

}  // namespace PocketRays

PocketTrack pocketHop(DropBoxNote::Work work, bool reduceMotion) {
    if (work == DropBoxNote::Work::finished && !reduceMotion)
        return {0, {{0.16, -7, pocketSpring(0.5, 0.15)}, {0.34, 0, pocketSpring(0.5, 0.3)}}};
    return {0, {{0.01, 0, {}}}};
}

PocketTrack pocketShake(DropBoxNote::Work work, bool reduceMotion) {
    if (work == DropBoxNote::Work::failed && !reduceMotion)
        return {0, {{0.07, -3, {}}, {0.09, 3, {}}, {0.08, -2, {}}, {0.08, 2, {}}, {0.07, 0, {}}}};
    return {0, {{0.01, 0, {}}}};
}

}  // namespace corvane
