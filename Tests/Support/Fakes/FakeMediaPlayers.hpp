#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/MediaPlayers/MediaPlayers.hpp"

namespace corvane::test {

// Players that say what the test sets. Fetches answer at once unless `holdAnswers` is on; then
// they wait until answerHeld(). Commands are recorded and answered at once.
class FakeMediaPlayers final : public MediaPlayers {
public:
    struct Player {
        bool running = false;
        MediaFetch fetch = MediaFetch::nothing();
        std::optional<Application> application;
        bool installed = true;
    };

    std::map<MediaPlayerKind, Player> players;
    std::vector<std::pair<MediaPlayerKind, MediaCommand>> sent;
    std::vector<std::pair<MediaPlayerKind, std::optional<std::string>>> opened;
    std::vector<MediaPlayerKind> raised;
    std::map<MediaPlayerKind, int> fetches;
    bool holdAnswers = false;
    // Each player's own volume, and what a volume read or write answers instead of `ok` (a
    // refusal or a failure). Volume calls wait until answerVolumes(); writes are recorded.
    std::map<MediaPlayerKind, double> volumes;
    std::map<MediaPlayerKind, VolumeAnswer::Status> volumeTrouble;
    std::vector<std::pair<MediaPlayerKind, double>> volumeWrites;
    int volumeReads = 0;

    // Sets what a running player gives.
    void gives(MediaPlayerKind kind, MediaFetch fetch);
    void quits(MediaPlayerKind kind);
    // Answers every held fetch with what its player gives now.
    void answerHeld();
    size_t heldCount() const { return held_.size(); }
    // Answers every volume call made so far, in order; how many there were.
    size_t answerVolumes();
    size_t heldVolumeCount() const { return heldVolumes_.size(); }
    int totalFetches() const;

    bool isRunning(MediaPlayerKind player) const override;
    void fetch(MediaPlayerKind player, std::function<void(MediaFetch)> done) override;
    void send(MediaPlayerKind player, const MediaCommand& command, std::function<void()> done) override;
    void bringToFront(MediaPlayerKind player, std::function<void(bool)> done) override;
    bool open(MediaPlayerKind player, const std::optional<std::string>& appId) override;
    std::optional<Application> application(MediaPlayerKind player) const override;
    void volume(MediaPlayerKind player, std::function<void(VolumeAnswer)> done) override;
    void setVolume(MediaPlayerKind player, double volume, std::function<void(VolumeAnswer)> done) override;

private:
    MediaFetch current(MediaPlayerKind player) const;
    std::vector<std::pair<MediaPlayerKind, std::function<void(MediaFetch)>>> held_;
    std::vector<std::function<void()>> heldVolumes_;
};

}  // namespace corvane::test
