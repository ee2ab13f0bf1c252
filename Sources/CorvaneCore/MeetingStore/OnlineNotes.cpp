/*
 * Builds the request for the online notes service, sorts its answer into reply kinds, and reads
 * the notes text into a draft. Reply::read() judges the status and the outer JSON and hands on the
 * notes as text; parse() then finds the JSON object in that text and fills the draft through the
 * small readers above it. Those readers are lenient: a missing or wrongly typed field becomes an
 * empty text or list, so one bad field doesn't cost the rest of the notes.
 */
#include "MeetingStore/OnlineNotes.hpp"

#include <algorithm>
#include <string_view>

#include "Foundation/JsonWriter.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

using Json = nlohmann::json;

// Null means the key is absent. A key holding a JSON null gives a pointer to that null, which the
// readers below treat as no text and no list. The pointer lives only as long as the object.
const Json* valueAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A string as it is, a number as its decimal text; nothing else is a text.
std::optional<std::string> textOf(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return writeJson(*value, kCompactSorted);
    return std::nullopt;
}

std::string textOr(const Json* value) { return textOf(value).value_or(std::string()); }

// Empty pieces are dropped but blanks are kept, so "S1,, S2" split at a comma gives "S1" and "
// S2".
std::vector<std::string> split(const std::string& text, std::string_view separators) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Elements that are neither text nor number are skipped, and an element is never split, even if it
// holds a comma.
std::vector<std::string> textsOfList(const Json& list) {
    std::vector<std::string> texts;
    for (const Json& element : list)
        if (auto text = textOf(&element)) texts.push_back(std::move(*text));
    return texts;
}

// Accepts one text with commas or a list. The text "A, , B" gives "A" and "B", as pieces of blanks
// alone are passed over; list elements are taken as they are, untrimmed.
std::vector<std::string> namesOf(const Json* value) {
    if (auto text = textOf(value)) {
        std::vector<std::string> names;
        for (const std::string& piece : split(*text, ",")) {
            const auto first = piece.find_first_not_of(" \t");
            if (first == std::string::npos) continue;
            const auto last = piece.find_last_not_of(" \t");
            names.push_back(piece.substr(first, last - first + 1));
        }
        return names;
    }
    if (value && value->is_array()) return textsOfList(*value);
    return {};
}

// Line ids as written: split at "," and ";" without trimming.
std::vector<std::string> sourcesOf(const Json* value) {
    if (auto text = textOf(value)) return split(*text, ",;");
    if (value && value->is_array()) return textsOfList(*value);
    return {};
}

// A bare string becomes a fact without sources or context. An object is kept even when it has no
// usable "text", so a fact's text can be empty.
std::vector<MeetingDraft::Fact> factsOf(const Json* value) {
    std::vector<MeetingDraft::Fact> facts;
    if (!value || !value->is_array()) return facts;
    for (const Json& element : *value) {
        if (element.is_string()) {
            facts.push_back({element.get<std::string>(), {}, {}});
        } else if (element.is_object()) {
            facts.push_back({textOr(valueAt(element, "text")), sourcesOf(valueAt(element, "sources")),
                             textOr(valueAt(element, "context"))});
        }
    }
    return facts;
}

// Applies a reader to each object of a list and skips other elements, so the readers passed in may
// take for granted that they get an object. The item type follows from what the reader returns.
template <class Read>
auto objectsOf(const Json* value, Read read) {
    std::vector<decltype(read(std::declval<const Json&>()))> items;
    if (!value || !value->is_array()) return items;
    for (const Json& element : *value)
        if (element.is_object()) items.push_back(read(element));
    return items;
}

MeetingDraft::Todo todoOf(const Json& object) {
    MeetingDraft::Todo todo;
    // "text" stands in whenever "task" is absent or not a text or number. An empty "task" string
    // still counts as given and isn't replaced.
    auto task = textOf(valueAt(object, "task"));
    if (!task) task = textOf(valueAt(object, "text"));
    todo.task = task.value_or(std::string());
    todo.owner = textOr(valueAt(object, "owner"));
    todo.owners = namesOf(valueAt(object, "owners"));
    todo.due = textOr(valueAt(object, "due"));
    todo.sources = sourcesOf(valueAt(object, "sources"));
    return todo;
}

OnlineNotes::Draft::Topic topicOf(const Json& object) {
    OnlineNotes::Draft::Topic topic;
    topic.title = textOr(valueAt(object, "title"));
    topic.gist = textOr(valueAt(object, "gist"));
    if (const Json* points = valueAt(object, "points"); points && points->is_array())
        for (const Json& element : *points) {
            if (element.is_string()) {
                topic.points.push_back({element.get<std::string>(), false, {}});
            } else if (element.is_object()) {
                // Only a real JSON true makes a point a decision; the string "true" or the number
                // 1 does not.
                const Json* decision = valueAt(element, "decision");
                topic.points.push_back({textOr(valueAt(element, "text")),
                                        decision && decision->is_boolean() && decision->get<bool>(),
                                        sourcesOf(valueAt(element, "sources"))});
            }
        }
    return topic;
}

OnlineNotes::Draft::Word wordOf(const Json& object) {
    return {namesOf(valueAt(object, "heard")), textOr(valueAt(object, "best")), sourcesOf(valueAt(object, "sources"))};
}

}  // namespace

// No model at all gives a default name, while a model with an unknown beginning gives none, so the
// two cases stay apart for the caller. Only the start of the name is compared, after lowering
// ASCII letters.
std::optional<std::string> OnlineNotes::maker(const std::optional<std::string>& model) {
    if (!model) return "Google's Gemini";
    std::string name = *model;
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto begins = [&](std::string_view lead) { return std::string_view(name).starts_with(lead); };
    if (begins("openai/") || begins("gpt")) return "OpenAI's GPT";
    if (begins("google/") || begins("gemini")) return "Google's Gemini";
    return std::nullopt;
}

// Counts UTF-16 code units without converting: a sequence of four bytes needs a surrogate pair and
// counts 2, a shorter one counts 1. A two-byte letter, a four-byte emoji and "a" are 7 bytes and
// give 4.
int64_t OnlineNotes::size(std::string_view text) {
    int64_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // The length test comes first so that the loop never reads past the end when a sequence is
        // cut off.
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // A byte that starts no whole sequence counts 1 and is stepped over alone, so counting
        // picks up again at the next byte and always reaches the end.
        if (!whole) {
            units += 1;
            i += 1;
            continue;
        }
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// "shape" is left out entirely when there is none, rather than sent as null. The token is part of
// the returned text.
std::string OnlineNotes::requestBody(const std::string& token, const std::string& instructions,
                                     const std::string& prompt, const std::optional<std::string>& shape) {
    nlohmann::json body = nlohmann::json::object();
    body["instructions"] = instructions;
    body["prompt"] = prompt;
    if (shape) body["shape"] = *shape;
    body["token"] = token;
    try {
        return writeJson(body, kCompactSorted);
    } catch (const std::exception&) {
        // A writer that gives up leaves the body empty, which the service refuses.
        return {};
    }
}

// The two statuses with a meaning of their own are told apart before the body is looked at. Any
// other status but 200, and a 200 whose body isn't an object with usable notes, both end as
// Unavailable. A "model" that isn't a string is ignored and doesn't spoil the reply.
OnlineNotes::Reply OnlineNotes::Reply::read(int status, std::string_view body) {
    if (status == 401) return {BadToken{}};
    if (status == 413) return {TooLarge{}};
    if (status != 200) return {Unavailable{}};
    const auto parsed = parseJson(body);
    if (!parsed || !parsed->is_object()) return {Unavailable{}};
    const auto notes = parsed->find("notes");
    if (notes == parsed->end()) return {Unavailable{}};
    std::optional<std::string> model;
    if (const auto named = parsed->find("model"); named != parsed->end() && named->is_string())
        model = named->get<std::string>();
    if (notes->is_string()) return {Notes{notes->get<std::string>(), model}};
    // Notes sent as JSON instead of as a string are written back to text, so parse() has one kind
    // of input.
    if (notes->is_array() || notes->is_object()) {
        try {
            return {Notes{writeJson(*notes, kCompactSorted), model}};
        } catch (const std::exception&) {
            return {Unavailable{}};
        }
    }
    return {Unavailable{}};
}

std::optional<OnlineNotes::Draft> OnlineNotes::parse(std::string_view text) {
    // Code fences and prose around the object fall away.
    const auto first = text.find('{');
    const auto last = text.rfind('}');
    // Also covers a "}" that stands before the first "{", where the length below would wrap
    // around.
    if (first == std::string_view::npos || last == std::string_view::npos || last <= first) return std::nullopt;
    const auto parsed = parseJson(text.substr(first, last - first + 1));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& object = *parsed;
    static constexpr const char* kNotesKeys[] = {"summary",   "decisions",  "todos",  "questions",
                                                 "keyPoints", "key_points", "topics", "wordsToCheck"};
    // At least one of these keys must be present, whatever its value. An object with only a
    // "title" is not taken for notes.
    if (std::none_of(std::begin(kNotesKeys), std::end(kNotesKeys),
                     [&](const char* key) { return object.contains(key); }))
        return std::nullopt;
    Draft draft;
    draft.summary = textOr(valueAt(object, "summary"));
    draft.lines.decisions = factsOf(valueAt(object, "decisions"));
    draft.lines.todos = objectsOf(valueAt(object, "todos"), todoOf);
    draft.lines.questions = factsOf(valueAt(object, "questions"));
    // The other spelling is read only when the preferred key is absent, not when it is unusable.
    draft.keyPoints =
        factsOf(object.contains("keyPoints") ? valueAt(object, "keyPoints") : valueAt(object, "key_points"));
    draft.title = textOr(valueAt(object, "title"));
    // Records that the key was there, even if its value is unusable and the topics list stays
    // empty.
    draft.byTopic = object.contains("topics");
    draft.topics = objectsOf(valueAt(object, "topics"), topicOf);
    draft.words = objectsOf(
        object.contains("wordsToCheck") ? valueAt(object, "wordsToCheck") : valueAt(object, "words_to_check"), wordOf);
    return draft;
}

std::string_view OnlineNotes::Reply::logName() const {
    // The numbers are positions in the variant, so its alternatives can't be reordered without
    // changing these cases. read() never produces the kind that falls to the default.
    switch (value.index()) {
        case 0:
            return "notes";
        case 1:
            return "token refused";
        case 2:
            return "too large";
        case 3:
            return "unavailable";
        default:
            return "offline";
    }
}

}  // namespace corvane
