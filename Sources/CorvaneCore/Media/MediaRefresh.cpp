/*
 * Turns one round of player readings into what is shown: the states are gathered, one is chosen, a
 * pending seek may replace its position, and the pause time and remembered track follow from the
 * old and new states. The functions keep nothing between calls; earlier results come in as
 * arguments.
 */
#include "Media/MediaRefresh.hpp"

#include <cmath>

namespace corvane::MediaRefresh {

std::set<MediaPlayerKind> runningPlayers(const std::vector<MediaReading>& readings) {
    std::set<MediaPlayerKind> running;
    for (const auto& reading : readings) running.insert(reading.player);
    return running;
}

std::vector<MediaPlayerState> candidates(const std::vector<MediaReading>& readings) {
    std::vector<MediaPlayerState> states;
    for (const auto& reading : readings)
        if (const auto* state = reading.fetch.state()) states.push_back(*state);
    return states;
}

std::optional<MediaPlayerKind> refusalToShow(const std::vector<MediaReading>& readings) {
    if (!candidates(readings).empty()) return std::nullopt;
    for (const auto& reading : readings)
        if (reading.fetch.isRefused()) return reading.player;
    return std::nullopt;
}

std::optional<MediaPlayerState> chosenState(const std::vector<MediaPlayerState>& candidates) {
    for (const auto& state : candidates)
        if (state.isPlaying) return state;
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

std::optional<Date> newPauseTime(const std::optional<MediaPlayerState>& next,
                                 const std::optional<MediaPlayerState>& shown, std::optional<Date> pausedAt, Date now) {
    if (!next || next->isPlaying) return std::nullopt;
    // Nothing was shown before, so the pause itself was not seen: a time already known is kept,
    // else the track counts as long paused.
    if (!shown) return pausedAt.value_or(kDistantPast);
    if (shown->isPlaying) return now;
    // The same track, still paused, keeps its first pause time, so repeated refreshes do not
    // restart it. Another paused track starts at `now`.
    if (MediaPauseStamp::identity(next) == MediaPauseStamp::identity(shown)) return pausedAt.value_or(now);
    return now;
}

std::optional<DormantTrack> updatedDormant(const std::optional<MediaPlayerState>& previous,
                                           const std::optional<MediaPlayerState>& next, Date now,
                                           std::optional<std::string> appId) {
    // Only the step from a shown state to none makes a record. With both absent the result is none
    // as well, not the earlier record.
    if (next || !previous) return std::nullopt;
    return DormantTrack{previous->player, previous->title, previous->artist, previous->artworkURL, now,
                        std::move(appId)};
}

double displayPosition(std::optional<double> scrub, const std::optional<MediaPlayerState>& state, Date at) {
    if (scrub) return *scrub;
    if (!state) return 0;
    if (!state->isPlaying) return state->position;
    const double position = state->position + at.secondsSince(state->fetchedAt);
    // A position of 170 fetched 15 seconds ago in a track of 180 comes to 185 and is drawn as 180.
    if (state->duration > 0 && position > state->duration) return state->duration;
    return position;
}

double clampedPosition(double seconds, double duration) {
    if (std::isnan(seconds) || seconds < 0) return 0;
    if (duration > 0 && seconds > duration) return duration;
    return seconds;
}

Reconciled reconcile(const std::optional<MediaPlayerState>& chosen, const MediaSeek& seek,
                     const std::optional<std::vector<std::string>>& seekTrack) {
    if (!chosen) return {std::nullopt, false};
    const bool sameTrack = MediaPauseStamp::identity(chosen) == seekTrack;
    switch (seek.verdict(chosen->position, chosen->fetchedAt, chosen->isPlaying, sameTrack)) {
        case MediaSeek::Verdict::hold: {
            MediaPlayerState held = *chosen;
            // Only the position is replaced, by the one the seek should have reached at the
            // reading's own `fetchedAt`, so `displayPosition` can move on from that time as usual.
            held.position = seek.expectedPosition(chosen->fetchedAt, chosen->isPlaying);
            return {held, true};
        }
        // Either way the seek is over: the player's own position stands and `keepSeek` is false.
        case MediaSeek::Verdict::confirmed:
        case MediaSeek::Verdict::abandoned:
            break;
    }
    return {chosen, false};
}

}  // namespace corvane::MediaRefresh
