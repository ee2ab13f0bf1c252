#include "Sessions/QuestionReceipt.hpp"

#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"
#include "Foundation/Hashing.hpp"

namespace corvane {

std::string_view toString(QuestionReceipt::Reason reason) {
    return reason == QuestionReceipt::Reason::agentExited ? "agentExited" : "ignored";
}

std::optional<QuestionReceipt::Reason> parseQuestionReceiptReason(std::string_view text) {
    if (text == "ignored") return QuestionReceipt::Reason::ignored;
    if (text == "agentExited") return QuestionReceipt::Reason::agentExited;
    return std::nullopt;
}

std::string QuestionReceipt::title() const {
    return reason == Reason::agentExited ? l10n::tr("Exited before you answered")
                                         : l10n::tr("Asked in its terminal instead");
}

nlohmann::json QuestionReceipt::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["question"] = question;
    if (header) object["header"] = *header;
    object["reason"] = std::string(toString(reason));
    object["at"] = at.milliseconds();
    return object;
}

QuestionReceipt QuestionReceipt::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    QuestionReceipt receipt;
    receipt.question = json::requireString(value, "question");
    receipt.header = json::optionalString(value, "header");
    auto reason = parseQuestionReceiptReason(json::requireString(value, "reason"));
    if (!reason) throw JsonTypeError("unknown question receipt reason");
    receipt.reason = *reason;
    receipt.at = Date::fromMilliseconds(json::requireNumber(value, "at"));
    return receipt;
}

}  // namespace corvane

size_t std::hash<corvane::QuestionReceipt>::operator()(const corvane::QuestionReceipt& receipt) const noexcept {
    return corvane::detail::hashAll(receipt.question, receipt.header, receipt.reason, receipt.at);
}
