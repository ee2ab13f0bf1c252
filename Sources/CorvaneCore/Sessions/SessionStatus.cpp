/*
 * Turns session statuses into text and JSON and back, and ranks them for sorting. Both text
 * directions read the one name table, so a renamed entry changes what is written and also what is
 * accepted on reading. The JSON functions go through the text functions and add the type and name
 * checks that throw.
 */
#include "Sessions/SessionStatus.hpp"

#include "Foundation/EnumNames.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {
constexpr EnumNames<SessionStatus, 7> kNames{{
    {SessionStatus::starting, "starting"},
    {SessionStatus::running, "running"},
    {SessionStatus::needsAttention, "needsAttention"},
    {SessionStatus::waitingQuestion, "waitingQuestion"},
    {SessionStatus::idle, "idle"},
    {SessionStatus::done, "done"},
    {SessionStatus::error, "error"},
}};
}  // namespace

// A value outside the table is written as "error", so the result is a name the parser accepts.
std::string_view toString(SessionStatus status) { return enumName(kNames, status).value_or("error"); }

std::optional<SessionStatus> parseSessionStatus(std::string_view text) { return enumValue(kNames, text); }

int sortRank(SessionStatus status) {
    // Has no default case, so compilers can warn when a new status lacks a rank. The return after
    // it covers values outside the enum and sorts them last, with error.
    switch (status) {
        case SessionStatus::needsAttention:
        case SessionStatus::waitingQuestion:
            return 0;
        case SessionStatus::starting:
        case SessionStatus::running:
            return 1;
        case SessionStatus::idle:
            return 2;
        case SessionStatus::done:
            return 3;
        case SessionStatus::error:
            return 4;
    }
    return 4;
}

bool wantsAttention(SessionStatus status) {
    return status == SessionStatus::needsAttention || status == SessionStatus::waitingQuestion;
}

nlohmann::json toJson(SessionStatus status) { return std::string(toString(status)); }

SessionStatus sessionStatusFromJson(const nlohmann::json& value) {
    if (!value.is_string()) throw JsonTypeError("status is not a string");
    auto status = parseSessionStatus(value.get<std::string>());
    if (!status) throw JsonTypeError("unknown session status");
    return *status;
}

}  // namespace corvane
