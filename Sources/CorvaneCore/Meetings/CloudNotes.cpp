/*
 * Prepares requests to an online notes service and sorts its answers into a few outcomes.
 * requestBody writes the JSON to send, and Reply::read turns the status and body into notes or a
 * reason for having none, which logName puts into words. size measures text in UTF-16 units, and
 * maker turns a model's name into a phrase for its maker.
 */
#include "Meetings/CloudNotes.hpp"

#include <string_view>

#include "Foundation/JsonWriter.hpp"
#include "Text/Text.hpp"

namespace corvane {

std::optional<std::string> CloudNotes::maker(const std::optional<std::string>& model) {
    if (!model) return "Google's Gemini";
    std::string name = *model;
    // Lowers ASCII letters only, whatever the locale, so "OpenAI/..." and "openai/..." are treated
    // alike.
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto begins = [&](std::string_view lead) { return std::string_view(name).starts_with(lead); };
    if (begins("openai/") || begins("gpt")) return "OpenAI's GPT";
    if (begins("google/") || begins("gemini")) return "Google's Gemini";
    return std::nullopt;
}

// Counts what the text would take in UTF-16: "é" is 1 unit, and an emoji of four bytes is 2.
int64_t CloudNotes::size(std::string_view text) {
    int64_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence's length; 0 marks a byte that cannot begin
        // one.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // A broken or cut-off sequence costs one unit per byte, and moving on by one byte lets
        // reading recover at the next good character. The lone bytes E2 82 count as 2.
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

std::string CloudNotes::requestBody(const std::string& token, const std::string& instructions,
                                    const std::string& prompt, const std::optional<std::string>& shape) {
    nlohmann::json body = nlohmann::json::object();
    body["instructions"] = instructions;
    body["prompt"] = prompt;
    // The shape goes in as a JSON string, not as nested JSON, and its key is absent when there is
    // none.
    if (shape) body["shape"] = *shape;
    body["token"] = token;
    try {
        return writeJson(body, kCompactSorted);
    } catch (const std::exception&) {
        // A writer that gives up leaves the body empty, which the service refuses.
        return {};
    }
}

// The status is judged before the body, which is parsed only for 200. Anything unreadable or
// without usable notes becomes Unavailable.
CloudNotes::Reply CloudNotes::Reply::read(int status, std::string_view body) {
    if (status == 401) return {BadToken{}};
    if (status == 413) return {TooLarge{}};
    if (status != 200) return {Unavailable{}};
    const auto parsed = parseJson(body);
    if (!parsed || !parsed->is_object()) return {Unavailable{}};
    const auto notes = parsed->find("notes");
    if (notes == parsed->end()) return {Unavailable{}};
    std::optional<std::string> model;
    // The model is optional: a missing name or one that is not a string leaves it empty and does
    // not spoil the notes.
    if (const auto named = parsed->find("model"); named != parsed->end() && named->is_string())
        model = named->get<std::string>();
    if (notes->is_string()) return {Notes{notes->get<std::string>(), model}};
    // Notes that arrive as structured JSON are written back to text, so Notes holds a string
    // either way.
    if (notes->is_array() || notes->is_object()) {
        try {
            return {Notes{writeJson(*notes, kCompactSorted), model}};
        } catch (const std::exception&) {
            return {Unavailable{}};
        }
    }
    return {Unavailable{}};
}

std::string_view CloudNotes::Reply::logName() const {
    // The cases follow the order of the alternatives in value; reordering those would change the
    // logged words without a compile error.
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
