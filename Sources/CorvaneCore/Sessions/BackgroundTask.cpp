/*
 * Reads finished tool uses as JSON and tells which of them started or stopped a background task.
 * `launched` builds a task from the tool's input and response, `stopped` pulls an id out of a
 * stopping tool's input, and `isNamed` matches such an id against a task built earlier. Both
 * readers check the tool name first and answer nullopt for input they can't use, whereas
 * `fromJson` is strict and throws. Nothing is kept between calls.
 */
#include "Sessions/BackgroundTask.hpp"

#include <array>

#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

const std::set<std::string, std::less<>>& BackgroundTask::backgroundTools() {
    static const std::set<std::string, std::less<>> tools{"Bash", "Agent", "Task"};
    return tools;
}

const std::set<std::string, std::less<>>& BackgroundTask::stopTools() {
    static const std::set<std::string, std::less<>> tools{"TaskStop", "KillShell", "KillBash"};
    return tools;
}

namespace {

// Gives nullptr for a missing key and for a value that isn't an object, so callers can pass a null
// input or response straight in.
const nlohmann::json* find(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Takes a JSON boolean only: the number 1 or the string "true" doesn't count.
bool isTrue(const nlohmann::json* value) { return value && value->is_boolean() && value->get<bool>(); }

}  // namespace

std::optional<BackgroundTask> BackgroundTask::launched(std::string_view tool, const nlohmann::json& input,
                                                       const nlohmann::json& response,
                                                       const std::optional<std::string>& callID, Date at) {
    if (!backgroundTools().contains(tool)) return std::nullopt;

    std::optional<std::string> taskID;
    // The first key that holds a string wins. A null "backgroundTaskId" is passed over here, so
    // the task may get its id from a later key or have none, yet it still counts as a background
    // launch below.
    for (const char* key : {"backgroundTaskId", "agentId", "task_id"}) {
        const auto* value = find(response, key);
        if (value && value->is_string()) {
            taskID = value->get<std::string>();
            break;
        }
    }

    const auto* status = find(response, "status");
    // The key alone marks a background launch, whatever its value (null included).
    const bool inBackground =
        find(response, "backgroundTaskId") != nullptr || isTrue(find(response, "isAsync")) ||
        (status && status->is_string() && status->get_ref<const std::string&>() == "async_launched") ||
        isTrue(find(input, "run_in_background"));
    if (!inBackground) return std::nullopt;

    // The call id is preferred because it exists even when the response names no task. The task id
    // stands in only when the call id is absent, not when it is empty.
    const std::optional<std::string>& name = callID ? callID : taskID;
    if (!name || name->empty()) return std::nullopt;
    return BackgroundTask{*name, taskID, at};
}

std::optional<std::string> BackgroundTask::stopped(std::string_view tool, const nlohmann::json& input) {
    if (!stopTools().contains(tool) || !input.is_object()) return std::nullopt;
    // Tried in this order, skipping empty strings: {"task_id": "", "shell_id": "b1"} gives "b1".
    for (const char* key : {"task_id", "shell_id", "bash_id", "agent_id"}) {
        const auto* value = find(input, key);
        if (value && value->is_string() && !value->get_ref<const std::string&>().empty())
            return value->get<std::string>();
    }
    return std::nullopt;
}

bool BackgroundTask::isNamed(const std::optional<std::string>& otherTaskID,
                             const std::optional<std::string>& otherCallID) const {
    // A matching call id settles it. A differing or absent one still leaves the task ids to
    // decide, and those must both be present.
    if (otherCallID && *otherCallID == callID) return true;
    return otherTaskID && taskID && *otherTaskID == *taskID;
}

std::string BackgroundTask::waitingLine(int64_t count) {
    return l10n::trPlural("Waiting on a background task", "Waiting %lld background tasks", count);
}

nlohmann::json BackgroundTask::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["callID"] = callID;
    // Left out rather than written as null, so an absent id stays absent when read back.
    if (taskID) object["taskID"] = *taskID;
    object["startedAt"] = startedAt.milliseconds();
    return object;
}

BackgroundTask BackgroundTask::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    BackgroundTask task;
    task.callID = json::requireString(value, "callID");
    task.taskID = json::optionalString(value, "taskID");
    task.startedAt = Date::fromMilliseconds(json::requireNumber(value, "startedAt"));
    return task;
}

}  // namespace corvane

size_t std::hash<corvane::BackgroundTask>::operator()(const corvane::BackgroundTask& task) const noexcept {
    // Covers the same fields as the defaulted `operator==`, so equal tasks hash alike; a field
    // left out of `==` must stay out here too.
    return corvane::detail::hashAll(task.callID, task.taskID, task.startedAt);
}
