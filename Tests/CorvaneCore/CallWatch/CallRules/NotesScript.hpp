#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MeetingStore/MeetingDraft.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// The notes commands' script lines: the parts a model answered (structured or in plain text), the
// one-letter check replies and the wrap-up answer, besides the record lines of RecordScript.
namespace corvane::callrules::notes {

struct Part {
    std::set<int64_t> shown;
    bool plain = false;
    MeetingDraft draft;              // a structured answer
    std::vector<std::string> reply;  // the lines of a plain-text answer
};

struct CheckReply {
    std::string kind;  // todo, owner, taken, decision, question
    int64_t index = 0;
    std::string reply;
};

struct NotesScript {
    std::vector<Part> parts;
    std::vector<CheckReply> checks;
    std::optional<std::string> summary;
    std::optional<std::string> title;
    std::vector<MeetingDraft::Fact> keyPoints;  // sources cite facts ("F3")
    bool wrapUp = false;                        // a summary or a key point was given
};

// Applies one notes line; false when the line is not one:
//   jot AT TEXT…                           a note the person typed
//   mark AT                                a moment the person flagged
//   part FIRST LAST                        a part that showed turns FIRST…LAST, answered in form
//   plain FIRST LAST                       the same, answered in plain text by the "> …" lines after it
//   > TEXT…                                one line of the plain-text answer
//   decision|topic SOURCES | TEXT
//   question SOURCES | TEXT [| CONTEXT]
//   todo SOURCES | TASK [| OWNER [| DUE [| OWNER,OWNER…]]]
//   check todo|owner|taken|decision|question INDEX REPLY…
//   summary TEXT… / title TEXT… / keypoint FACTS | TEXT
// SOURCES and FACTS are comma-separated labels as a model writes them, "-" for none.
// Throws watch::BadLine for a notes line it cannot read.
bool apply(const std::string& text, NotesScript& script, MeetingRecord& record);

}  // namespace corvane::callrules::notes
