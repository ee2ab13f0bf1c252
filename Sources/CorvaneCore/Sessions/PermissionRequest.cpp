/*
 * Implements a permission request that may carry an agent's questions, held as a first question
 * plus an optional list of later ones. `setQuestions` splits a list into those two fields and
 * `questions` joins them again; `questionAt` works on the joined order. The split has one rule
 * that `setQuestions` and `fromJson` both keep: the later list is absent rather than empty, so
 * that equal requests compare and hash as equal.
 */
#include "Sessions/PermissionRequest.hpp"

#include <array>
#include <utility>

#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// Builds a fresh list of copies on each call, so changing the result leaves the request as it was.
std::vector<QuestionPrompt> PermissionRequest::questions() const {
    std::vector<QuestionPrompt> all;
    if (question) all.push_back(*question);
    if (laterQuestions) all.insert(all.end(), laterQuestions->begin(), laterQuestions->end());
    return all;
}

void PermissionRequest::setQuestions(std::vector<QuestionPrompt> list) {
    if (list.empty()) {
        // Both fields are cleared, so no later questions from an earlier call remain without a
        // first one.
        question.reset();
        laterQuestions.reset();
        return;
    }
    question = std::move(list.front());
    // Moving out the front element leaves the list's size unchanged, so the count is still right
    // here, and the rest is taken from the second element on. Three questions give `question` plus
    // two later ones; one question clears any older list.
    if (list.size() >= 2)
        laterQuestions.emplace(std::make_move_iterator(list.begin() + 1), std::make_move_iterator(list.end()));
    else
        laterQuestions.reset();
}

std::optional<QuestionPrompt> PermissionRequest::questionAt(std::optional<int64_t> index) const {
    // With three questions, index 2 gives the third, while 3, -1 and an absent index all fall back
    // to the first.
    if (index && *index >= 0) {
        auto all = questions();
        if (static_cast<uint64_t>(*index) < all.size()) return all[static_cast<size_t>(*index)];
    }
    return question;
}

std::optional<std::string> PermissionRequest::waitingLine() const {
    if (!question) return std::nullopt;
    // The 1 stands for `question` itself, so two later questions make a count of 3.
    const size_t count = 1 + (laterQuestions ? laterQuestions->size() : 0);
    return l10n::trPlural("Waiting for your answer", "Waiting for your answer \u00B7 %lld questions",
                          static_cast<long long>(count));
}

nlohmann::json PermissionRequest::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["id"] = id;
    object["toolName"] = toolName;
    object["summary"] = summary;
    if (activity) object["activity"] = *activity;
    if (refusal) object["refusal"] = *refusal;
    if (command) object["command"] = *command;
    if (diff) object["diff"] = *diff;
    if (target) object["target"] = *target;
    if (question) object["question"] = question->toJson();
    // The split is written as it is held, under two keys, and not as one joined list.
    if (laterQuestions) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& later : *laterQuestions) list.push_back(later.toJson());
        object["laterQuestions"] = std::move(list);
    }
    object["createdAt"] = createdAt.milliseconds();
    return object;
}

// Fills a local request field by field, so a throw on a bad key leaves the caller with no
// half-read request. Nested questions go through the strict `QuestionPrompt::fromJson`, where one
// malformed element fails the whole read.
PermissionRequest PermissionRequest::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    PermissionRequest request;
    request.id = json::requireString(value, "id");
    request.toolName = json::requireString(value, "toolName");
    request.summary = json::requireString(value, "summary");
    request.activity = json::optionalString(value, "activity");
    request.refusal = json::optionalString(value, "refusal");
    request.command = json::optionalString(value, "command");
    request.diff = json::optionalString(value, "diff");
    request.target = json::optionalString(value, "target");
    if (const auto* question = json::optionalObject(value, "question"))
        request.question = QuestionPrompt::fromJson(*question);
    if (const auto* later = json::optionalArray(value, "laterQuestions")) {
        std::vector<QuestionPrompt> list;
        for (const auto& element : *later) list.push_back(QuestionPrompt::fromJson(element));
        // The list is never kept present and empty.
        if (!list.empty()) request.laterQuestions = std::move(list);
    }
    request.createdAt = Date::fromMilliseconds(json::requireNumber(value, "createdAt"));
    return request;
}

}  // namespace corvane

size_t std::hash<corvane::PermissionRequest>::operator()(const corvane::PermissionRequest& request) const noexcept {
    // Lists every field that `operator==` compares; a new field belongs here as well, or requests
    // differing only in it will collide.
    return corvane::detail::hashAll(request.id, request.toolName, request.summary, request.activity, request.refusal,
                                    request.command, request.diff, request.target, request.question,
                                    request.laterQuestions, request.createdAt);
}
