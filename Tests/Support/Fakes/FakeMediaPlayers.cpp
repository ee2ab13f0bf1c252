/*
 * Answers media player calls from the tables a test fills. A fetch answers inside the call or
 * waits in a list, while volume reads and writes wait until answerVolumes(). What a held call
 * answers is worked out at its release, so a test can change or quit a player in between.
 */
#include "Support/Fakes/FakeMediaPlayers.hpp"

namespace corvane::test {

void FakeMediaPlayers::gives(MediaPlayerKind kind, MediaFetch fetch) {
    players[kind].running = true;
    players[kind].fetch = std::move(fetch);
}

void FakeMediaPlayers::quits(MediaPlayerKind kind) {
    players[kind].running = false;
    // A later gives() starts from a clean fetch; the application and installed settings outlive
    // the quit.
    players[kind].fetch = MediaFetch::nothing();
}

void FakeMediaPlayers::answerHeld() {
    // The list is taken away first, so a callback that fetches again while answers are held adds
    // to a new list, not the one being walked, and waits for the next call.
    auto held = std::move(held_);
    held_.clear();
    for (auto& [kind, done] : held) done(current(kind));
}

int FakeMediaPlayers::totalFetches() const {
    int total = 0;
    for (const auto& [kind, count] : fetches) total += count;
    return total;
}

MediaFetch FakeMediaPlayers::current(MediaPlayerKind player) const {
    const auto found = players.find(player);
    if (found == players.end() || !found->second.running) return MediaFetch::nothing();
    return found->second.fetch;
}

bool FakeMediaPlayers::isRunning(MediaPlayerKind player) const {
    const auto found = players.find(player);
    return found != players.end() && found->second.running;
}

void FakeMediaPlayers::fetch(MediaPlayerKind player, std::function<void(MediaFetch)> done) {
    ++fetches[player];
    if (holdAnswers) {
        held_.emplace_back(player, std::move(done));
        return;
    }
    done(current(player));
}

void FakeMediaPlayers::send(MediaPlayerKind player, const MediaCommand& command, std::function<void()> done) {
    sent.emplace_back(player, command);
    done();
}

void FakeMediaPlayers::bringToFront(MediaPlayerKind player, std::function<void(bool)> done) {
    raised.push_back(player);
    done(isRunning(player));
}

bool FakeMediaPlayers::open(MediaPlayerKind player, const std::optional<std::string>& appId) {
    opened.emplace_back(player, appId);
    // A player the test never mentioned gets an entry here with its defaults: installed, so
    // opening succeeds, but still not running.
    return players[player].installed;
}

std::optional<MediaPlayers::Application> FakeMediaPlayers::application(MediaPlayerKind player) const {
    if (!isRunning(player)) return std::nullopt;
    // at() cannot throw, because isRunning() has just found the entry.
    return players.at(player).application;
}

size_t FakeMediaPlayers::answerVolumes() {
    auto held = std::move(heldVolumes_);
    heldVolumes_.clear();
    for (auto& answer : held) answer();
    return held.size();
}

void FakeMediaPlayers::volume(MediaPlayerKind player, std::function<void(VolumeAnswer)> done) {
    ++volumeReads;
    heldVolumes_.push_back([this, player, done = std::move(done)] {
        if (!isRunning(player)) return done({});
        if (auto trouble = volumeTrouble.find(player); trouble != volumeTrouble.end())
            return done({trouble->second, std::nullopt});
        // A player with no volume set still answers ok, but without a level.
        const auto level = volumes.find(player);
        done({VolumeAnswer::Status::ok, level == volumes.end() ? std::nullopt : std::optional(level->second)});
    });
}

void FakeMediaPlayers::setVolume(MediaPlayerKind player, double volume, std::function<void(VolumeAnswer)> done) {
    // The write is recorded when asked, yet the level moves on release and only without trouble.
    // With a level of 0.4, a read followed by a write of 0.8 answers 0.4 and leaves 0.8.
    volumeWrites.emplace_back(player, volume);
    heldVolumes_.push_back([this, player, volume, done = std::move(done)] {
        if (!isRunning(player)) return done({});
        if (auto trouble = volumeTrouble.find(player); trouble != volumeTrouble.end())
            return done({trouble->second, std::nullopt});
        volumes[player] = volume;
        done({VolumeAnswer::Status::ok, std::nullopt});
    });
}

}  // namespace corvane::test
