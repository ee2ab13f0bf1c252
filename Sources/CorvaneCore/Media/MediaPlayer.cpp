/*
 * Ties each player kind to its stored name through one table that serves both directions, and
 * reduces a player's state to what identifies its track.
 */
#include "Media/MediaPlayer.hpp"

#include "Foundation/EnumNames.hpp"

namespace corvane {
namespace {
constexpr EnumNames<MediaPlayerKind, 2> kKindNames{{
    {MediaPlayerKind::spotify, "spotify"},
    {MediaPlayerKind::otherPlayer, "appleMusic"},
}};
}  // namespace

std::string_view toString(MediaPlayerKind kind) { return enumName(kKindNames, kind).value_or("spotify"); }

std::optional<MediaPlayerKind> parseMediaPlayerKind(std::string_view text) { return enumValue(kKindNames, text); }

const MediaPlayerState* MediaFetch::state() const {
    const auto* playing = std::get_if<Playing>(&value);
    return playing ? &playing->state : nullptr;
}

// Position, play state, length and artwork stay out, so pausing a track or getting its cover late
// does not make it another track.
std::optional<std::vector<std::string>> MediaPauseStamp::identity(const std::optional<MediaPlayerState>& state) {
    if (!state) return std::nullopt;
    return std::vector<std::string>{std::string(toString(state->player)), state->title, state->artist};
}

}  // namespace corvane
