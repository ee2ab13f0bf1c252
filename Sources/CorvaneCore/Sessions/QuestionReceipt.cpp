/*
 * Names, titles, stores and hashes the receipt of a question that ended unanswered. One name table
 * serves both directions, so `toJson` writes exactly the reason texts that `fromJson` accepts.
 */
#include "Sessions/QuestionReceipt.hpp"

#include "Foundation/EnumNames.hpp"
#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
// These texts are the stored form of "reason": renaming one makes existing JSON unreadable. A new
// Reason needs a row here and a larger count.
constexpr EnumNames<QuestionReceipt::Reason, 2> kReasonNames{{
    {QuestionReceipt::Reason::ignored, "ignored"},
    {QuestionReceipt::Reason::agentExited, "agentExited"},
}};
}  // namespace

// The fallback applies to a value without a row in the table, which would then be written, and
// read back, as ignored.
std::string_view toString(QuestionReceipt::Reason reason) { return enumName(kReasonNames, reason).value_or("ignored"); }

std::optional<QuestionReceipt::Reason> parseQuestionReceiptReason(std::string_view text) {
    return enumValue(kReasonNames, text);
}

std::string QuestionReceipt::title() const {
    // Only `agentExited` is tested, so any other reason gets the terminal title.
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
    // An unknown reason fails the read instead of falling back to the default, unlike the lenient
    // direction in `toString`.
    if (!reason) throw JsonTypeError("unknown question receipt reason");
    receipt.reason = *reason;
    receipt.at = Date::fromMilliseconds(json::requireNumber(value, "at"));
    return receipt;
}

}  // namespace corvane

size_t std::hash<corvane::QuestionReceipt>::operator()(const corvane::QuestionReceipt& receipt) const noexcept {
    // Hashes the four fields that `operator==` compares.
    return corvane::detail::hashAll(receipt.question, receipt.header, receipt.reason, receipt.at);
}
