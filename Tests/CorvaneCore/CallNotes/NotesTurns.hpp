/*
 * Builds small transcripts and sets of turn numbers for tests, so that a cited S3 can be matched
 * by hand to the third text given.
 */
#pragma once

#include <string>
#include <vector>

#include "CallNotes/MeetingLedger.hpp"
#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane::test {

// Turns numbered from 1, each ten seconds long, "You" for the person and "Them" otherwise.
struct TurnText {
    MeetingSpeaker speaker;
    std::string text;
};

inline std::vector<NumberedTranscript::Turn> numberedTurns(const std::vector<TurnText>& given) {
    std::vector<NumberedTranscript::Turn> turns;
    for (size_t i = 0; i < given.size(); ++i) {
        NumberedTranscript::Turn turn;
        turn.id = static_cast<int64_t>(i) + 1;
        turn.speaker = given[i].speaker;
        turn.label = given[i].speaker == MeetingSpeaker::me ? "You" : "Them";
        // Starts are ten seconds apart and counted from zero, so the third text becomes turn 3,
        // from 20 to 29. Tests that expect a time rely on this.
        turn.start = 10.0 * static_cast<double>(i);
        turn.end = turn.start + 9;
        turn.text = given[i].text;
        turns.push_back(turn);
    }
    return turns;
}

inline std::vector<NumberedTranscript::Turn> themSaying(const std::vector<std::string>& texts) {
    std::vector<TurnText> given;
    for (const auto& text : texts) given.push_back({MeetingSpeaker::them, text});
    return numberedTurns(given);
}

// Both ends are included: 5 and 10 give six numbers, and a first above last gives an empty set.
inline std::set<int64_t> turnsFrom(int64_t first, int64_t last) {
    std::set<int64_t> made;
    for (auto n = first; n <= last; ++n) made.insert(n);
    return made;
}

}  // namespace corvane::test
