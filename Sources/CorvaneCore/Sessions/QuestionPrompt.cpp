/*
 * Turns an agent's question input into prompts and leads a person through them to one reply. There
 * are two readers: `fromJson` is strict and throws on what `toJson` would not have written, while
 * `parseAll` takes the tool's raw input and drops what it can't use. `QuestionWalk` then holds the
 * prompts, one answer slot for each, and the current step. `answer` fills the slot and moves on,
 * `back` returns without erasing, and the last answer yields the text built by `reply`.
 */
#include "Sessions/QuestionPrompt.hpp"

#include <algorithm>
#include <set>

#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

// --- JSON

nlohmann::json QuestionOption::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["label"] = label;
    if (detail) object["detail"] = *detail;
    return object;
}

QuestionOption QuestionOption::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    return QuestionOption{json::requireString(value, "label"), json::optionalString(value, "detail")};
}

nlohmann::json QuestionPrompt::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["question"] = question;
    if (header) object["header"] = *header;
    // Written even when there are no options, because `fromJson` requires the array.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& option : options) list.push_back(option.toJson());
    object["options"] = std::move(list);
    object["multiSelect"] = multiSelect;
    return object;
}

QuestionPrompt QuestionPrompt::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    QuestionPrompt prompt;
    prompt.question = json::requireString(value, "question");
    prompt.header = json::optionalString(value, "header");
    for (const auto& option : json::requireArray(value, "options"))
        prompt.options.push_back(QuestionOption::fromJson(option));
    prompt.multiSelect = json::requireBool(value, "multiSelect");
    return prompt;
}

// --- Reading the ask-the-user tool's input

namespace {

// One element of another type rejects the whole array, while an empty array passes. Code that
// loops over an accepted array can treat each element as an object.
bool isArrayOfObjects(const nlohmann::json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& e) { return e.is_object(); });
}

// Expects an object: `parseAll` checks the tool input itself, and `isArrayOfObjects` vouches for
// the elements.
const nlohmann::json* find(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QuestionPrompt> readQuestion(const nlohmann::json& element) {
    const auto* question = find(element, "question");
    if (!question || !question->is_string()) return std::nullopt;
    auto text = question->get<std::string>();
    // Trimming is only a test for blank text. The prompt keeps the text as sent, since it later
    // serves as the key in `answersByQuestion`.
    if (text::trimmed(text).empty()) return std::nullopt;

    QuestionPrompt prompt;
    prompt.question = std::move(text);
    // Missing or malformed options don't cost the question: it is kept with an empty option list.
    if (const auto* options = find(element, "options"); options && isArrayOfObjects(*options)) {
        for (const auto& option : *options) {
            const auto* label = find(option, "label");
            // An option is identified by its label, so one without a label is skipped and the
            // others stay.
            if (!label || !label->is_string() || label->get_ref<const std::string&>().empty()) continue;
            QuestionOption read{label->get<std::string>(), std::nullopt};
            const auto* description = find(option, "description");
            if (description && description->is_string() && !description->get_ref<const std::string&>().empty())
                read.detail = description->get<std::string>();
            prompt.options.push_back(std::move(read));
        }
    }
    if (const auto* header = find(element, "header"); header && header->is_string())
        prompt.header = header->get<std::string>();
    // With no usable option there is nothing to select from, so `multiSelect` keeps its default of
    // false whatever the input says.
    if (!prompt.options.empty()) {
        const auto* multiSelect = find(element, "multiSelect");
        prompt.multiSelect = multiSelect && multiSelect->is_boolean() && multiSelect->get<bool>();
    }
    return prompt;
}

}  // namespace

// Keeps the input's order but not its positions: if the first of three elements has blank text,
// the result holds two prompts and index 0 is the second element.
std::vector<QuestionPrompt> QuestionPrompt::parseAll(const nlohmann::json& toolInput) {
    std::vector<QuestionPrompt> result;
    if (!toolInput.is_object()) return result;
    const auto* questions = find(toolInput, "questions");
    if (!questions || !isArrayOfObjects(*questions)) return result;
    for (const auto& element : *questions)
        if (auto prompt = readQuestion(element)) result.push_back(std::move(*prompt));
    return result;
}

std::optional<QuestionPrompt> QuestionPrompt::parse(const nlohmann::json& toolInput) {
    auto all = parseAll(toolInput);
    if (all.empty()) return std::nullopt;
    // `all` is local, so its first prompt can be moved out instead of copied.
    return std::move(all.front());
}

// --- The walk

std::optional<std::string> QuestionWalk::Outcome::reply() const {
    // The variant holds either Next or Finished, so a null pointer here means that the walk goes
    // on.
    if (const auto* finished = std::get_if<Finished>(&value)) return finished->reply;
    return std::nullopt;
}

// The answers are sized from the member, not from the parameter, which has been moved from by
// then. This relies on `questions_` being declared before `answers_`, as members are initialized
// in declaration order.
QuestionWalk::QuestionWalk(std::vector<QuestionPrompt> questions)
    : questions_(std::move(questions)), answers_(questions_.size()) {}

namespace {
// The sign is checked before the cast, so the comparison with the unsigned count is made on a
// non-negative step.
bool inRange(int64_t step, size_t count) { return step >= 0 && static_cast<uint64_t>(step) < count; }
}  // namespace

std::optional<QuestionPrompt> QuestionWalk::current() const {
    // The step never passes the last question, so this is out of range only for a walk without
    // questions.
    if (!inRange(step_, questions_.size())) return std::nullopt;
    return questions_[static_cast<size_t>(step_)];
}

// After `back` this gives the answer typed earlier, as going back leaves the slots filled. It is
// nullopt for a question not answered yet.
std::optional<std::string> QuestionWalk::currentAnswer() const {
    if (!inRange(step_, questions_.size())) return std::nullopt;
    return answers_[static_cast<size_t>(step_)];
}

// The count is made signed before 1 is subtracted; with no questions the comparison is 0 >= -1, so
// an empty walk counts as being at its last step.
bool QuestionWalk::isLast() const { return step_ >= static_cast<int64_t>(questions_.size()) - 1; }

bool QuestionWalk::canGoBack() const { return step_ > 0; }

std::optional<std::string> QuestionWalk::position() const {
    if (questions_.size() < 2) return std::nullopt;
    // The step counts from 0 and the display from 1: step 1 of three questions shows as 2 of 3.
    return l10n::tr("%lld of %lld", {static_cast<long long>(step_ + 1), static_cast<long long>(questions_.size())});
}

std::optional<std::string> QuestionWalk::earlierAnswers() const {
    std::string joined;
    bool any = false;
    // Stops before the current step, so after `back` the answers from that step on are left out
    // even though they are still stored.
    for (int64_t i = 0; i < step_ && static_cast<size_t>(i) < answers_.size(); ++i) {
        const auto& given = answers_[static_cast<size_t>(i)];
        if (!given) continue;
        if (any) joined += " \u00B7 ";
        joined += label(questions_[static_cast<size_t>(i)], questions_) + ": " + text::tidy(*given);
        any = true;
    }
    if (!any) return std::nullopt;
    return joined;
}

std::map<std::string, std::string> QuestionWalk::answersByQuestion() const {
    std::vector<std::string> given;
    for (const auto& answer : answers_) {
        // A single open slot gives an empty map instead of a partial one. An empty string is an
        // answer and doesn't count as open.
        if (!answer) return {};
        given.push_back(*answer);
    }
    return answersByQuestion(questions_, given);
}

// With two questions, the first call fills slot 0, moves the step to 1 and gives Next; the second
// fills slot 1 and gives Finished. The step then stays on the last question, so another call
// replaces that answer and finishes again. After `back`, a call overwrites the slot and moves one
// step forward, leaving later answers in place.
QuestionWalk::Outcome QuestionWalk::answer(std::string_view text) {
    // A walk without questions has no slot to fill, so the text itself becomes the reply.
    if (!inRange(step_, questions_.size())) return Outcome{Outcome::Finished{std::string(text)}};
    answers_[static_cast<size_t>(step_)] = std::string(text);
    if (step_ < static_cast<int64_t>(questions_.size()) - 1) {
        ++step_;
        return Outcome{Outcome::Next{}};
    }
    std::vector<std::string> given;
    given.reserve(answers_.size());
    // The step moves forward only by answering, so each slot is filled by the time the last
    // question is answered.
    for (const auto& answer : answers_) given.push_back(answer.value_or(std::string()));
    return Outcome{Outcome::Finished{reply(questions_, given)}};
}

void QuestionWalk::back() {
    if (step_ > 0) --step_;
}

// Headers Color and Size with answers red and L give `"Color"="red", "Size"="L"`. A lone answer is
// returned untouched, without tidying or quotes.
std::string QuestionWalk::reply(const std::vector<QuestionPrompt>& questions, const std::vector<std::string>& answers) {
    if (questions.size() < 2) return answers.empty() ? std::string() : answers.front();
    std::string joined;
    // Lists of unequal length are paired up to the shorter one, which keeps both indexes in range.
    const size_t pairs = std::min(questions.size(), answers.size());
    for (size_t i = 0; i < pairs; ++i) {
        if (i > 0) joined += ", ";
        joined += quoted(label(questions[i], questions)) + "=" + quoted(answers[i]);
    }
    return joined;
}

// Keyed by the full question text, not by the shorter label that `reply` uses.
std::map<std::string, std::string> QuestionWalk::answersByQuestion(const std::vector<QuestionPrompt>& questions,
                                                                   const std::vector<std::string>& answers) {
    if (questions.empty() || questions.size() != answers.size()) return {};
    std::map<std::string, std::string> result;
    for (size_t i = 0; i < questions.size(); ++i) {
        // A repeated question text would make the map ambiguous: give none rather than part of one.
        if (!result.emplace(questions[i].question, answers[i]).second) return {};
    }
    return result;
}

std::string QuestionWalk::label(const QuestionPrompt& question, const std::vector<QuestionPrompt>& among) {
    const std::string header = question.header ? text::trimmed(*question.header) : std::string();
    if (!header.empty()) {
        // The count includes the question itself when it is in `among`, so 1 means that its header
        // is unique. If two questions both have the header Color, each is labelled with its full
        // text, which keeps the pairs of a reply apart.
        const auto sharing = std::count_if(among.begin(), among.end(), [&](const QuestionPrompt& other) {
            return other.header && text::trimmed(*other.header) == header;
        });
        if (sharing == 1) return header;
    }
    return question.question;
}

std::string QuestionWalk::quoted(std::string_view value) {
    const std::string tidied = text::tidy(value);
    std::string escaped;
    escaped.reserve(tidied.size() + 2);
    escaped += '"';
    // Escapes in one pass over the tidied text, so backslashes added here aren't escaped again:
    // `say "hi"` becomes `"say \"hi\""`.
    for (char c : tidied) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else
            escaped += c;
    }
    escaped += '"';
    return escaped;
}

}  // namespace corvane

size_t std::hash<corvane::QuestionOption>::operator()(const corvane::QuestionOption& option) const noexcept {
    // The detail takes part as well, in line with `operator==`, so two options with one label but
    // different details are different values.
    return corvane::detail::hashAll(option.label, option.detail);
}

size_t std::hash<corvane::QuestionPrompt>::operator()(const corvane::QuestionPrompt& prompt) const noexcept {
    // The same four fields as `operator==`; the order of the options matters to both.
    return corvane::detail::hashAll(prompt.question, prompt.header, prompt.options, prompt.multiSelect);
}
