/*
 * Checks how tool calls are recognised as starting or stopping a background task, and how such a
 * task is matched, counted and stored. The launch and stop tests feed tables of raw tool input and
 * response to the static recognisers and compare the result with an expected optional, where
 * absent means the call is ignored. Tasks built by hand then go through id matching and a JSON
 * round trip.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "SessionTestSupport.hpp"
#include "Sessions/BackgroundTask.hpp"

namespace corvane {
namespace {

using nlohmann::json;
using test::at;

// A call counts as a launch when its tool is in the background set and either the input flag or a
// marker in the response says so. The task is named by the call id, or by the task id when no call
// id is given; with neither, nothing is returned.
TEST(BackgroundTaskTest, LaunchRecognition) {
    const json background{{"run_in_background", true}};
    struct Row {
        const char* name;
        const char* tool;
        json input;
        json response;
        std::optional<std::string> callID;
        std::optional<BackgroundTask> expected;
    };
    // Flags must be real booleans, so the text "true" marks nothing. The key backgroundTaskId
    // marks a launch by being present, even as 42 or null, but the task id must be text: 42
    // followed by task_id "k9" yields "k9". An empty call id gives no task, although "b1" is there
    // to fall back on.
    const Row rows[] = {
        {"input flag, no response", "Bash", background, json(), "t1", BackgroundTask{"t1", std::nullopt, at(0)}},
        {"backgroundTaskId text", "Bash", json::object(), json{{"backgroundTaskId", "b1"}}, "t1",
         BackgroundTask{"t1", "b1", at(0)}},
        {"agentId and async_launched, no call id", "Task", json(),
         json{{"agentId", "a7"}, {"status", "async_launched"}}, std::nullopt, BackgroundTask{"a7", "a7", at(0)}},
        {"isAsync as text", "Agent", json::object(), json{{"isAsync", "true"}}, "t1", std::nullopt},
        {"isAsync true", "Agent", json::object(), json{{"isAsync", true}, {"agentId", "a1"}}, "t1",
         BackgroundTask{"t1", "a1", at(0)}},
        {"tool outside the set", "Read", background, json(), "t1", std::nullopt},
        {"tool name case matters", "bash", background, json(), "t1", std::nullopt},
        {"backgroundTaskId a number", "Bash", json::object(), json{{"backgroundTaskId", 42}}, "t1",
         BackgroundTask{"t1", std::nullopt, at(0)}},
        {"backgroundTaskId null still marks", "Bash", json::object(), json{{"backgroundTaskId", nullptr}}, "t1",
         BackgroundTask{"t1", std::nullopt, at(0)}},
        {"number skipped, next key text", "Bash", json::object(), json{{"backgroundTaskId", 42}, {"task_id", "k9"}},
         "t1", BackgroundTask{"t1", "k9", at(0)}},
        {"empty call id", "Bash", json::object(), json{{"backgroundTaskId", "b1"}}, "", std::nullopt},
        {"empty task id as name", "Bash", json::object(), json{{"backgroundTaskId", ""}}, std::nullopt, std::nullopt},
        {"response a list", "Bash", background, json::array({1}), "t1", BackgroundTask{"t1", std::nullopt, at(0)}},
        {"response a text", "Bash", background, json("started"), "t1", BackgroundTask{"t1", std::nullopt, at(0)}},
        {"flag as text", "Bash", json{{"run_in_background", "true"}}, json(), "t1", std::nullopt},
        {"not in background", "Bash", json{{"run_in_background", false}}, json{{"task_id", "x"}}, "t1", std::nullopt},
        {"no name at all", "Bash", background, json(), std::nullopt, std::nullopt},
        {"status other", "Task", json::object(), json{{"status", "completed"}, {"agentId", "a"}}, "t1", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackgroundTask::launched(row.tool, row.input, row.response, row.callID, at(0)), row.expected);
    }
}

TEST(BackgroundTaskTest, StopRecognition) {
    struct Row {
        const char* name;
        const char* tool;
        json input;
        std::optional<std::string> expected;
    };
    // An empty id is passed over for the next key, and task_id wins over agent_id whatever order
    // they are written in. The Bash row carries a usable id, so it is the tool name that rejects
    // it.
    const Row rows[] = {
        {"empty shell id skipped", "KillShell", json{{"shell_id", ""}, {"bash_id", "b2"}}, "b2"},
        {"number task id", "TaskStop", json{{"task_id", 7}}, std::nullopt},
        {"no input", "KillBash", json(), std::nullopt},
        {"task id first", "TaskStop", json{{"agent_id", "a"}, {"task_id", "t"}}, "t"},
        {"agent id last", "KillBash", json{{"agent_id", "a"}}, "a"},
        {"not a stop tool", "Bash", json{{"task_id", "t"}}, std::nullopt},
        {"input not an object", "TaskStop", json::array({"t"}), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackgroundTask::stopped(row.tool, row.input), row.expected);
    }
}

TEST(BackgroundTaskTest, ToolSetsAreDisjoint) {
    EXPECT_EQ(BackgroundTask::backgroundTools(), (std::set<std::string, std::less<>>{"Bash", "Agent", "Task"}));
    EXPECT_EQ(BackgroundTask::stopTools(), (std::set<std::string, std::less<>>{"TaskStop", "KillShell", "KillBash"}));
    // A tool in both sets could make one call a start and a stop at once.
    for (const auto& tool : BackgroundTask::stopTools()) EXPECT_FALSE(BackgroundTask::backgroundTools().contains(tool));
}

// The arguments are a task id and a call id, each compared with its own kind: ("c1", "b1") swaps
// them and fails. A matching task id is enough even when the call id differs.
TEST(BackgroundTaskTest, IsNamed) {
    const BackgroundTask withTaskID{"c1", "b1", at(0)};
    const BackgroundTask withoutTaskID{"c2", std::nullopt, at(0)};
    EXPECT_FALSE(withTaskID.isNamed(std::nullopt, std::nullopt));
    // Two absent optionals compare equal in C++, so matching must first check that an id was
    // given.
    EXPECT_FALSE(withoutTaskID.isNamed(std::nullopt, std::nullopt));
    EXPECT_TRUE(withTaskID.isNamed(std::nullopt, "c1"));
    EXPECT_TRUE(withTaskID.isNamed("b1", std::nullopt));
    EXPECT_TRUE(withTaskID.isNamed("b1", "other"));
    EXPECT_FALSE(withTaskID.isNamed("c1", "b1"));
    EXPECT_TRUE(withoutTaskID.isNamed(std::nullopt, "c2"));
    EXPECT_FALSE(withoutTaskID.isNamed("c2", std::nullopt));
}

TEST(BackgroundTaskTest, WaitingLine) {
    EXPECT_EQ(BackgroundTask::waitingLine(1), "Waiting on a background task");
    EXPECT_EQ(BackgroundTask::waitingLine(3), "Waiting 3 background tasks");
    EXPECT_EQ(BackgroundTask::waitingLine(0), "Waiting 0 background tasks");
}

// Times are stored as milliseconds: at(1.5) becomes 1700000001500. An absent task id leaves its
// key out.
TEST(BackgroundTaskTest, Json) {
    const BackgroundTask task{"c1", std::nullopt, at(1.5)};
    EXPECT_EQ(writeJson(task.toJson(), kCompactSorted), R"({"callID":"c1","startedAt":1700000001500})");
    EXPECT_EQ(BackgroundTask::fromJson(task.toJson()), task);
    const BackgroundTask named{"c1", "b1", at(2)};
    EXPECT_EQ(BackgroundTask::fromJson(named.toJson()), named);
    // callID and startedAt are required; taskID may be missing but must be text when present.
    EXPECT_THROW(BackgroundTask::fromJson(json{{"callID", "c"}}), JsonTypeError);
    EXPECT_THROW(BackgroundTask::fromJson(json{{"startedAt", 1}}), JsonTypeError);
    EXPECT_THROW(BackgroundTask::fromJson(json{{"callID", "c"}, {"startedAt", 1}, {"taskID", 3}}), JsonTypeError);
}

}  // namespace
}  // namespace corvane
