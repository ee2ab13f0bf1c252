#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// The two players the media widget follows. `spotify` is Spotify's client; `otherPlayer` (stored as
// "appleMusic") stands for the desktop's other music player (whichever other MPRIS player runs).
// The order of kAllMediaPlayerKinds is the tie-break order of every rule: Spotify first.
enum class MediaPlayerKind { spotify, otherPlayer };
inline constexpr std::array<MediaPlayerKind, 2> kAllMediaPlayerKinds{MediaPlayerKind::spotify,
                                                                     MediaPlayerKind::otherPlayer};
std::string_view toString(MediaPlayerKind kind);
std::optional<MediaPlayerKind> parseMediaPlayerKind(std::string_view text);

// One reading of a player; `position` is true at `fetchedAt`. A duration of 0 or less means the
// player gives no length.
struct MediaPlayerState {
    MediaPlayerKind player = MediaPlayerKind::spotify;
    bool isPlaying = false;
    std::string title;
    std::string artist;
    std::optional<std::string> artworkURL;
    double position = 0;
    double duration = 0;
    Date fetchedAt;

    bool operator==(const MediaPlayerState&) const = default;
};

// The outcome of asking one player what it plays.
struct MediaFetch {
    struct Playing {
        MediaPlayerState state;  // may say paused
        bool operator==(const Playing&) const = default;
    };
    // No state: not running, stopped, or no usable answer.
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    // The player would not let us ask.
    struct Refused {
        bool operator==(const Refused&) const = default;
    };
    std::variant<Playing, Nothing, Refused> value = Nothing{};

    static MediaFetch playing(MediaPlayerState state) { return {Playing{std::move(state)}}; }
    static MediaFetch nothing() { return {Nothing{}}; }
    static MediaFetch refused() { return {Refused{}}; }
    const MediaPlayerState* state() const;
    bool isRefused() const { return std::holds_alternative<Refused>(value); }
    bool operator==(const MediaFetch&) const = default;
};

// A transport command for the shown player.
struct MediaCommand {
    struct Seek {
        double seconds = 0;
        bool operator==(const Seek&) const = default;
    };
    struct TogglePlay {
        bool operator==(const TogglePlay&) const = default;
    };
    struct Next {
        bool operator==(const Next&) const = default;
    };
    struct Previous {
        bool operator==(const Previous&) const = default;
    };
    std::variant<Seek, TogglePlay, Next, Previous> value = TogglePlay{};

    static MediaCommand seek(double seconds) { return {Seek{seconds}}; }
    static MediaCommand togglePlay() { return {TogglePlay{}}; }
    static MediaCommand next() { return {Next{}}; }
    static MediaCommand previous() { return {Previous{}}; }
    bool operator==(const MediaCommand&) const = default;
};

// A track's identity: the player's stored name, the title and the artist; none without a state.
// Two states show the same track when their identities are equal (two absent ones included).
namespace MediaPauseStamp {
std::optional<std::vector<std::string>> identity(const std::optional<MediaPlayerState>& state);
}

}  // namespace corvane
