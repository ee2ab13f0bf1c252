#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingDraft.hpp"
#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {

class MeetingPeople;

// The plain to-do question asked of one part of a call: who said they will do what after it,
// answered as free text without line IDs (a small model copies lines or loses the rule when it
// must also cite them). Each answer line is then tied back to the turns it comes from by the
// content words they share; a line that shares too little with every turn is dropped, so the
// model's words never stand without turns to check them against.
struct SpokenTodos {
    using Turn = NumberedTranscript::Turn;

    // At most this many answer lines are read; the rest is rambling.
    static constexpr size_t lineLimit = 6;
    // A turn backs a line when they share at least this many content words.
    static constexpr size_t leastShared = 2;
    // The backing turns together must hold at least this share of the line's content words.
    static constexpr double leastCovered = 0.5;
    // A line cites at most this many turns, the best backed first.
    static constexpr size_t sourceLimit = 2;

    static constexpr std::string_view question =
        "What did each person say they will do after the meeting? Answer in up to three short sentences.";

    static const std::string& instructions();
    // The people line, the part's turns as "Label: text" lines between the transcript markers,
    // and the question.
    static std::string prompt(const std::vector<Turn>& turns, const MeetingPeople& people, size_t limit);

    // The answer's to-do lines: one per line or sentence, list marks and citations gone,
    // "nothing"-like lines and empty ones dropped, at most `lineLimit`.
    static std::vector<std::string> lines(std::string_view reply);
    // A line that starts with a turn's speaker label and a colon: the label and the text after it.
    struct Labelled {
        std::string label;
        std::string text;
    };
    static std::optional<Labelled> labelled(std::string_view line, const std::vector<Turn>& turns);
    // Whether a line gives a turn back as the transcript shows it ("Person 2: " and the turn's
    // words, or a piece of them), rather than saying what somebody will do.
    static bool copiesATurn(std::string_view line, const std::vector<Turn>& turns);
    // Whether a line under a speaker's label says "I will" or "I'll": a promise in the speaker's own
    // words, which is the answer even when it gives back the turn where it was made.
    static bool promises(std::string_view line, const std::vector<Turn>& turns);
    // Whether the answer gives transcript lines back instead of answering (at least half of its
    // lines copy turns that are no promises): then none of it is taken, as its lines would match
    // their turns word for word. A copied line in an answer is left out alone.
    static bool copiesTheTranscript(std::string_view reply, const std::vector<Turn>& turns);
    // Words that every to-do answer repeats from the question, so they tie a line to no turn.
    static const std::set<std::string>& askingWords();
    // The content words a line and a turn are compared by: meaningful words without the asking
    // words and the given names' words, cut to their stems.
    static std::set<std::string> contentWords(std::string_view text, const std::set<std::string>& leaving);
    // The turns backing one answer line, ascending; none when the line matches nothing well enough.
    static std::vector<int64_t> sources(std::string_view line, const std::vector<Turn>& turns);
    // The person a line says will do it, as written before " will " (empty when not said).
    static std::string owner(std::string_view line);
    // What is to be done, without the person said to do it: "Person 2 will send the numbers" is
    // "Send the numbers". The owner goes to the owner check, which may take it off; a wrong name
    // left in the text would stay.
    static std::string task(std::string_view line);
    // The matched lines of an answer that does not copy the transcript, as to-dos citing their
    // turns, for the ledger to check like any other. A line under a speaker's label ("Person 2: I
    // will send the numbers") is that speaker's answer: "I" is the speaker.
    static MeetingDraft draft(std::string_view reply, const std::vector<Turn>& turns);
};

}  // namespace corvane
