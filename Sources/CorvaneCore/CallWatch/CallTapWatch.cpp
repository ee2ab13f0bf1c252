/*
 * Judges at each look whether a quiet call tap should be restarted or replaced by the speakers
 * tap. The decision rests on the recent speaker results and on the restarts since the tap last had
 * sound; after useSpeakers it stays at none.
 */
#include "CallWatch/CallTapWatch.hpp"

#include <algorithm>

namespace corvane {

bool CallTapWatch::isSilentBetweenWords(std::string_view appId) {
    return std::find(silentApps.begin(), silentApps.end(), appId) != silentApps.end();
}

CallTapWatch::Action CallTapWatch::look(Date now, Date callTapSince, std::optional<Date> callTapLastSound,
                                        bool speakersSpeaking, const std::function<bool()>& callAppPlaying,
                                        const std::function<bool()>& othersPlaying) {
    speaking.push_back(speakersSpeaking);
    if (speaking.size() > window) speaking.erase(speaking.begin(), speaking.end() - window);
    if (usingSpeakers) return Action::none;

    // Quiet counts from the later of the tap's start and its last sound, so a restarted tap gets
    // its full 10 s.
    const Date quietFrom = callTapLastSound ? std::max(callTapSince, *callTapLastSound) : callTapSince;
    if (callTapLastSound && now.secondsSince(*callTapLastSound) < quietLimit) {
        restarts = 0;
        restartedAt.reset();
    }
    if (now.secondsSince(quietFrom) < quietLimit) return Action::none;

    // A voice on the speakers while nothing else plays can only be the call's.
    const bool voiceOnSpeakers = size_t(std::count(speaking.begin(), speaking.end(), true)) >= speakingLooks;
    const bool speakersCase = voiceOnSpeakers && !othersPlaying();
    if (!speakersCase) {
        if (silentBetweenWords || !callAppPlaying()) return Action::none;
    }

    if (restartedAt) {
        // The speakers case waits 20 s after a restart; the other waits 20 s after the first and
        // 60 s after later ones.
        const double gap = speakersCase || restarts < 2 ? retryAfter : retryEvery;
        if (now.secondsSince(*restartedAt) < gap) return Action::none;
    }
    // One restart without success, of either kind, is enough here to give up on the call tap.
    if (speakersCase && restarts > 0) {
        usingSpeakers = true;
        return Action::useSpeakers;
    }
    ++restarts;
    restartedAt = now;
    return speakersCase ? Action::restartCallTap : Action::restartBoth;
}

std::string_view toString(CallTapWatch::Action action) {
    switch (action) {
        case CallTapWatch::Action::none:
            return "none";
        case CallTapWatch::Action::restartCallTap:
            return "restartCallTap";
        case CallTapWatch::Action::restartBoth:
            return "restartBoth";
        case CallTapWatch::Action::useSpeakers:
            return "useSpeakers";
    }
    return "none";
}

}  // namespace corvane
