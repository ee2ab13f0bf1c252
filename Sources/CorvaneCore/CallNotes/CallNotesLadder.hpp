#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingNotes.hpp"

namespace corvane {

// How the on-device writer recovers when the model fails on one part: ask again, halve the part,
// read it as plain text, or give up on it. One ladder serves a whole notes run and only spends its
// budget of extra model calls.
struct CallNotesLadder {
    enum class Failure { tooLong, garbled, refused, language };
    enum class Step { again, halve, plainText, giveUp };

    static constexpr int64_t maximumSplits = 3;
    static constexpr int64_t failureSplits = 2;
    static constexpr int64_t extraCalls = 2;

    int64_t extrasLeft = extraCalls;

    explicit CallNotesLadder(int64_t extraCalls = CallNotesLadder::extraCalls) : extrasLeft(extraCalls) {}

    // `splits`: how often the failed request's text was halved already; `retried`: whether the
    // failed request was itself a repeat; `canHalve`: whether halving gives more than one piece.
    Step next(Failure after, int64_t splits, bool retried, bool canHalve);

    bool operator==(const CallNotesLadder&) const = default;
};

// The stretches of a call whose part was given up, so the notes can say what they do not cover.
struct CallNotesCoverage {
    std::vector<MeetingNotes::Stretch> stretches;
    bool lastFailed = false;

    CallNotesCoverage() = default;

    void written() { lastFailed = false; }
    // Failed parts in a row become one stretch.
    void failed(double from, double to);
    std::vector<MeetingNotes::Stretch> unwritten() const;

    bool operator==(const CallNotesCoverage&) const = default;
};

std::string_view toString(CallNotesLadder::Failure failure);
std::string_view toString(CallNotesLadder::Step step);

}  // namespace corvane
