/*
 * Builds the JSON schemas a model is asked to fill and reads its answers back, refusing an answer
 * of the wrong shape and emptying a text that mostly echoes the schema's own wording. Helpers make
 * the schema nodes, and larger records embed the schemas of smaller ones. Reading follows the same
 * nesting: fromJson calls the field readers, which return nothing for a missing or mistyped
 * property, and that failure travels up to the whole answer. The echo test takes its phrases from
 * the finished schemas, so rewording a description changes both what is asked and what counts as
 * an echo.
 */
#include "CallNotes/CallNotesRecords.hpp"

#include <algorithm>
#include <cctype>

#include "MeetingStore/MeetingText.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {
namespace records {

using Schema = nlohmann::ordered_json;
using Json = nlohmann::json;

Schema text(const char* description) { return Schema{{"type", "string"}, {"description", description}}; }

// The cap is part of the schema alone: recordsOf accepts a list of any length.
Schema list(const Schema& items, int most, const char* description) {
    return Schema{{"type", "array"}, {"items", items}, {"maxItems", most}, {"description", description}};
}

// A list of cited IDs: an item citing nothing is dropped by the ledger, so a guided answer always
// names at least one (a larger model otherwise left every list empty).
Schema citations(int most, const char* description) {
    return Schema{{"type", "array"},
                  {"items", Schema{{"type", "string"}}},
                  {"minItems", 1},
                  {"maxItems", most},
                  {"description", description}};
}

// An object of the given properties, in their order, all required and no others.
Schema object(std::vector<std::pair<const char*, Schema>> properties) {
    // ordered_json keeps insertion order, which is what holds the properties in the order given;
    // plain nlohmann::json would sort them by name.
    Schema made{{"type", "object"}, {"properties", Schema::object()}, {"required", Schema::array()}};
    for (auto& [name, property] : properties) {
        made["properties"][name] = std::move(property);
        made["required"].push_back(name);
    }
    made["additionalProperties"] = false;
    return made;
}

// Shared by CallFact and CallTodo, which cite transcript lines; key points cite facts and carry
// their own wording.
const char* const sourcesLine = "IDs of the transcript lines it comes from, like S12: the ID alone.";

// A text's words, lower case, letters and digits only.
std::vector<std::string> plainWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so an
        // accented word stays whole. Hyphens separate: "to-do" gives "to" and "do". isalnum needs
        // the unsigned value, as a negative char is undefined for it.
        if (std::isalnum(byte) || byte >= 0x80) {
            word.push_back(static_cast<char>(std::tolower(byte)));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // starts.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Walks a schema from the top down through "properties" and "items", the two places where schemas
// nest here. Only the values under "properties" are visited, so property names are not collected.
void collectDescriptions(const Schema& schema, std::vector<std::vector<std::string>>& into) {
    if (!schema.is_object()) return;
    if (const auto found = schema.find("description"); found != schema.end() && found->is_string())
        into.push_back(plainWords(found->get<std::string>()));
    if (const auto found = schema.find("properties"); found != schema.end())
        for (const auto& property : *found) collectDescriptions(property, into);
    if (const auto found = schema.find("items"); found != schema.end()) collectDescriptions(*found, into);
}

// Declared ahead of its definition because echoesADescription calls it. No schema() may lead back
// here: the list is built from the schemas, and re-entering a local static during its
// initialization is undefined.
const std::vector<std::vector<std::string>>& descriptions();

// The longest run of words the two share, in order.
size_t sharedRun(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t longest = 0;
    // Cell j holds the length of the run ending at the current word of `a` and word j of `b`. A
    // run grows only from the diagonal cell, so two rows are enough, and column 0 stays 0 so that
    // a run can start at b's first word. "one short line" against "a short line now" reaches 1,
    // then 2.
    std::vector<size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
            longest = std::max(longest, current[j]);
        }
        // The row swapped in holds old counts, but each cell from 1 up is written before it is
        // read.
        std::swap(previous, current);
    }
    return longest;
}

// Marks the words of `a` that lie in a run of at least `least` words it shares with `b`, in order.
void markSharedRuns(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t least,
                    std::vector<bool>& marked) {
    std::vector<size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
            // A run is marked back to its start once it is long enough. With `least` 4, a run over
            // words 2 to 5, counted from 0, marks nothing until i is 6, then all four. Marks are
            // only ever set, so calls for several descriptions add up in the same vector, which
            // needs one entry per word of `a`.
            if (current[j] >= least)
                for (size_t k = i - current[j]; k < i; ++k) marked[k] = true;
        }
        std::swap(previous, current);
    }
}

// Small models fill a field with the words that describe it ("One short line.", "What will be
// done, as a short instruction by Friday"), or with the words of two descriptions run together:
// such a text says nothing of the meeting.
bool echoesADescription(std::string_view text) {
    const auto words = plainWords(text);
    // A text of more than 80 words is taken as real content, which also bounds the comparison with
    // each description.
    if (words.empty() || words.size() > 80) return false;
    std::vector<bool> marked(words.size(), false);
    for (const auto& description : descriptions()) {
        const size_t run = sharedRun(words, description);
        // One description is enough if the run has four words, or all of a shorter description,
        // and covers 60 percent of the text. "One short line about budget" is still an echo (30 >=
        // 30); a sixth word frees it (30 < 36). The floor of four keeps a due date of "by Friday",
        // although its description contains that phrase.
        if (run >= std::min<size_t>(4, description.size()) && run * 10 >= words.size() * 6) return true;
        markSharedRuns(words, description, 4, marked);
    }
    // Here the descriptions count together, each word once however many runs cover it. Shared runs
    // under four words were not marked, so short common phrases do not add up to an echo.
    const auto covered = static_cast<size_t>(std::count(marked.begin(), marked.end(), true));
    return covered * 10 >= words.size() * 6;
}

// A text field; one that only repeats what the schema says of a field is read as empty.
std::optional<std::string> textOf(const Json& value, const char* key) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    auto text = found->get<std::string>();
    // An empty string, not nullopt: nullopt makes the caller refuse the whole record, so one
    // parroted field would cost the entire answer.
    if (echoesADescription(text)) return std::string();
    return text;
}

// One entry that is not a string refuses the whole list, while an empty array is accepted and
// gives an empty vector.
std::optional<std::vector<std::string>> textsOf(const Json& value, const char* key) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_array()) return std::nullopt;
    std::vector<std::string> made;
    for (const auto& entry : *found) {
        if (!entry.is_string()) return std::nullopt;
        made.push_back(entry.get<std::string>());
    }
    return made;
}

// T needs a static fromJson returning an optional T. One refused entry refuses the list and with
// it the record around it, so a partly read list is never returned.
template <typename T>
std::optional<std::vector<T>> recordsOf(const Json& value, const char* key) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_array()) return std::nullopt;
    std::vector<T> made;
    for (const auto& entry : *found) {
        auto read = T::fromJson(entry);
        if (!read) return std::nullopt;
        made.push_back(std::move(*read));
    }
    return made;
}

}  // namespace records
}  // namespace

const nlohmann::ordered_json& CallFact::schema() {
    static const auto made = records::object({
        {"text", records::text("One short line.")},
        {"sources", records::citations(4, records::sourcesLine)},
    });
    return made;
}

std::optional<CallFact> CallFact::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto text = records::textOf(value, "text");
    auto sources = records::textsOf(value, "sources");
    if (!text || !sources) return std::nullopt;
    return CallFact{std::move(*text), std::move(*sources)};
}

// The instructions for leaving a field empty are echo phrases too: an owner answered as "Empty if
// it says somebody" is read as empty.
const nlohmann::ordered_json& CallTodo::schema() {
    static const auto made = records::object({
        {"task", records::text("What will be done, as a short instruction.")},
        {"owner", records::text("Who will do it: You, or a name from the list of people, only if the transcript says "
                                "that person will do it. Empty if it says somebody or we, or nobody took it on.")},
        {"due",
         records::text("When it is due, in the words used in the meeting, like \"by Friday\". Empty if not said.")},
        {"sources", records::citations(4, records::sourcesLine)},
    });
    return made;
}

std::optional<CallTodo> CallTodo::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto task = records::textOf(value, "task");
    auto owner = records::textOf(value, "owner");
    auto due = records::textOf(value, "due");
    auto sources = records::textsOf(value, "sources");
    if (!task || !owner || !due || !sources) return std::nullopt;
    // Filled by position: task, owner and due are all strings, so reordering the members would
    // still compile and mix them up.
    return CallTodo{std::move(*task), std::move(*owner), std::move(*due), std::move(*sources)};
}

const nlohmann::ordered_json& CallPartFacts::schema() {
    static const auto made = records::object({
        {"decisions", records::list(CallFact::schema(), 5,
                                    "What the people in the meeting clearly agreed or decided. Not tasks, and not "
                                    "things only discussed.")},
        {"todos", records::list(CallTodo::schema(), 6, "Tasks somebody said they will do after the meeting.")},
        {"questions", records::list(CallFact::schema(), 4, "Questions raised and left unanswered.")},
        {"topics", records::list(CallFact::schema(), 5, "What was talked about, one short line per subject.")},
    });
    return made;
}

// All four lists must be present, but each may be empty, so four empty arrays still make a valid
// answer.
std::optional<CallPartFacts> CallPartFacts::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto decisions = records::recordsOf<CallFact>(value, "decisions");
    auto todos = records::recordsOf<CallTodo>(value, "todos");
    auto questions = records::recordsOf<CallFact>(value, "questions");
    auto topics = records::recordsOf<CallFact>(value, "topics");
    if (!decisions || !todos || !questions || !topics) return std::nullopt;
    return CallPartFacts{std::move(*decisions), std::move(*todos), std::move(*questions), std::move(*topics)};
}

// Fills the draft's types by position. The "" in a fact and the {} in a to-do hold the places of
// members the answer has no value for, so they depend on the member order of MeetingDraft. Items
// whose text the echo test emptied are passed on as well.
MeetingDraft CallPartFacts::draft() const {
    auto facts = [](const std::vector<CallFact>& given) {
        std::vector<MeetingDraft::Fact> made;
        for (const auto& fact : given) made.push_back({fact.text, fact.sources, ""});
        return made;
    };
    std::vector<MeetingDraft::Todo> tasks;
    for (const auto& todo : todos) tasks.push_back({todo.task, todo.owner, {}, todo.due, todo.sources});
    return MeetingDraft{facts(decisions), std::move(tasks), facts(questions), facts(topics)};
}

const nlohmann::ordered_json& CallKeyPoint::schema() {
    static const auto made = records::object({
        {"text", records::text("One short line.")},
        {"sources", records::citations(6, "IDs of the notes it comes from, like F3. At least one of them is a topic.")},
    });
    return made;
}

// The form of the cited IDs is not tested here; any strings are accepted.
std::optional<CallKeyPoint> CallKeyPoint::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto text = records::textOf(value, "text");
    auto sources = records::textsOf(value, "sources");
    if (!text || !sources) return std::nullopt;
    return CallKeyPoint{std::move(*text), std::move(*sources)};
}

const nlohmann::ordered_json& CallWrapUp::schema() {
    static const auto made = records::object({
        {"purpose", records::text("One full plain sentence for someone who missed it: what the meeting was for.")},
        {"outcome", records::text("One or two plain sentences on what came out of it, naming two or three of the "
                                  "decisions, to-dos or open questions from the notes by what they are. A to-do is "
                                  "still to be done, not done.")},
        {"title", records::text("A name for the meeting by what it was about, in two to six words, as someone would "
                                "file it. No quotes, no full stop, no date.")},
        {"keyPoints", records::list(CallKeyPoint::schema(), 5,
                                    "Short lines on the topics discussed, saying what the decisions, to-dos and open "
                                    "questions do not already say.")},
    });
    return made;
}

std::optional<CallWrapUp> CallWrapUp::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto purpose = records::textOf(value, "purpose");
    auto outcome = records::textOf(value, "outcome");
    auto title = records::textOf(value, "title");
    auto keyPoints = records::recordsOf<CallKeyPoint>(value, "keyPoints");
    if (!purpose || !outcome || !title || !keyPoints) return std::nullopt;
    return CallWrapUp{std::move(*purpose), std::move(*outcome), std::move(*title), std::move(*keyPoints)};
}

namespace {
namespace records {

// The walk reaches CallFact, CallTodo and CallKeyPoint through these two schemas; a new top-level
// answer must be listed here for its wording to be recognized. CallFact's phrases come in once for
// each list using it, which repeats comparisons but changes no result.
const std::vector<std::vector<std::string>>& descriptions() {
    static const auto made = [] {
        std::vector<std::vector<std::string>> all;
        for (const Schema* schema : {&CallPartFacts::schema(), &CallWrapUp::schema()})
            collectDescriptions(*schema, all);
        return all;
    }();
    return made;
}

}  // namespace records
}  // namespace

std::string CallWrapUp::summary() const {
    const auto first = text::trimmed(purpose);
    const auto second = text::trimmed(outcome);
    // When both are empty this returns `second`, which is empty too.
    if (first.empty() || second.empty()) return first.empty() ? second : first;
    // A small model writes the same line into both: said once, the longer way.
    const auto firstKey = MeetingText::key(first);
    const auto secondKey = MeetingText::key(second);
    // Containment is tested on the keys, but the trimmed text itself is returned. Equal keys pass
    // this first test, so the purpose wins a tie.
    if (firstKey.find(secondKey) != std::string::npos) return first;
    if (secondKey.find(firstKey) != std::string::npos) return second;
    return first + ' ' + second;
}

}  // namespace corvane
