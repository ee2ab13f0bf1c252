#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MeetingStore/MeetingDraft.hpp"

namespace corvane {

// The last rung before a part is given up: the model answers the same part prompt in labelled plain
// lines ("TODO: … | Ana | Friday [S41]"), and only lines with a label of the table and the turn ids
// the two citation patterns find become a draft.
struct CallNotesPlainText {
    enum class Kind { topic, decision, todo, question };

    static constexpr size_t perKind = 6;

    static const std::string& instructions();
    // Folded label to its kind.
    static const std::map<std::string, Kind>& labels();

    static MeetingDraft read(std::string_view reply);
    // Whether some item cites a turn the part showed.
    static bool answers(const MeetingDraft& draft, const std::set<int64_t>& shown);

    // The kind and the rest after the label, or nothing.
    static std::optional<std::pair<Kind, std::string>> labelled(std::string_view line);
    // The rest's text without its citations, and the ids they held ("S12"), in the order found.
    static std::pair<std::string, std::vector<std::string>> citations(std::string_view rest);
    // The ids in one matched citation: "(S12, 13)" gives S12 and S13.
    static std::vector<std::string> ids(std::string_view citation);
    static MeetingDraft::Todo todo(std::string_view text, std::vector<std::string> sources);
    // The value after "key:" when the folded piece begins with one of the keys.
    static std::optional<std::string> value(std::string_view piece, std::string_view folded,
                                            const std::vector<std::string>& keys);
};

}  // namespace corvane
