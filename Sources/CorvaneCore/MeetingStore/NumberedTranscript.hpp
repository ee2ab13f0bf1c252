#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

struct TranscriptChunk;

// A call as every notes writer sees it: the record's lines without the person's echoes of the other
// side, grouped into turns numbered from 1 in time order.
struct NumberedTranscript {
    struct Turn {
        int64_t id = 0;
        MeetingSpeaker speaker = MeetingSpeaker::me;
        std::string label;
        double start = 0;
        double end = 0;
        std::string text;
        bool marked = false;

        // "S" and the number, as prompts show it and notes cite it.
        std::string tag() const;
        // "[S3 0:42 You]", with ", marked" before the bracket for a marked turn.
        std::string prefix() const;
        // The prefix, one blank and the text.
        std::string line() const;

        bool operator==(const Turn&) const = default;
    };

    // The chunk budget in characters of the on-device notes writer.
    static constexpr size_t chunkBudget = 4800;

    std::vector<Turn> turns;

    NumberedTranscript() = default;
    explicit NumberedTranscript(std::vector<Turn> turns) : turns(std::move(turns)) {}
    explicit NumberedTranscript(const MeetingRecord& record);

    // The number of words in a text by Unicode word boundaries: each segment holding a letter, a
    // digit or an ideograph counts once; blanks and punctuation do not.
    static int64_t words(std::string_view text);
    // The words of all turns.
    int64_t wordCount() const;

    // The turn with that number; nothing below 1 or past the last turn.
    std::optional<Turn> turn(int64_t id) const;
    static std::string tag(int64_t id);
    // A turn number as a model writes it: "[S12]", "s12", "S12." and "12" all read 12; "S12a",
    // "S0", "S 12" and "12 things" read nothing. Whether the turn exists is not checked.
    static std::optional<int64_t> id(std::string_view text);

    // One line per turn, packed into chunks within the budget.
    std::vector<TranscriptChunk> chunks(size_t budget) const;

    bool operator==(const NumberedTranscript&) const = default;
};

// A run of whole numbered lines within a character budget; a turn longer than the budget alone is
// cut into pieces that each repeat its prefix.
struct TranscriptChunk {
    struct Line {
        int64_t id = 0;
        double start = 0;
        double end = 0;
        std::string prefix;
        std::string body;

        Line() = default;
        Line(int64_t id, double start, double end, std::string prefix, std::string body)
            : id(id), start(start), end(end), prefix(std::move(prefix)), body(std::move(body)) {}
        explicit Line(const NumberedTranscript::Turn& turn);

        std::string text() const;
        bool operator==(const Line&) const = default;
    };

    std::vector<Line> lines;

    // The least budget packing accepts; a smaller one is raised to it.
    static constexpr size_t leastBudget = 300;

    // Packs lines into as few chunks as the budget allows, as even in size as it allows.
    static std::vector<TranscriptChunk> pack(const std::vector<Line>& lines, size_t budget);
    // A line within the budget, or its body cut at blanks (a word longer than the room cut hard);
    // a body without words gives no pieces.
    static std::vector<Line> pieces(const Line& line, size_t budget);

    double start() const;
    double end() const;
    std::set<int64_t> ids() const;
    // The lines' texts joined by line feeds, none at the end.
    std::string text() const;
    // A chunk the model found too large, split: two chunks for two lines or more, else its one
    // line packed again with a smaller budget.
    std::vector<TranscriptChunk> halved() const;

    bool operator==(const TranscriptChunk&) const = default;
};

}  // namespace corvane
