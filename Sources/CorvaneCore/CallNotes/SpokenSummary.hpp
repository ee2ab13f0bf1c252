#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {

class MeetingPeople;

// The summary asked as a plain question when the structured wrap-up says nothing of the call: a
// small model held to a schema often fills the summary with the schema's own words or gives the
// notes back word for word, while the same model asked in plain words writes a fair one. What it
// writes is taken a sentence at a time, and a sentence naming a day, a date or a number that was
// never said is left out, as a small model invents those most.
struct SpokenSummary {
    using Turn = NumberedTranscript::Turn;

    // At most this many sentences of the answer are kept.
    static constexpr size_t sentenceLimit = 3;

    static constexpr std::string_view question =
        "What was this meeting for, and what came out of it? Answer in two or three short sentences for someone "
        "who missed it, naming the decisions, dates and tasks.";

    static const std::string& instructions();
    // The people line, the call's turns as "Label: text" lines between the transcript markers (or,
    // when they are longer than `limit`, the notes kept of it between the notes markers), and the
    // question, asking for the call's language where it is known.
    static std::string prompt(const std::vector<Turn>& turns, const std::vector<std::string>& notes,
                              const MeetingPeople& people, size_t limit, const std::optional<std::string>& language);

    // Whether a summary says nothing of its own: empty, or each of its sentences only repeats one
    // of the notes (or is repeated whole inside one).
    static bool saysNothing(std::string_view summary, const std::vector<std::string>& notes);

    // A model's text with each sentence said once: a small model runs in a loop and writes one line
    // twice over.
    static std::string onceEach(std::string_view text);

    // The answer as a summary: its prose lines (list lines and sentences that lead into a list
    // left out), at most `sentenceLimit` sentences, none naming a time or a number the turns never
    // say; empty when nothing is left.
    static std::string read(std::string_view answer, const std::vector<Turn>& turns);
};

}  // namespace corvane
