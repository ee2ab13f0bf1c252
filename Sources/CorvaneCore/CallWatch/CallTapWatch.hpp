#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// What to do about a call tap that hears nothing while the call is audible: start it again,
// start both taps again, or let the speakers tap stand in for the other side for good. Plain
// value, looked at once a second by its owner.
struct CallTapWatch {
    enum class Action { none, restartCallTap, restartBoth, useSpeakers };

    std::vector<bool> speaking;  // whether the speakers heard a voice, per look, oldest first
    std::optional<Date> restartedAt;
    int64_t restarts = 0;  // since the tap last had sound
    bool usingSpeakers = false;
    bool silentBetweenWords = false;  // the call application plays silence between words

    static constexpr size_t window = 10;
    static constexpr size_t speakingLooks = 5;
    static constexpr double quietLimit = 10;  // s
    static constexpr double retryAfter = 20;  // s
    static constexpr double retryEvery = 60;  // s

    explicit CallTapWatch(bool silentBetweenWords) : silentBetweenWords(silentBetweenWords) {}

    // The call applications that play silence between words, so that their playing does not show
    // that the tap misses sound: Discord by its identifiers on each system.
    static constexpr std::array<std::string_view, 3> silentApps{"com.hnc.Discord", "discord", "com.discordapp.Discord"};
    // Exact, case-sensitive.
    static bool isSilentBetweenWords(std::string_view appId);

    // The two questions list the system's audio streams: each is asked only when the case needs
    // it, at most once, `othersPlaying` first.
    Action look(Date now, Date callTapSince, std::optional<Date> callTapLastSound, bool speakersSpeaking,
                const std::function<bool()>& callAppPlaying, const std::function<bool()>& othersPlaying);

    bool operator==(const CallTapWatch&) const = default;
};

std::string_view toString(CallTapWatch::Action action);

}  // namespace corvane
