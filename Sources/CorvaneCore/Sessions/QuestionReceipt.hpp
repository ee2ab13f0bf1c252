#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// What a session keeps when a request that carried an agent's questions ended without an answer
// from the island: handed back to the agent's terminal, or the agent exited.
struct QuestionReceipt {
    enum class Reason { ignored, agentExited };

    std::string question;
    std::optional<std::string> header;
    Reason reason = Reason::ignored;
    Date at;

    bool operator==(const QuestionReceipt&) const = default;

    // The localized title by reason: "Asked in its terminal instead" / "Exited before you answered".
    std::string title() const;

    // {"question", "header"?, "reason", "at"} with "at" in milliseconds since 1970; throws
    // JsonTypeError on a missing required key, a wrong type or an unknown reason.
    nlohmann::json toJson() const;
    static QuestionReceipt fromJson(const nlohmann::json& value);
};

// "ignored", "agentExited".
std::string_view toString(QuestionReceipt::Reason reason);
// Exact text values only.
std::optional<QuestionReceipt::Reason> parseQuestionReceiptReason(std::string_view text);

}  // namespace corvane

template <>
struct std::hash<corvane::QuestionReceipt> {
    size_t operator()(const corvane::QuestionReceipt& receipt) const noexcept;
};
