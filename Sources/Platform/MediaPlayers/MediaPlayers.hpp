#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "Media/MediaPlayer.hpp"

namespace corvane {

// The music players the media widget follows: which of them run, what one plays, the transport
// commands, bringing one to the front and opening one again. Every answer arrives later on the
// main thread, exactly once, so that a stuck player never holds anyone up. Main thread only.
class MediaPlayers {
public:
    // The application behind a player, as far as it tells.
    struct Application {
        std::optional<std::string> appId;     // the desktop-entry id, without ".desktop"
        std::optional<std::string> name;      // the entry's Name, else the player's own name
        std::optional<std::string> iconName;  // the entry's Icon
        bool operator==(const Application&) const = default;
    };

    // What a player said to a volume read or write. A refusal means the player will not let
    // this program control it (not allowed, read-only, or it says it cannot be controlled); a
    // failure is anything else, a time-out included.
    struct VolumeAnswer {
        enum class Status { ok, refused, failed };
        Status status = Status::failed;
        std::optional<double> volume;  // a read's answer, 0…1 as the player gives it
        bool operator==(const VolumeAnswer&) const = default;
    };

    MediaPlayers() = default;
    virtual ~MediaPlayers() = default;
    MediaPlayers(const MediaPlayers&) = delete;
    MediaPlayers& operator=(const MediaPlayers&) = delete;

    virtual bool isRunning(MediaPlayerKind player) const = 0;
    // What the player plays; `nothing` when it is not running.
    virtual void fetch(MediaPlayerKind player, std::function<void(MediaFetch)> done) = 0;
    // Sends the command when the player runs (and can do it); `done` once it answered or gave up.
    virtual void send(MediaPlayerKind player, const MediaCommand& command, std::function<void()> done) = 0;
    // Brings the player's window forward; `done` says whether it did.
    virtual void bringToFront(MediaPlayerKind player, std::function<void(bool)> done) = 0;
    // Starts (or shows) the player's application; false when there is no such application.
    virtual bool open(MediaPlayerKind player, const std::optional<std::string>& appId) = 0;
    // The application of the player followed now; none while it does not run.
    virtual std::optional<Application> application(MediaPlayerKind player) const = 0;
    // The bus name of the player followed now and the process that owns it (once the bus told);
    // none while it does not run.
    struct Process {
        std::string busName;
        std::optional<pid_t> pid;
        bool operator==(const Process&) const = default;
    };
    virtual std::optional<Process> process(MediaPlayerKind player) const {
        (void)player;
        return std::nullopt;
    }
    // The player's own volume, 0…1; `failed` when it does not run.
    virtual void volume(MediaPlayerKind player, std::function<void(VolumeAnswer)> done) = 0;
    // Sets the player's own volume (0…1); `failed` when it does not run. Never launches a player.
    virtual void setVolume(MediaPlayerKind player, double volume, std::function<void(VolumeAnswer)> done) = 0;

    // A player's playback changed.
    std::function<void()> onPlaybackChanged;
    // A player was launched or quit.
    std::function<void()> onLaunchedOrQuit;
};

}  // namespace corvane
