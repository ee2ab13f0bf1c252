#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {

// What a call's own lines say outright, read without a model: whether a line only checks the call
// itself ("can you hear me?"), whether a line gives a task's owner (the owner takes it on, or is
// asked by name), whether a line says a decision in so many words ("we decided …"), and whether two
// to-dos are one task in other words. A small model misreads exactly these, so the notes hold its
// answers to them.
struct SaidInTheCall {
    using Turn = NumberedTranscript::Turn;

    // A line about the call itself: a sound or microphone check, mute, sharing a screen.
    static bool isCallCheck(std::string_view text);

    // Whether the turns say that `owner` ("You", a voice's label or a person's name) will do the
    // task: a line sharing the task's words (or the line right after such a line) in which the owner
    // takes it on in the first person, or a line sharing the task's words that names the owner and
    // asks or promises it.
    static bool ownerSaid(std::string_view task, std::string_view owner, const std::vector<Turn>& turns);

    // Whether the lines a to-do cites only tell of what it says: each holds most of the task's words
    // but not the verb it starts with, and none of them (nor the line before each) asks for anything
    // or promises it. "The plumber comes on Wednesday" is no task to call the plumber.
    static bool onlyStated(std::string_view task, const std::vector<Turn>& cited, const std::vector<Turn>& around);

    // The decision a line says in so many words ("We decided the total budget is eight thousand
    // dollars." gives "The total budget is eight thousand dollars"); none when it says none.
    static std::optional<std::string> spokenDecision(std::string_view text);

    // Whether a line says that decision, with some of the item's words.
    static bool saysDecided(std::string_view item, std::string_view text);

    // Whether two to-dos name one task: most of the smaller one's words, cut to their stems, are in
    // the other.
    static bool sameTask(std::string_view a, std::string_view b);

    // The words of a task that name a time or a number and are not said in the turns: a task that
    // moves "before Friday" to "next Tuesday" is not what was said.
    static std::vector<std::string> unsaidTimes(std::string_view task, const std::vector<Turn>& turns);
};

}  // namespace corvane
