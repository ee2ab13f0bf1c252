#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "Sessions/QuestionPrompt.hpp"
#include "Wire/PermissionDecision.hpp"

namespace corvane {

// One tool use of a coding agent that waits for the person's permission.
struct PermissionRequest {
    std::string id;
    std::string toolName;
    std::string summary;                                        // what the tool would do, in the asking form
    std::optional<std::string> activity;                        // the same in the running form
    std::optional<std::string> refusal;                         // the same in the refused form
    std::optional<std::string> command;                         // the shell command of a command tool
    std::optional<std::string> diff;                            // the new text of an edit or a file write
    std::optional<std::string> target;                          // what the request acts on; the policy rules match it
    std::optional<QuestionPrompt> question;                     // the first question
    std::optional<std::vector<QuestionPrompt>> laterQuestions;  // the rest; never present and empty
    Date createdAt;

    bool operator==(const PermissionRequest&) const = default;

    // All questions in order: `question`, then `laterQuestions`.
    std::vector<QuestionPrompt> questions() const;
    // Sets `question` to the first and `laterQuestions` to the rest (absent when there is none).
    void setQuestions(std::vector<QuestionPrompt> questions);
    // The question at `index` of questions(); `question` when the index is absent or out of range.
    std::optional<QuestionPrompt> questionAt(std::optional<int64_t> index) const;
    // "Waiting for your answer" (with " · %lld questions" for several); nullopt without a question.
    std::optional<std::string> waitingLine() const;

    // Keys are the field names; absent optionals are left out; "createdAt" in milliseconds since
    // 1970. Throws JsonTypeError on a missing required key or a wrong type.
    nlohmann::json toJson() const;
    static PermissionRequest fromJson(const nlohmann::json& value);
};

}  // namespace corvane

template <>
struct std::hash<corvane::PermissionRequest> {
    size_t operator()(const corvane::PermissionRequest& request) const noexcept;
};
