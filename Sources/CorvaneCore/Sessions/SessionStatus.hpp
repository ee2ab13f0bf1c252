#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace corvane {

// The state of one agent session. The text value of each case is its name, which is also its JSON
// form.
enum class SessionStatus { starting, running, needsAttention, waitingQuestion, idle, done, error };

std::string_view toString(SessionStatus status);
// Exactly one of the seven text values (case-sensitive); anything else gives nullopt.
std::optional<SessionStatus> parseSessionStatus(std::string_view text);

// The primary key of the island's order, ascending: sessions that want the person (0), starting
// and running ones (1), idle (2), done (3), error (4).
int sortRank(SessionStatus status);
// True for needsAttention and waitingQuestion.
bool wantsAttention(SessionStatus status);

nlohmann::json toJson(SessionStatus status);
// Throws JsonTypeError unless `value` is one of the seven text values.
SessionStatus sessionStatusFromJson(const nlohmann::json& value);

}  // namespace corvane
