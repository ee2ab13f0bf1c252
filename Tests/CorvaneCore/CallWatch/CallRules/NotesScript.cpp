/*
 * Reads one script line at a time into a NotesScript, or into the record for jots and marks. The
 * line's first word picks the branch. Parts come before their answers: reply and fact lines go to
 * the part added last, so the order of lines decides where an answer lands. A line that is not
 * recognised returns false, which lets the caller try another reader, while a recognised but
 * unreadable one throws.
 */
#include "NotesScript.hpp"

#include "CallRulesCommand.hpp"
#include "RecordScript.hpp"
#include "Text/Text.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::notes {
namespace {

using watch::BadLine;

// Pieces are trimmed and empty ones kept, because position carries meaning: "T1 | Send it | |
// Friday" has an empty third piece, so Friday stays in fourth place. There is at least one piece,
// even for empty text.
std::vector<std::string> cut(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const auto stop = std::min(text.find(separator, from), text.size());
        parts.push_back(text::trimmed(text.substr(from, stop - from)));
        from = stop + 1;
    }
    return parts;
}

std::vector<std::string> labels(const std::string& text) {
    // Needed because cutting empty text would give one empty label instead of none.
    if (text == "-" || text.empty()) return {};
    return cut(text, ',');
}

int64_t number(const std::string& text) {
    try {
        size_t used = 0;
        const auto value = std::stoll(text, &used);
        // The whole word must be used up, so "12x" is refused although stoll reads 12 from it.
        // Words that stoll throws on reach the same BadLine below.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw BadLine{"not a number: " + text};
}

double seconds(const std::string& text) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw BadLine{"not a time: " + text};
}

// The reference points into the vector of parts, so it holds only until another part is added.
Part& lastPart(NotesScript& script) {
    if (script.parts.empty()) throw BadLine{"an answer line before any part"};
    return script.parts.back();
}

}  // namespace

bool apply(const std::string& text, NotesScript& script, MeetingRecord& record) {
    const auto words = fields(text);
    if (words.empty()) return false;
    const auto& head = words[0];
    if (head == "jot" && words.size() >= 3) {
        record.jot(record::rest(text, 2), seconds(words[1]));
        return true;
    }
    if (head == "mark" && words.size() == 2) {
        record.mark(seconds(words[1]));
        return true;
    }
    if ((head == "part" || head == "plain") && words.size() == 3) {
        Part part;
        // Both ends are included: "part 3 5" shows turns 3, 4 and 5.
        for (auto n = number(words[1]); n <= number(words[2]); ++n) part.shown.insert(n);
        part.plain = head == "plain";
        script.parts.push_back(std::move(part));
        return true;
    }
    if (head == ">") {
        auto& part = lastPart(script);
        if (!part.plain) throw BadLine{"a plain-text line in a part answered in form"};
        part.reply.push_back(record::rest(text, 1));
        return true;
    }
    if (head == "decision" || head == "topic" || head == "question" || head == "todo") {
        const auto pieces = cut(record::rest(text, 1), '|');
        // The bar is required even when there are no sources, as in "decision - | Ship it".
        if (pieces.size() < 2) throw BadLine{head + " needs its sources, a bar and its text"};
        auto& draft = lastPart(script).draft;
        const auto sources = labels(pieces[0]);
        if (head == "todo") {
            // The draft's fields are in another order than the script's. In "T4 | Send | Ann |
            // Friday | Ann,Bob" the list of owners is piece 4 but goes in before the due text,
            // piece 3. Pieces left out become empty.
            draft.todos.push_back({pieces[1], pieces.size() > 2 ? pieces[2] : "",
                                   pieces.size() > 4 ? labels(pieces[4]) : std::vector<std::string>{},
                                   pieces.size() > 3 ? pieces[3] : "", sources});
        } else {
            MeetingDraft::Fact fact{pieces[1], sources, pieces.size() > 2 ? pieces[2] : ""};
            (head == "decision" ? draft.decisions : head == "topic" ? draft.topics : draft.questions).push_back(fact);
        }
        return true;
    }
    if (head == "check" && words.size() >= 3) {
        // The reply may be empty, since a kind and an index are enough for the line to count.
        script.checks.push_back({words[1], number(words[2]), record::rest(text, 3)});
        return true;
    }
    if (head == "summary") {
        script.summary = record::rest(text, 1);
        // Set by a summary or a key point but not by a title, so a title alone does not count as a
        // wrap-up answer.
        script.wrapUp = true;
        return true;
    }
    if (head == "title") {
        script.title = record::rest(text, 1);
        return true;
    }
    if (head == "keypoint") {
        const auto pieces = cut(record::rest(text, 1), '|');
        if (pieces.size() < 2) throw BadLine{"keypoint needs its facts, a bar and its text"};
        script.keyPoints.push_back({pieces[1], labels(pieces[0]), ""});
        script.wrapUp = true;
        return true;
    }
    return false;
}

}  // namespace corvane::callrules::notes
