#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Meetings/MeetingRecord.hpp"

namespace corvane {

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
        bool operator==(const Turn&) const = default;
    };

    std::vector<Turn> turns;

    NumberedTranscript() = default;
    explicit NumberedTranscript(std::vector<Turn> turns) : turns(std::move(turns)) {}
    explicit NumberedTranscript(const MeetingRecord& record);

    // The number of words in a text by Unicode word boundaries: each segment holding a letter, a
    // digit or an ideograph counts once; blanks and punctuation do not.
    static int64_t words(std::string_view text);
    // The words of all turns.
    int64_t wordCount() const;

    bool operator==(const NumberedTranscript&) const = default;
};

}  // namespace corvane
