#pragma once

#include <vector>

#include "Island/DropBoxValues.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// The designers give the drop box's springs as a duration and a bounce; the motion module's spring
// with that response and a damping fraction of 1 − bounce moves the same way.
Spring pocketSpring(double duration, double bounce);

// One stop of a track: the value reached `duration` seconds after the stop before, either along a
// straight line or carried there by a spring that is cut off when the stop's time is up (the next
// stop starts wherever it was).
struct PocketStop {
    double duration = 0;
    double value = 0;
    std::optional<Spring> spring;
};

// Stops played in order from a starting value; after the last one the track holds where it ended.
struct PocketTrack {
    double start = 0;
    std::vector<PocketStop> stops;

    double value(double seconds) const;
    double duration() const;
};

// How full the mascot is while a conversion runs: 0.12 after the first 0.9 s, then creeping toward
// 0.94 without arriving; 1 once the work has ended.
double pocketWorkLevel(DropBoxNote::Work work, double secondsSinceStart);

// The document that drops onto the mascot's head and pours into it when a job starts.
struct PocketPourFrame {
    double drop = -12;  // points, the document's vertical place
    double tilt = 0;    // degrees, negative turns it counter-clockwise
    double stream = 0;  // 0…1, how much of the stream shows
    double shown = 0;   // opacity of the whole drawing
    bool operator==(const PocketPourFrame&) const = default;
};

namespace PocketPour {
PocketTrack drop();
PocketTrack tilt();
PocketTrack stream();
PocketTrack shown();
// The frame `seconds` after the pour began; before it began (negative seconds) nothing shows.
PocketPourFrame frameAt(double seconds);
double duration();
}  // namespace PocketPour

// The ring of six short strokes that bursts out around the mascot when a job finishes.
namespace PocketRays {
// The animated number `seconds` after `shine` last changed, coming from `from` (where it was then).
double t(bool shine, double seconds, double from = 0);
double opacity(double t);
// Distance of each stroke's centre from the ring's centre.
double radius(double t);
inline constexpr int strokes = 6;
inline constexpr double strokeWidth = 2;
inline constexpr double strokeLength = 6;
// The direction of stroke i, in degrees clockwise from straight up.
double angle(int i);
}  // namespace PocketRays

// The little hop when a job finishes (a vertical offset) and the shake when it fails (a sideways
// one), both restarted each time the work changes; with reduce motion both stay at 0.
PocketTrack pocketHop(DropBoxNote::Work work, bool reduceMotion);
PocketTrack pocketShake(DropBoxNote::Work work, bool reduceMotion);

}  // namespace corvane
