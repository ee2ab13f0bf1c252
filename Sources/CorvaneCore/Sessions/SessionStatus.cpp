#include "Sessions/SessionStatus.hpp"

#include "Foundation/JsonWriter.hpp"

#include <array>
#include <utility>

namespace corvane {

namespace {
constexpr std::array<std::pair<SessionStatus, std::string_view>, 7> kNames{{
    {SessionStatus::starting, "starting"},
    {SessionStatus::running, "running"},
    {SessionStatus::needsAttention, "needsAttention"},
    {SessionStatus::waitingQuestion, "waitingQuestion"},
    {SessionStatus::idle, "idle"},
    {SessionStatus::done, "done"},
    {SessionStatus::error, "error"},
}};
}  // namespace

std::string_view toString(SessionStatus status) {
    for (const auto& [value, name] : kNames)
        if (value == status) return name;
    return "error";
}

std::optional<SessionStatus> parseSessionStatus(std::string_view text) {
    for (const auto& [value, name] : kNames)
        if (name == text) return value;
    return std::nullopt;
}

int sortRank(SessionStatus status) {
    switch (status) {
        case SessionStatus::needsAttention:
        case SessionStatus::waitingQuestion: return 0;
        case SessionStatus::starting:
        case SessionStatus::running: return 1;
        case SessionStatus::idle: return 2;
        case SessionStatus::done: return 3;
        case SessionStatus::error: return 4;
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
