#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "Island/CorvaneSound.hpp"
#include "SoundRules/SoundRules.hpp"

namespace corvane {

class DefaultsStore;
class Moments;

// The feedback sounds: listens to the moments that have a sound, applies the person's level and the
// overlap rule, and plays the files through the desktop's sound server (libcanberra on PulseAudio).
// Every effect is a function the caller may replace, so the rules run without audio or real time.
// Main thread only.
class Sounds final : public QObject {
public:
    struct Options {
        std::function<SoundLevel()> level;                         // default: level() of the given defaults
        std::function<std::string()> needsYouChoice;               // default: the agents' stored choice, else "Corvane"
        std::function<Date()> clock;                               // default: Date::now
        std::function<double(const std::string&)> length;          // default: Sounds::length
        std::function<void(const std::string&)> play;              // default: Sounds::play
        std::function<void(double, std::function<void()>)> later;  // default: a main-thread timer
    };

    // The level and the needs-you choice are read from `defaults` at each sound unless the options
    // give them.
    Sounds(Moments& moments, const DefaultsStore& defaults, Options options = {}, QObject* parent = nullptr);

    // The own needs-you sound among the offered choices.
    static constexpr std::string_view ownChoice = "Corvane";
    // The needs-you sounds offered to the person, in the order they are offered.
    static const std::vector<std::string_view>& offeredNames();
    // The name of the file to play for a sound: the own file, or for needs-you the person's choice.
    static std::string name(CorvaneSound sound, std::string_view needsYouChoice);

    // The level from "feel.sounds" and the earlier needs-you switch "agents.gateSound".
    static SoundLevel level(const DefaultsStore& defaults);
    // The person's choice of level; once stored it outweighs the earlier switch.
    static void setLevel(DefaultsStore& defaults, SoundLevel level);
    // The stored needs-you choice, "agents.gateSoundName"; the own sound when none is stored.
    static std::string needsYouChoice(const DefaultsStore& defaults);

    // The file of a sound name, looked up in one fixed table: the own sounds in `ownFolders()`, and
    // each offered name's file of the freedesktop sound theme. Any other name has no file: a name
    // never becomes a path.
    static std::optional<std::filesystem::path> url(std::string_view name);
    // Where the own sounds are: <prefix>/share/corvane/sounds beside the program's bin folder (the
    // build tree has the same layout).
    static std::vector<std::filesystem::path> ownFolders();

    // Plays a sound by name through the sound server; logs when there is no file or it fails.
    static void play(const std::string& name);
    // A sound's length in seconds, read once per name; 0.5 s when it has no readable file.
    static double length(const std::string& name);

    int turn() const { return turn_; }
    const SoundOverlap& overlap() const { return overlap_; }

private:
    void react(CorvaneSound sound);

    Options options_;
    SoundOverlap overlap_;
    int turn_ = 0;
};

}  // namespace corvane
