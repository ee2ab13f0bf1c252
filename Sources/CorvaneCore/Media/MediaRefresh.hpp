#pragma once

#include <optional>
#include <set>
#include <vector>

#include "Foundation/Date.hpp"
#include "Media/DormantTrack.hpp"
#include "Media/MediaPlayer.hpp"
#include "Media/MediaSeek.hpp"

namespace corvane {

// What one refresh learnt from the running players, asked in tie-break order.
struct MediaReading {
    MediaPlayerKind player = MediaPlayerKind::spotify;
    MediaFetch fetch;
};

// The now-playing model's rules, without the bus or the clock: each takes what it decides on.
namespace MediaRefresh {

// The moment taken for "paused long before we looked": the first state seen is already paused.
inline constexpr Date kDistantPast{-62135596800};

// The players that ran at the refresh.
std::set<MediaPlayerKind> runningPlayers(const std::vector<MediaReading>& readings);
// The states the players gave, in the readings' order.
std::vector<MediaPlayerState> candidates(const std::vector<MediaReading>& readings);
// The player shown as refusing: the first that refused, and only while no player gives a state.
std::optional<MediaPlayerKind> refusalToShow(const std::vector<MediaReading>& readings);
// The state shown: the first that plays, else the first one, else none.
std::optional<MediaPlayerState> chosenState(const std::vector<MediaPlayerState>& candidates);
// When the shown track was paused, after `shown` gives way to `next`.
std::optional<Date> newPauseTime(const std::optional<MediaPlayerState>& next,
                                 const std::optional<MediaPlayerState>& shown, std::optional<Date> pausedAt, Date now);
// The remembered track after the shown state changed from `previous` to `next`.
std::optional<DormantTrack> updatedDormant(const std::optional<MediaPlayerState>& previous,
                                           const std::optional<MediaPlayerState>& next, Date now,
                                           std::optional<std::string> appId);
// The position drawn at `at`: the scrub while dragging, else the state's position moved on while
// it plays (held at the duration when there is one).
double displayPosition(std::optional<double> scrub, const std::optional<MediaPlayerState>& state, Date at);
// A position within 0...duration (only capped while the duration is above 0); not a number is 0.
double clampedPosition(double seconds, double duration);

// A pending seek's effect on a reading the refresh chose.
struct Reconciled {
    std::optional<MediaPlayerState> state;
    bool keepSeek = false;
};
Reconciled reconcile(const std::optional<MediaPlayerState>& chosen, const MediaSeek& seek,
                     const std::optional<std::vector<std::string>>& seekTrack);

}  // namespace MediaRefresh
}  // namespace corvane
