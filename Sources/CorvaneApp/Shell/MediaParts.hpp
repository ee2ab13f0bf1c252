#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"

class QNetworkAccessManager;

namespace corvane {

class ArtworkPictures;
class DefaultsStore;
class InstalledApplications;
class IslandClock;
class MediaWidgetModel;
class MprisPlayers;
class OwnerLogs;
class SoundParts;
class WindowSystem;

// The media widget as the application runs it: the music players on the session bus (with their
// own window connection to bring a player forward), the one now-playing model over them, started at
// once, and the tracks' pictures, shared by the media cards and the compact island.
class MediaParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        IslandClock* clock = nullptr;
        // Names the players' applications; outlives this object.
        InstalledApplications* installed = nullptr;
        std::function<bool()> reduceMotion;
        // The gate of wave.log; outlives this object.
        const OwnerLogs* ownerLogs = nullptr;
        // The program's one network access, for the players' pictures; outlives this object.
        QNetworkAccessManager* network = nullptr;
    };

    explicit MediaParts(Hooks hooks);
    ~MediaParts();

    MediaWidgetModel& model() { return *model_; }
    MprisPlayers& players() { return *players_; }
    ArtworkPictures& artwork() { return *artwork_; }
    // What the built-in media widget reads: its switch, whether it has a player, and its card.
    MediaWidgetSource source();

    // The mixer keeps the shown player's row, and the reactive wave hears that player through the
    // sound server, logging to wave.log. Until `forgetSound`, `sound` must live.
    void followInSound(SoundParts& sound);
    void forgetSound();

private:
    Hooks hooks_;
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<MprisPlayers> players_;
    std::unique_ptr<MediaWidgetModel> model_;
    std::unique_ptr<ArtworkPictures> artwork_;
};

}  // namespace corvane
