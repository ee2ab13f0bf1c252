/*
 * Turns each update's microphone and other-side flags into marks, then decides from them and the
 * elapsed time whether the check is shown. A refusal overrides the timing and shows the check even
 * after it has finished.
 */
#include "CallDetection/CallStartCheck.hpp"

namespace corvane {

void CallStartCheck::update(bool micHeard, bool micRefused, bool theirsHeard, bool theirsNotAllowed,
                            bool lastCallRefused, Date now) {
    if (!startedAt) startedAt = now;
    you = micRefused ? Mark::refused : micHeard ? Mark::heard : Mark::waiting;
    // Here being heard outweighs a refusal, the reverse of the microphone's mark, so sound from
    // the other side clears what the last call left.
    if (them) them = theirsHeard ? Mark::heard : theirsNotAllowed || lastCallRefused ? Mark::refused : Mark::waiting;
    if (hasRefusal()) {
        allGoodAt.reset();
        isShowing = true;
        return;
    }
    bool finishes;
    if (you == Mark::heard && (!them || them == Mark::heard)) {
        // Both heard at 10 finishes at 15; a refusal in between makes the five seconds start
        // again.
        if (!allGoodAt) allGoodAt = now;
        finishes = now.secondsSince(*allGoodAt) >= allGoodFor;
    } else {
        finishes = now.secondsSince(*startedAt) >= giveUpAfter;
    }
    if (finishes) finished = true;
    isShowing = !finished;
}

std::string_view toString(CallStartCheck::Mark mark) {
    switch (mark) {
        case CallStartCheck::Mark::waiting:
            return "waiting";
        case CallStartCheck::Mark::heard:
            return "heard";
        case CallStartCheck::Mark::refused:
            return "refused";
    }
    return "waiting";
}

std::string_view toString(OtherSideHistory history) {
    return history == OtherSideHistory::worked ? "worked" : "refused";
}

std::optional<OtherSideHistory> parseOtherSideHistory(std::optional<std::string_view> stored) {
    // A missing value equals neither text, so it needs no test of its own.
    if (stored == "worked") return OtherSideHistory::worked;
    if (stored == "refused") return OtherSideHistory::refused;
    return std::nullopt;
}

}  // namespace corvane
