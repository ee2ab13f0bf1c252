/*
 * Checks how ClaudeStyleHookDecoder turns one hook call, given as JSON bytes with a HookContext,
 * into a list of agent events. The result depends on the event name, the tool, the permission mode
 * and whether the agent gates permissions: a gating agent gets permission requests, the other gets
 * questions to answer in its terminal. Captured calls and small hand-made ones cover these
 * choices. Another group compares decode with decodeParsed on the same bytes, so that both paths
 * refuse and accept alike. The last tests fix the fields and wording of requests, also in Spanish.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/JsonWriter.hpp"
#include "Integrations/ClaudeStyleHookDecoder.hpp"
#include "Phrases/ToolPhrase.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"
#include "Text/Regex.hpp"

namespace corvane {
namespace {

using json = nlohmann::json;
using Moment = ToolPhrase::Moment;

constexpr double kReceived = 1700000000.1239;  // whole milliseconds: 1700000000123
// The fraction is cut off, not rounded: .1239 seconds are 123.9 milliseconds and count as 123.
// Request ids contain this number, and the events of one call are numbered from kBase + 1 upwards.
constexpr uint64_t kBase = 1700000000123;

// Terminal, process id and time are the same for every test, so only the source and the folder
// vary. The folder is the fallback for a call that has no usable cwd.
HookContext context(std::string source = "claude-code", std::optional<std::string> cwd = std::nullopt) {
    return HookContext{std::move(source), std::move(cwd),
                       TerminalInfo{"kitty", "/dev/pts/2", std::nullopt, std::nullopt}, 77, Date{kReceived}};
}

// The last argument makes the agent a gating one: its tool calls can become permission requests
// that wait for a decision.
std::vector<AgentEvent> decodeClaude(const json& call, const HookContext& ctx = context()) {
    return ClaudeStyleHookDecoder::decode(call.dump(), ctx, AgentKind::claudeCode, true);
}

// Passes false for gating, so a tool call that needs approval becomes a question for the terminal
// and not a request.
std::vector<AgentEvent> decodeCodex(const json& call, const HookContext& ctx = context("codex")) {
    return ClaudeStyleHookDecoder::decode(call.dump(), ctx, AgentKind::codex, false);
}

template <class Case>
const Case& as(const AgentEvent& event) {
    // Throws instead of returning null, so a test with the wrong event kind fails at once and the
    // callers can use the reference directly. The reference points into the event, which must live
    // as long as it is used.
    const Case* value = event.kind.as<Case>();
    if (!value) throw std::runtime_error("event of another kind");
    return *value;
}

// Builds a call with a fixed tool-use id, which is why request ids made from it end in toolu_1.
// Without a mode the permission_mode key is absent, not null.
json toolCall(const char* event, const char* tool, json input, std::optional<std::string> mode = std::nullopt) {
    json call = {{"session_id", "s1"},
                 {"hook_event_name", event},
                 {"tool_name", tool},
                 {"tool_input", std::move(input)},
                 {"tool_use_id", "toolu_1"}};
    if (mode) call["permission_mode"] = *mode;
    return call;
}

// The three hooks' standard input for one `codex exec` turn, as the real Codex CLI sent it: each
// event gives the transcript, then its own events, with the keys Codex adds (`source`, `model`,
// `turn_id`, `stop_hook_active`) ignored.
TEST(ClaudeStyleHookDecoderTests, RealCodexTurn) {
    const std::filesystem::path folder = std::filesystem::path(CORVANE_INTEGRATIONS_FIXTURES) / "codex";
    const std::string session = "01a281b8-0cdd-7443-bb15-641100acbe33";
    const std::string transcript =
        "/home/you/work/home/.codex/sessions/2026/12/17/rollout-2026-12-17T01-57-32-" + session + ".jsonl";
    // The captured bytes go in as they are, without being parsed and written again, so spacing and
    // key order are those the agent sent.
    auto decode = [&](const char* file) {
        return ClaudeStyleHookDecoder::decode(test::readFile(folder / file), context("codex"), AgentKind::codex, false);
    };

    auto started = decode("001-SessionStart.json");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(as<AgentEvent::Metadata>(started[0]).transcriptPath, transcript);
    const auto& sessionStarted = as<AgentEvent::SessionStarted>(started[1]);
    // The project name is the last folder of the cwd.
    EXPECT_EQ(sessionStarted.project, "project");
    EXPECT_EQ(sessionStarted.cwd, "/home/you/work/project");

    auto prompt = decode("002-UserPromptSubmit.json");
    ASSERT_EQ(prompt.size(), 2u);
    EXPECT_EQ(as<AgentEvent::Metadata>(prompt[0]).transcriptPath, transcript);
    EXPECT_EQ(as<AgentEvent::PromptSubmitted>(prompt[1]).prompt, "list the files");

    auto stop = decode("003-Stop.json");
    ASSERT_EQ(stop.size(), 3u);
    EXPECT_EQ(as<AgentEvent::Metadata>(stop[0]).transcriptPath, transcript);
    // A Codex question is answered in the terminal, so the decoder does not learn the answer. The
    // end of the turn closes it with an empty one, before the TurnEnded event.
    EXPECT_EQ(as<AgentEvent::QuestionAnswered>(stop[1]).answer, "");
    EXPECT_EQ(as<AgentEvent::TurnEnded>(stop[2]).assistantMessage, "MOCK-FINAL: hello from the mock (no tool call)");

    // Checks the session and the agent on the events of all three calls, since later handling has
    // to join them into one session.
    for (const auto& events : {started, prompt, stop}) {
        for (const auto& event : events) {
            EXPECT_EQ(event.sessionID, session);
            EXPECT_EQ(event.agent, AgentKind::codex);
        }
    }
}

// The hooks of a real Claude Code turn in its automatic mode that could not decide: it asked in
// its terminal and sent two notifications, the second one saying that it needs permission.
TEST(ClaudeStyleHookDecoderTests, RealClaudeAutoModeAskingInItsTerminal) {
    const std::filesystem::path folder =
        std::filesystem::path(CORVANE_INTEGRATIONS_FIXTURES) / "claude-code" / "auto-mode-asks-in-terminal";
    auto decode = [&](const char* file) {
        return ClaudeStyleHookDecoder::decode(test::readFile(folder / file), context(), AgentKind::claudeCode, true);
    };

    auto tool = decode("004-PreToolUse.json");
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_TRUE(tool[0].kind.is<AgentEvent::Activity>()) << "the automatic mode decides on its own: no gate";

    auto needsInput = decode("005-Notification.json");
    ASSERT_EQ(needsInput.size(), 1u);
    // The first notification stays an activity line although its text speaks of a choice; the next
    // one becomes a question.
    EXPECT_EQ(as<AgentEvent::Activity>(needsInput[0]).summary,
              "Auto mode can't check actions in this session and needs your choice");

    auto prompt = decode("006-Notification.json");
    ASSERT_EQ(prompt.size(), 1u);
    // The prompt is a fixed opening, a middle dot and the notification's message.
    EXPECT_EQ(as<AgentEvent::QuestionAsked>(prompt[0]),
              (AgentEvent::QuestionAsked{"Approve in terminal \u00b7 Claude needs your permission", true}));
    EXPECT_EQ(prompt[0].sessionID, "7c544c54-72bc-4a90-ac97-9ece04236a9e");

    // The same notification from Codex, and one without a message.
    auto fromCodex = decodeCodex(
        {{"session_id", "s"}, {"hook_event_name", "Notification"}, {"notification_type", "permission_prompt"}});
    ASSERT_EQ(fromCodex.size(), 1u);
    // With no message in the call, the line names the agent, so it must say Codex here and not
    // Claude.
    EXPECT_EQ(as<AgentEvent::QuestionAsked>(fromCodex[0]),
              (AgentEvent::QuestionAsked{"Approve in terminal \u00b7 Codex needs your permission", true}));
    // Other notifications stay activity lines.
    auto idle = decodeClaude({{"session_id", "s"},
                              {"hook_event_name", "Notification"},
                              {"notification_type", "idle_prompt"},
                              {"message", "Claude is waiting for your input"}});
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(as<AgentEvent::Activity>(idle[0]).summary, "Claude is waiting for your input");
}

TEST(ClaudeStyleHookDecoderTests, EveryEventCarriesSessionAgentTimeAndNumbers) {
    auto events = decodeCodex({{"session_id", "abc"},
                               {"hook_event_name", "Stop"},
                               {"transcript_path", "/home/me/.codex/t.jsonl"},
                               {"last_assistant_message", "Done."}});
    // Three events from one call: the transcript path, the closing of a terminal question because
    // this is Codex, and the end of the turn.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(as<AgentEvent::Metadata>(events[0]).transcriptPath, "/home/me/.codex/t.jsonl");
    EXPECT_EQ(as<AgentEvent::QuestionAnswered>(events[1]).answer, "");
    EXPECT_EQ(as<AgentEvent::TurnEnded>(events[2]).assistantMessage, "Done.");
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].sessionID, "abc");
        EXPECT_EQ(events[i].agent, AgentKind::codex);
        // The first event gets 1700000000124, the next 1700000000125 and so on, so the events of
        // one call have a strict order although their timestamps are equal.
        EXPECT_EQ(events[i].sequence, kBase + i + 1);
        // The timestamp keeps the full receipt time, not the one cut to milliseconds.
        EXPECT_EQ(events[i].timestamp, Date{kReceived});
        EXPECT_FALSE(events[i].questionStep);
    }
}

// A call without a usable session id gets one made of "codex-" and the receipt time in seconds.
// The texts are compared exactly, since a change of number format would give another id for the
// same time. A whole second keeps its ".0".
TEST(ClaudeStyleHookDecoderTests, GeneratedSessionIDs) {
    const std::pair<double, const char*> table[]{
        {2.5, "codex-2.5"},
        {2.0, "codex-2.0"},
        {1700000000.125, "codex-1700000000.125"},
        // A whole second of a real receipt time stays in plain notation, never "1.7e+09".
        {1700000000.0, "codex-1700000000.0"},
        {1700000000.5, "codex-1700000000.5"}};
    for (const auto& [seconds, expected] : table) {
        SCOPED_TRACE(expected);
        HookContext ctx = context("codex");
        ctx.receivedAt = Date{seconds};
        // The number 42 is not text, so it counts as no session id.
        auto events = decodeCodex({{"hook_event_name", "SessionEnd"}, {"session_id", 42}}, ctx);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sessionID, expected);
        EXPECT_TRUE(events[0].kind.is<AgentEvent::SessionEnded>());
    }
}

TEST(ClaudeStyleHookDecoderTests, SessionStart) {
    auto events = decodeClaude({{"session_id", "s"},
                                {"hook_event_name", "SessionStart"},
                                {"cwd", "/Users/me/src/app"},
                                {"transcript_path", "/t.jsonl"},
                                {"session_title", "  Fix login "}});
    // The order is fixed: transcript, then session start, then title. The sequence numbers follow
    // it, with kBase + 2 for the session start.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].sequence, kBase + 1);
    EXPECT_TRUE(events[0].kind.is<AgentEvent::Metadata>());
    const auto& started = as<AgentEvent::SessionStarted>(events[1]);
    EXPECT_EQ(events[1].sequence, kBase + 2);
    EXPECT_EQ(started.project, "app");
    EXPECT_EQ(started.cwd, "/Users/me/src/app");
    EXPECT_EQ(started.terminal, context().terminal);
    EXPECT_EQ(as<AgentEvent::TitleChanged>(events[2]).title, "  Fix login ") << "the title is not trimmed";

    auto bare = decodeClaude(
        {{"session_id", "s"}, {"hook_event_name", "SessionStart"}, {"transcript_path", ""}, {"session_title", ""}});
    // The empty transcript path and title give no events of their own, so only the session start
    // is left.
    ASSERT_EQ(bare.size(), 1u);
    // With no folder in the call or in the context, the project gets this fallback name and cwd
    // stays unset.
    EXPECT_EQ(as<AgentEvent::SessionStarted>(bare[0]).project, "session");
    EXPECT_FALSE(as<AgentEvent::SessionStarted>(bare[0]).cwd);

    // A cwd that is not text is passed over in favour of the context's folder. The trailing slash
    // is ignored when the project name is taken, so it is "repo" and not empty, but cwd itself
    // keeps the slash.
    auto fromContext =
        decodeClaude({{"hook_event_name", "SessionStart"}, {"cwd", 5}}, context("claude-code", "/srv/repo/"));
    ASSERT_EQ(fromContext.size(), 1u);
    EXPECT_EQ(as<AgentEvent::SessionStarted>(fromContext[0]).project, "repo");
    EXPECT_EQ(as<AgentEvent::SessionStarted>(fromContext[0]).cwd, "/srv/repo/");
}

// Blank space is trimmed at both ends, while a line break inside the prompt stays.
TEST(ClaudeStyleHookDecoderTests, PromptSubmitted) {
    const std::pair<json, std::string> table[]{
        {"  fix the login page \n", "fix the login page"},
        {"two\nlines", "two\nlines"},
    };
    for (const auto& [prompt, expected] : table) {
        SCOPED_TRACE(expected);
        auto events = decodeClaude({{"session_id", "s"}, {"hook_event_name", "UserPromptSubmit"}, {"prompt", prompt}});
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(as<AgentEvent::PromptSubmitted>(events[0]).prompt, expected);
    }
    // Blank text, null and a number give no prompt to show. The call still means that the agent
    // has started to work, so it becomes an activity and not an empty list.
    for (const json& blank : {json(" \n\t "), json(nullptr), json(3)}) {
        SCOPED_TRACE(blank.dump());
        auto events = decodeClaude({{"session_id", "s"}, {"hook_event_name", "UserPromptSubmit"}, {"prompt", blank}});
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(as<AgentEvent::Activity>(events[0]).summary, "Working\u2026");
    }
}

// The mode decides whether a tool call waits for the person. With no mode, default and acceptEdits
// it becomes a request; in the four other modes it is only reported, and plan puts its own word in
// front.
TEST(ClaudeStyleHookDecoderTests, PreToolUseOfAGatingAgentByMode) {
    const json input = {{"command", "git push"}};
    // Taken from ToolPhrase, so this test is about the choice of event and not about the wording,
    // which RequestPhrasesOfRealAndBuiltInTools fixes.
    const auto running = ToolPhrase::phrase("Bash", input, Moment::running);
    struct Row {
        std::optional<std::string> mode;
        std::optional<std::string> activity;  // nullopt: a permission request
    };
    const Row table[]{{std::nullopt, std::nullopt},
                      {"default", std::nullopt},
                      {"acceptEdits", std::nullopt},
                      {"plan", "Planning \u00b7 " + running},
                      {"bypassPermissions", running},
                      {"dontAsk", running},
                      {"auto", running}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode.value_or("<none>"));
        auto events = decodeClaude(toolCall("PreToolUse", "Bash", input, row.mode));
        ASSERT_EQ(events.size(), 1u);
        if (row.activity) {
            EXPECT_EQ(as<AgentEvent::Activity>(events[0]).summary, *row.activity);
        } else {
            const auto& request = as<AgentEvent::PermissionRequested>(events[0]).request;
            EXPECT_EQ(request.command, "git push");
            EXPECT_EQ(request.target, "git push");
            // The id is tool name, receipt time in milliseconds and tool-use id, joined by
            // hyphens.
            EXPECT_EQ(request.id, "Bash-1700000000123-toolu_1");
        }
    }
}

// In bypassPermissions a Bash call would be a mere activity. A question needs a reply in any mode,
// so the request must be made all the same.
TEST(ClaudeStyleHookDecoderTests, QuestionToolIsNeverPassive) {
    json input = {{"questions", json::array({{{"question", "Which colour?"},
                                              {"header", "Colour"},
                                              {"options", json::array({{{"label", "Blue"}}, {{"label", "Red"}}})},
                                              {"multiSelect", false}}})}};
    auto events = decodeClaude(toolCall("PreToolUse", "AskUserQuestion", input, "bypassPermissions"));
    ASSERT_EQ(events.size(), 1u);
    const auto& request = as<AgentEvent::PermissionRequested>(events[0]).request;
    // For a question the summary is its own text and not a phrase about the tool.
    EXPECT_EQ(request.summary, "Which colour?");
    ASSERT_TRUE(request.question);
    EXPECT_EQ(request.question->options.size(), 2u);
    // Unset, not an empty list, when the call has a single question.
    EXPECT_FALSE(request.laterQuestions);
}

// Without a mode another tool would be gated here. The plan is left to the later PermissionRequest
// event, which the next test covers.
TEST(ClaudeStyleHookDecoderTests, ExitPlanModeOnPreToolUseIsActivity) {
    auto events = decodeClaude(toolCall("PreToolUse", "ExitPlanMode", json::object()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(as<AgentEvent::Activity>(events[0]).summary,
              ToolPhrase::phrase("ExitPlanMode", json::object(), Moment::running));
}

TEST(ClaudeStyleHookDecoderTests, PermissionRequestOfAGatingAgent) {
    auto plan = decodeClaude(toolCall("PermissionRequest", "ExitPlanMode", json::object(), "default"));
    ASSERT_EQ(plan.size(), 1u);
    // A gating agent still gets an activity here: the line sends the person to Claude to review
    // the plan.
    EXPECT_EQ(as<AgentEvent::Activity>(plan[0]).summary, "Plan ready for review in Claude");

    // In default mode, or with no mode, PreToolUse has already produced the request for this call,
    // so a second one here would ask the person twice.
    EXPECT_TRUE(decodeClaude(toolCall("PermissionRequest", "Bash", {{"command", "ls"}}, "default")).empty());
    EXPECT_TRUE(decodeClaude(toolCall("PermissionRequest", "Bash", {{"command", "ls"}})).empty());
    // The question tool is asked at PreToolUse in every mode, so it gives nothing here even in
    // dontAsk.
    EXPECT_TRUE(decodeClaude(toolCall("PermissionRequest", "AskUserQuestion", json::object(), "dontAsk")).empty());

    // In dontAsk the PreToolUse event was only an activity, so this event is the first that asks,
    // and it must give the request.
    auto gate = decodeClaude(toolCall("PermissionRequest", "Bash", {{"command", "ls"}}, "dontAsk"));
    ASSERT_EQ(gate.size(), 1u);
    const auto& id = as<AgentEvent::PermissionRequested>(gate[0]).request.id;
    // The pattern asks for an uppercase version 4 UUID: the third block starts with 4 and the
    // fourth with 8, 9, A or B. The call does carry toolu_1, so the match shows that it was not
    // used.
    auto uuid = Regex::make("^Bash-1700000000123-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    ASSERT_TRUE(uuid);
    EXPECT_TRUE(uuid->firstMatch(id).matched()) << id << " ends in a fresh UUID, not the tool-use id";
}

TEST(ClaudeStyleHookDecoderTests, CodexToolUseBecomesATerminalQuestion) {
    auto asked = decodeCodex(toolCall("PreToolUse", "Bash", {{"command", "ls -la"}}));
    ASSERT_EQ(asked.size(), 1u);
    // For Bash the prompt shows the command itself; the Read call below shows the running phrase
    // of its tool.
    EXPECT_EQ(as<AgentEvent::QuestionAsked>(asked[0]).prompt, "Approve in terminal \u00b7 ls -la");

    auto permission = decodeCodex(toolCall("PermissionRequest", "Read", {{"file_path", "/a"}}));
    ASSERT_EQ(permission.size(), 1u);
    EXPECT_EQ(as<AgentEvent::QuestionAsked>(permission[0]).prompt,
              "Approve in terminal \u00b7 " + ToolPhrase::phrase("Read", json{{"file_path", "/a"}}, Moment::running));

    // The passive modes hold for Codex too: plan gives an activity and no question.
    auto passive = decodeCodex(toolCall("PreToolUse", "Bash", {{"command", "ls"}}, "plan"));
    ASSERT_EQ(passive.size(), 1u);
    EXPECT_TRUE(passive[0].kind.is<AgentEvent::Activity>());

    auto done = decodeCodex(toolCall("PostToolUse", "Bash", {{"command", "ls -la"}}));
    // The finished tool shows that the terminal question was settled, so the question is closed
    // first and the activity follows. Claude Code gets no such closing event.
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(as<AgentEvent::QuestionAnswered>(done[0]).answer, "");
    EXPECT_EQ(as<AgentEvent::Activity>(done[1]).summary,
              ToolPhrase::phrase("Bash", json{{"command", "ls -la"}}, Moment::finished));
}

TEST(ClaudeStyleHookDecoderTests, PostToolUseWithBackgroundTasks) {
    json launched = toolCall("PostToolUse", "Bash", {{"command", "npm run dev"}, {"run_in_background", true}});
    // The task id appears only in the tool's response; the input just says that the command runs
    // in the background.
    launched["tool_response"] = {{"backgroundTaskId", "bg7"}};
    auto events = decodeClaude(launched);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].kind.is<AgentEvent::Activity>());
    const auto& task = as<AgentEvent::BackgroundTaskStarted>(events[1]).task;
    // The two ids come from different places: callID from the call's tool_use_id and taskID from
    // the response. Both are kept, so the task can be linked to the call that started it and to a
    // later stop.
    EXPECT_EQ(task.callID, "toolu_1");
    EXPECT_EQ(task.taskID, "bg7");
    EXPECT_EQ(events[1].sequence, kBase + 2);

    // Stopping a task names it by shell_id in the input, and that must match the taskID given at
    // the start.
    auto stopped = decodeClaude(toolCall("PostToolUse", "KillShell", {{"shell_id", "bg7"}}));
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(as<AgentEvent::BackgroundTaskStopped>(stopped[1]).taskID, "bg7");

    // With no tool name the phrase is made for "tool", and the finished call still gives its one
    // activity.
    auto unnamed = decodeClaude({{"session_id", "s"}, {"hook_event_name", "PostToolUse"}});
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(as<AgentEvent::Activity>(unnamed[0]).summary, ToolPhrase::phrase("tool", json(), Moment::finished));
}

TEST(ClaudeStyleHookDecoderTests, OtherEvents) {
    auto note = decodeClaude({{"session_id", "s"},
                              {"hook_event_name", "Notification"},
                              {"message", "Claude needs your permission to use mcp__tracker__create_issue"}});
    ASSERT_EQ(note.size(), 1u);
    // Tool names inside a message, such as mcp__tracker__create_issue, are turned into readable
    // words before the line is shown.
    EXPECT_EQ(as<AgentEvent::Activity>(note[0]).summary,
              ToolPhrase::humanizingToolNames("Claude needs your permission to use mcp__tracker__create_issue"));

    // Blank notifications, SubagentStop and unknown event names give an empty list and no error,
    // so a new kind of hook does not break the decoder.
    EXPECT_TRUE(decodeClaude({{"session_id", "s"}, {"hook_event_name", "Notification"}, {"message", "   "}}).empty());
    EXPECT_TRUE(decodeClaude({{"session_id", "s"}, {"hook_event_name", "SubagentStop"}}).empty());
    EXPECT_TRUE(decodeClaude({{"session_id", "s"}, {"hook_event_name", "SomethingNew"}}).empty());

    auto stop = decodeClaude({{"session_id", "s"}, {"hook_event_name", "Stop"}});
    // Claude Code gets a single event here: without gating in the terminal there is no question to
    // close. The message stays unset when the call has none.
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_FALSE(as<AgentEvent::TurnEnded>(stop[0]).assistantMessage);

    auto compact = decodeClaude({{"session_id", "s"}, {"hook_event_name", "PreCompact"}});
    ASSERT_EQ(compact.size(), 1u);
    EXPECT_EQ(as<AgentEvent::Activity>(compact[0]).summary, "Summarising the conversation so far\u2026");
    // The same line is available as a function, so other code can show or compare it without
    // decoding a call.
    EXPECT_EQ(ClaudeStyleHookDecoder::compactingLine(), "Summarising the conversation so far\u2026");
}

// A transcript path would normally give a Metadata event. Without a text as event name not even
// that is produced.
TEST(ClaudeStyleHookDecoderTests, NoEventNameGivesNothing) {
    EXPECT_TRUE(decodeClaude({{"session_id", "s"}, {"transcript_path", "/t.jsonl"}}).empty());
    EXPECT_TRUE(decodeClaude({{"session_id", "s"}, {"hook_event_name", 12}, {"transcript_path", "/t.jsonl"}}).empty());
}

// Two results are kept apart: bytes that are not JSON throw, while valid JSON that is no object,
// such as an array or a text, gives no events.
TEST(ClaudeStyleHookDecoderTests, InputThatIsNotAnObject) {
    EXPECT_THROW(ClaudeStyleHookDecoder::decode("not json", context(), AgentKind::claudeCode, true),
                 ClaudeStyleHookDecoder::DecodingError);
    EXPECT_THROW(ClaudeStyleHookDecoder::decode("", context(), AgentKind::claudeCode, true),
                 ClaudeStyleHookDecoder::DecodingError);
    EXPECT_TRUE(ClaudeStyleHookDecoder::decode("[1,2]", context(), AgentKind::claudeCode, true).empty());
    EXPECT_TRUE(ClaudeStyleHookDecoder::decode("\"text\"", context(), AgentKind::claudeCode, true).empty());
}

TEST(ClaudeStyleHookDecoderTests, DeeplyNestedInputIsRefusedBeforeAValueIsBuilt) {
    // 160,000 levels once overflowed the bridge thread's stack when the value was copied.
    auto call = [](const char* key, size_t depth) {
        // Opens and closes the same number of arrays, so the text is valid JSON and only its depth
        // can be the reason for a refusal.
        return R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Bash",")" + std::string(key) +
               "\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    // Both members are tried, since each can hold a nested value of its own, even though the event
    // is a PreToolUse.
    for (const char* key : {"tool_input", "tool_response"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(ClaudeStyleHookDecoder::decode(call(key, 160000), context(), AgentKind::claudeCode, true),
                     ClaudeStyleHookDecoder::DecodingError);
        // A real input's few levels decode as before.
        EXPECT_FALSE(ClaudeStyleHookDecoder::decode(call(key, 40), context(), AgentKind::claudeCode, true).empty());
    }
}

// What decode gives for the bytes, and what the tree of the same bytes gives: both the events
// (a generated call id set aside when the call names none) or both DecodingError.
void expectSameAsTheTree(const std::string& payload, AgentKind agent, bool gatesPermissions) {
    // An empty optional means that the input was refused, which differs from an accepted input
    // with an empty list of events.
    std::optional<std::vector<AgentEvent>> quick;
    std::optional<std::vector<AgentEvent>> tree;
    // Only the expected exception of each path is caught: DecodingError from decode,
    // JsonParseError from parsing the tree. Another exception leaves this function and fails the
    // test.
    try {
        quick = ClaudeStyleHookDecoder::decode(payload, context(), agent, gatesPermissions);
    } catch (const ClaudeStyleHookDecoder::DecodingError&) {
    }
    try {
        tree = ClaudeStyleHookDecoder::decodeParsed(parseOutsideJson(payload), context(), agent, gatesPermissions);
    } catch (const JsonParseError&) {
    }
    ASSERT_EQ(quick.has_value(), tree.has_value()) << (quick ? "only the tree refused it" : "only decode refused it");
    // Both refused the input, so there are no events to compare.
    if (!quick) return;
    ASSERT_EQ(quick->size(), tree->size());
    // A search in the raw text, not in the parsed call. If the name appears nowhere, a request id
    // ends in a fresh UUID, which differs between the two runs.
    const bool generatedIDs = payload.find("tool_use_id") == std::string::npos;
    for (size_t i = 0; i < quick->size(); ++i) {
        // Copies, so the ids can be blanked for the comparison. All other fields, sequence numbers
        // included, still have to be equal.
        AgentEvent a = (*quick)[i];
        AgentEvent b = (*tree)[i];
        if (generatedIDs) {
            if (auto* request = std::get_if<AgentEvent::PermissionRequested>(&a.kind.value)) request->request.id = "";
            if (auto* request = std::get_if<AgentEvent::PermissionRequested>(&b.kind.value)) request->request.id = "";
        }
        EXPECT_EQ(a, b) << "event " << i;
    }
}

TEST(ClaudeStyleHookDecoderTests, RealHookInputDecodesAsItsTreeDoes) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CORVANE_INTEGRATIONS_FIXTURES)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        const std::string payload = test::readFile(entry.path());
        // The folder name tells which agent a captured file belongs to.
        const bool codex = entry.path().string().find("/codex/") != std::string::npos;
        expectSameAsTheTree(payload, codex ? AgentKind::codex : AgentKind::claudeCode, !codex);
        // The same bytes again with the gating turned round, so that both branches are compared on
        // real input, also those the agent would not normally take.
        expectSameAsTheTree(payload, codex ? AgentKind::codex : AgentKind::claudeCode, codex);
        ++files;
    }
    // Without this a wrong or empty fixture folder would let the test pass with nothing compared.
    EXPECT_GE(files, 10u);
}

TEST(ClaudeStyleHookDecoderTests, MalformedAndHostileInputDecodesAsItsTreeDoes) {
    // Contains a tool-use id, so the request ids built from it are compared exactly and not
    // blanked.
    const std::string head = R"({"session_id":"s1","hook_event_name":"PreToolUse","tool_use_id":"toolu_1",)";
    const std::string bash = head + R"("tool_name":"Bash",)";
    // Far deeper than a real call, in the members that are read and in one that nobody reads:
    // skipping a member must not lift the depth check that the tree makes.
    const std::string deep = std::string(160000, '[') + std::string(160000, ']');
    // With 500 levels this comes close to the depth limit, where a difference of one in how the
    // two paths count would show.
    const std::string nearLimit = std::string(500, '[') + std::string(500, ']');
    const std::string huge(2 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        std::string payload;
    };
    // Each case asks only that both paths agree, not which answer is right. The ones most likely
    // to split them are repeated names, where the same occurrence must win; a member name written
    // with an escape; bad UTF-8 or numbers out of range in a member nobody reads; and text left
    // after the end of the call. A path that skips unread members lightly could accept what the
    // tree refuses.
    const std::vector<Case> cases{
        {"plain gate", bash + R"("tool_input":{"command":"git status","description":"Show it"}})"},
        {"deep tool input", bash + R"("tool_input":{"command":)" + deep + "}}"},
        {"deep tool response",
         R"({"session_id":"s1","hook_event_name":"PostToolUse","tool_name":"Bash","tool_response":)" + deep + "}"},
        {"deep member nobody reads", bash + R"("extra":)" + deep + R"(,"tool_input":{"command":"ls"}})"},
        {"member nobody reads near the limit", bash + R"("extra":)" + nearLimit + R"(,"tool_input":{"command":"ls"}})"},
        {"tool input near the limit", bash + R"("tool_input":{"command":"ls","x":)" + nearLimit + "}}"},
        {"huge command", bash + R"("tool_input":{"command":")" + huge + R"("}})"},
        {"huge member nobody reads", bash + R"("extra":")" + huge + R"(","tool_input":{"command":"ls"}})"},
        {"huge key", bash + "\"" + huge + R"(":1,"tool_input":{"command":"ls"}})"},
        {"bad UTF-8 in the command", bash + "\"tool_input\":{\"command\":\"ls \xC0\xAF\"}}"},
        {"bad UTF-8 in the tool name", head + "\"tool_name\":\"Ba\xFFsh\",\"tool_input\":{}}"},
        {"bad UTF-8 in a member nobody reads", bash + "\"extra\":\"\xED\xA0\x80\",\"tool_input\":{}}"},
        {"bad UTF-8 in a key", bash + "\"ex\xE2\x82\":1,\"tool_input\":{}}"},
        {"lone surrogate escape in a member nobody reads", bash + R"("extra":"\udc00","tool_input":{}})"},
        {"repeated event name", bash + R"("hook_event_name":"Stop","tool_input":{}})"},
        {"repeated tool input, the last no object", bash + R"("tool_input":{"command":"ls"},"tool_input":5})"},
        {"repeated tool input, the last an object", bash + R"("tool_input":5,"tool_input":{"command":"rm x"}})"},
        {"repeated session, the last no text", bash + R"("session_id":7,"tool_input":{}})"},
        {"escaped member name", bash + R"("tool_inp\u0075t":{"command":"ls"}})"},
        {"number too large for a double", bash + R"("extra":1e400,"tool_input":{}})"},
        {"number too large for an integer", bash + R"("extra":123456789012345678901234567890,"tool_input":{}})"},
        {"number too small for a double", bash + R"("extra":1e-400,"tool_input":{}})"},
        {"large numbers in the tool input",
         bash + R"("tool_input":{"command":"ls","timeout":1e308,"n":-9223372036854775809}})"},
        {"wrong types", head + R"("tool_name":5,"permission_mode":[],"cwd":{},"tool_input":"ls"})"},
        {"null members", head + R"("tool_name":null,"tool_input":null,"session_id":null})"},
        {"byte-order mark", "\xEF\xBB\xBF" + bash + R"("tool_input":{"command":"ls"}})"},
        {"spaces everywhere", " { \"session_id\" : \"s\" ,\n\t\"hook_event_name\" : \"Stop\" } \n"},
        {"text after the call", bash + R"("tool_input":{}} x)"},
        {"two calls", bash + R"("tool_input":{}})" + bash + R"("tool_input":{}})"},
        {"cut short", bash + R"("tool_input":{"command":"l)"},
        {"trailing comma", bash + R"("tool_input":{},})"},
        {"control character in a text", bash + "\"tool_input\":{\"command\":\"a\x01\"}}"},
        {"an array", "[" + bash + R"("tool_input":{}}])"},
        {"a text", R"("PreToolUse")"},
        {"null", "null"},
        {"empty", ""},
        {"empty object", "{}"},
        {"post tool use with a background task",
         R"({"session_id":"s1","hook_event_name":"PostToolUse","tool_name":"Bash","tool_use_id":"toolu_2",)"
         R"("tool_input":{"command":"npm run dev","run_in_background":true},"tool_response":{"backgroundTaskId":"b1"}})"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each payload runs for both agents with and without gating, as these choose different
        // branches for the same tool call.
        for (bool gates : {true, false}) {
            expectSameAsTheTree(each.payload, AgentKind::claudeCode, gates);
            expectSameAsTheTree(each.payload, AgentKind::codex, gates);
        }
    }
}

// PermissionRequest in auto mode is chosen because it gives a request with a fresh UUID each time,
// even when the call names a tool-use id.
TEST(ClaudeStyleHookDecoderTests, DecodingTwiceDiffersOnlyInGeneratedCallIDs) {
    json call = toolCall("PermissionRequest", "Write", {{"file_path", "/a.txt"}, {"content", "hi"}}, "auto");
    auto first = decodeClaude(call);
    auto second = decodeClaude(call);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    auto a = as<AgentEvent::PermissionRequested>(first[0]).request;
    auto b = as<AgentEvent::PermissionRequested>(second[0]).request;
    EXPECT_NE(a.id, b.id);
    // With the ids made equal, the comparison covers every other field of the request. The
    // sequence number is the same because it depends on the receipt time and not on a counter that
    // runs on between calls.
    b.id = a.id;
    EXPECT_EQ(a, b);
    EXPECT_EQ(first[0].sequence, second[0].sequence);
}

TEST(ClaudeStyleHookDecoderTests, PermissionRequestFields) {
    // Half a second becomes 500 milliseconds, so the ids below contain 1700000000500.
    const Date at{1700000000.5};
    struct Row {
        const char* tool;
        std::optional<json> input;
        std::optional<std::string> command, diff, target;
    };
    // command is filled for Bash alone, so the command in the Read row is ignored, and a command
    // that is a number counts as none. For Edit new_string wins over content; Write uses content;
    // MultiEdit has neither, so its diff is unset but its target is still the file. Read gets no
    // target, although it has a file path.
    const Row table[]{
        {"Bash", json{{"command", "make test"}}, "make test", std::nullopt, "make test"},
        {"Bash", json{{"command", 5}}, std::nullopt, std::nullopt, std::nullopt},
        {"Edit", json{{"file_path", "/s/a.c"}, {"new_string", "x"}, {"content", "y"}}, std::nullopt, "x", "/s/a.c"},
        {"Write", json{{"file_path", "/s/b.c"}, {"content", "y"}}, std::nullopt, "y", "/s/b.c"},
        {"MultiEdit", json{{"file_path", "/s/c.c"}}, std::nullopt, std::nullopt, "/s/c.c"},
        {"Read", json{{"file_path", "/s/d.c"}, {"command", "x"}}, std::nullopt, std::nullopt, std::nullopt},
        {"Bash", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.tool) + " " + (row.input ? row.input->dump() : "<no input>"));
        auto request = ClaudeStyleHookDecoder::permissionRequest(row.tool, row.input, at, "call-9");
        EXPECT_EQ(request.id, std::string(row.tool) + "-1700000000500-call-9");
        EXPECT_EQ(request.toolName, row.tool);
        // The three phrases differ only in their moment: asking for the summary, running for the
        // activity, refused for the refusal. A swap of two would show in these lines.
        EXPECT_EQ(request.summary, ToolPhrase::phrase(row.tool, row.input, Moment::asking));
        EXPECT_EQ(request.activity, ToolPhrase::phrase(row.tool, row.input, Moment::running));
        EXPECT_EQ(request.refusal, ToolPhrase::phrase(row.tool, row.input, Moment::refused));
        EXPECT_EQ(request.command, row.command);
        EXPECT_EQ(request.diff, row.diff);
        EXPECT_EQ(request.target, row.target);
        EXPECT_FALSE(request.question);
        EXPECT_EQ(request.createdAt, at);
    }

    // A question tool without questions must still give a request, with a general summary in place
    // of the missing text.
    auto noQuestion = ClaudeStyleHookDecoder::permissionRequest("AskUserQuestion", json::object(), at, std::nullopt);
    EXPECT_EQ(noQuestion.summary, "Claude has a question");
    EXPECT_FALSE(noQuestion.question);
    // With no call id a UUID of 36 characters completes the id.
    EXPECT_EQ(noQuestion.id.size(), std::string("AskUserQuestion-1700000000500-").size() + 36);

    json two = {{"questions", json::array({{{"question", "First?"}, {"options", json::array({{{"label", "a"}}})}},
                                           {{"question", "Second?"}, {"options", json::array({{{"label", "b"}}})}}})}};
    auto questions = ClaudeStyleHookDecoder::permissionRequest("AskUserQuestion", two, at, "");
    // The first question gives the summary and is the one asked now; the rest wait in
    // laterQuestions, so the order of the input must be kept.
    EXPECT_EQ(questions.summary, "First?");
    ASSERT_TRUE(questions.laterQuestions);
    EXPECT_EQ(questions.laterQuestions->front().question, "Second?");
}

// The three texts of a request as the island shows them, written out: they are read from the
// tool's input in one pass, and must stay word for word what they were.
TEST(ClaudeStyleHookDecoderTests, RequestPhrasesOfRealAndBuiltInTools) {
    const Date at{1700000000.5};
    struct Expected {
        std::string summary, activity, refusal;
    };
    // Goes through permissionRequest and not ToolPhrase, so the three texts are checked as a
    // request carries them.
    auto check = [&](std::string_view tool, const std::optional<json>& input, const Expected& expected) {
        auto request = ClaudeStyleHookDecoder::permissionRequest(tool, input, at, "call-1");
        EXPECT_EQ(request.summary, expected.summary);
        EXPECT_EQ(request.activity, expected.activity);
        EXPECT_EQ(request.refusal, expected.refusal);
    };

    // Every tool call that real Claude Code sent in the captured sessions.
    const std::filesystem::path folder = std::filesystem::path(CORVANE_INTEGRATIONS_FIXTURES) / "claude-code";
    int calls = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        const json call = json::parse(test::readFile(entry.path()));
        // Session starts, prompts and notifications are captured too, and have no tool to
        // describe.
        if (!call.contains("tool_name")) continue;
        SCOPED_TRACE(entry.path().string());
        ++calls;
        // All the captured calls ran ls /tmp, so one set of texts fits them all.
        check(call["tool_name"].get<std::string>(), call["tool_input"],
              {"Run shell command", "Running: ls /tmp", "ls /tmp"});
    }
    // Guards against a missing folder, and has to be raised when a capture with a tool call is
    // added under claude-code.
    EXPECT_EQ(calls, 6);

    struct Row {
        const char* tool;
        std::optional<json> input;
        Expected expected;
    };
    // Longer than what a phrase shows: the rows below expect the first 40 characters, then an
    // ellipsis inside the quotation marks.
    const std::string longQuery(50, 'q');
    const Row table[]{
        {"Bash",
         json{{"command", "  git   status  "}, {"description", " Show\tthe status "}},
         {"Show the status", "Show the status", "Show the status"}},
        {"Bash", std::nullopt, {"Run shell command", "Running a command", "a shell command"}},
        {"Read", json{{"file_path", "/src/a b/main.cpp"}}, {"Read main.cpp", "Reading main.cpp", "Read main.cpp"}},
        {"Read", json{{"file_path", 7}}, {"Read a file", "Reading a file", "Read a file"}},
        {"Write", json{{"file_path", "/s/notes.md"}}, {"Edit notes.md", "Writing notes.md", "Write notes.md"}},
        {"MultiEdit", json::object(), {"Edit file", "Editing file", "Edit file"}},
        {"Grep",
         json{{"pattern", "needle"}},
         {"Search files for \u201Cneedle\u201D", "Searching files for \u201Cneedle\u201D",
          "Search files for \u201Cneedle\u201D"}},
        {"Grep", json{{"pattern", "a.*b"}}, {"Search files", "Searching files", "Search files"}},
        {"WebFetch",
         json{{"url", "https://www.example.com/a?b"}},
         {"Read example.com", "Reading example.com", "Read example.com"}},
        {"WebSearch",
         json{{"query", longQuery}},
         {"Search the web for \u201C" + std::string(40, 'q') + "\u2026\u201D",
          "Searching the web for \u201C" + std::string(40, 'q') + "\u2026\u201D",
          "Search the web for \u201C" + std::string(40, 'q') + "\u2026\u201D"}},
        {"Skill",
         json{{"skill", "team:review"}},
         {"Use the review skill", "Using the review skill", "Use the review skill"}},
        {"Task",
         json{{"description", "Find the bug"}},
         {"Start a helper: Find the bug", "Starting a helper: Find the bug", "starting a helper: Find the bug"}},
        {"ExitPlanMode", json::object(), {"Approve the plan", "Sharing the plan", "the plan"}},
        {"mcp__tracker__create_issue",
         json::object(),
         {"Allow Tracker: create issue?", "Using Tracker: create issue", "Tracker: create issue"}},
        {"mcp__plugin_x_github__createPullRequest",
         json::object(),
         {"Allow Github: create pull request?", "Using Github: create pull request", "Github: create pull request"}},
        {"DeployAppTool", json::object(), {"Deploy app", "Deploying app", "Deploy app"}},
        {"Frobnicate", json{{"x", 1}}, {"Allow Frobnicate?", "Using Frobnicate", "Frobnicate"}},
        {"__", std::nullopt, {"Allow __?", "Using __", "__"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.tool) + " " + (row.input ? row.input->dump() : "<no input>"));
        check(row.tool, row.input, row.expected);
    }
}

TEST(ClaudeStyleHookDecoderTests, PassiveSummary) {
    EXPECT_EQ(ClaudeStyleHookDecoder::passiveSummary("plan", "Reading a.txt"), "Planning \u00b7 Reading a.txt");
    EXPECT_EQ(ClaudeStyleHookDecoder::passiveSummary("auto", "Reading a.txt"), "Reading a.txt");
    // These are the same four modes that gave an activity in PreToolUseOfAGatingAgentByMode.
    // acceptEdits is not among them, so calls in that mode are still asked about.
    EXPECT_EQ(ClaudeStyleHookDecoder::nonGatingModes(),
              (std::set<std::string, std::less<>>{"bypassPermissions", "dontAsk", "auto", "plan"}));
}

// The language holds for the whole process, so it has to be put back after each test. TearDown
// also runs when a test is skipped or fails, whereas a reset at the end of the test body would be
// passed by and leave later tests with Spanish lines.
class ClaudeStyleHookDecoderSpanishTests : public ::testing::Test {
protected:
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(ClaudeStyleHookDecoderSpanishTests, LinesFollowTheLanguage) {
    l10n::setUp("es");
    // Setting a language whose catalogue is absent leaves another one active, and the Spanish
    // texts below could not match then.
    if (l10n::currentLanguage() != "es") GTEST_SKIP() << "the Spanish catalogue is not built beside the tests";
    EXPECT_EQ(ClaudeStyleHookDecoder::passiveSummary("plan", "x"), "Planificando \u00b7 x");
    // The second check goes through the whole decoder, so it shows that the language is looked up
    // when a call is decoded and not fixed at the start.
    auto plan = decodeClaude(toolCall("PermissionRequest", "ExitPlanMode", json::object()));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(as<AgentEvent::Activity>(plan[0]).summary, "Plan listo para revisar en Claude");
}

}  // namespace
}  // namespace corvane
