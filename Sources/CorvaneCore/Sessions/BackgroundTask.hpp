#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// One piece of an agent's work that runs on after the tool call that started it.
struct BackgroundTask {
    std::string callID;                 // the starting call's tool-use id, else the task id; never empty
    std::optional<std::string> taskID;  // the agent's own id, when the tool's response names one
    Date startedAt;

    bool operator==(const BackgroundTask&) const = default;

    // Tools whose use can start a background task: "Bash", "Agent", "Task".
    static const std::set<std::string, std::less<>>& backgroundTools();
    // Tools whose use stops one: "TaskStop", "KillShell", "KillBash".
    static const std::set<std::string, std::less<>>& stopTools();

    // The task that one finished tool use started in the background, if any. `input` and
    // `response` are JSON values; null stands for an absent one.
    static std::optional<BackgroundTask> launched(std::string_view tool, const nlohmann::json& input,
                                                  const nlohmann::json& response,
                                                  const std::optional<std::string>& callID, Date at);
    // The id of the task that one finished tool use stops, if any (`input` null when absent).
    static std::optional<std::string> stopped(std::string_view tool, const nlohmann::json& input);

    // Whether either id names this task (two absent ids never do).
    bool isNamed(const std::optional<std::string>& taskID, const std::optional<std::string>& callID) const;

    // "Waiting on a background task" for 1, else "Waiting %lld background tasks" (localized).
    static std::string waitingLine(int64_t count);

    // {"callID", "taskID"?, "startedAt"} with "startedAt" in milliseconds since 1970; throws
    // JsonTypeError on a missing required key or a wrong type.
    nlohmann::json toJson() const;
    static BackgroundTask fromJson(const nlohmann::json& value);
};

}  // namespace corvane

template <>
struct std::hash<corvane::BackgroundTask> {
    size_t operator()(const corvane::BackgroundTask& task) const noexcept;
};
