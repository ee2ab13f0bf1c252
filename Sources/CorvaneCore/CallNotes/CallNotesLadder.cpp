/*
 * Picks the next attempt after a failed model call and records the time spans that were given up.
 * Asking again and reading as plain text each take one from the shared extrasLeft, while halving
 * costs nothing there and is bounded by the split count. The coverage part joins failures until
 * written() clears lastFailed.
 */
#include "CallNotes/CallNotesLadder.hpp"

#include <algorithm>

namespace corvane {

CallNotesLadder::Step CallNotesLadder::next(Failure after, int64_t splits, bool retried, bool canHalve) {
    switch (after) {
        case Failure::tooLong:
            return canHalve && splits < maximumSplits ? Step::halve : Step::giveUp;
        case Failure::language:
            return Step::giveUp;
        // With two extras left, a first garbled reply gives again and leaves one. If the repeat is
        // garbled too, the case falls through: halve while splits is below failureSplits,
        // otherwise plainText with the last extra, then giveUp.
        case Failure::garbled:
            if (!retried && extrasLeft > 0) {
                --extrasLeft;
                return Step::again;
            }
            [[fallthrough]];
        case Failure::refused:
            if (canHalve && splits < failureSplits) return Step::halve;
            if (extrasLeft > 0) {
                --extrasLeft;
                return Step::plainText;
            }
            return Step::giveUp;
    }
    return Step::giveUp;
}

// The bounds may come in either order. failed(0, 60) then failed(60, 120) leaves one stretch from
// 0 to 120; a written() between them leaves two.
void CallNotesCoverage::failed(double from, double to) {
    const double low = std::min(from, to);
    const double high = std::max(from, to);
    if (lastFailed && !stretches.empty()) {
        auto& last = stretches.back();
        last.start = std::min(low, last.start);
        last.end = std::max(high, last.end);
    } else {
        stretches.push_back({low, high});
    }
    lastFailed = true;
}

std::vector<MeetingNotes::Stretch> CallNotesCoverage::unwritten() const {
    return MeetingNotes::Stretch::merged(stretches);
}

std::string_view toString(CallNotesLadder::Failure failure) {
    switch (failure) {
        case CallNotesLadder::Failure::tooLong:
            return "tooLong";
        case CallNotesLadder::Failure::garbled:
            return "garbled";
        case CallNotesLadder::Failure::refused:
            return "refused";
        case CallNotesLadder::Failure::language:
            return "language";
    }
    return "garbled";
}

std::string_view toString(CallNotesLadder::Step step) {
    switch (step) {
        case CallNotesLadder::Step::again:
            return "again";
        case CallNotesLadder::Step::halve:
            return "halve";
        case CallNotesLadder::Step::plainText:
            return "plainText";
        case CallNotesLadder::Step::giveUp:
            return "giveUp";
    }
    return "giveUp";
}

}  // namespace corvane
