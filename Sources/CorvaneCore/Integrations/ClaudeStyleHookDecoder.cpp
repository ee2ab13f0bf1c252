#include "Integrations/ClaudeStyleHookDecoder.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "Foundation/JsonNesting.hpp"
#include "Foundation/JsonQuickReader.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Phrases/ToolPhrase.hpp"
#include "Phrases/WorkingLine.hpp"
#include "Sessions/BackgroundTask.hpp"
#include "Sessions/QuestionPrompt.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kWorking = kWorkingLine;
constexpr std::string_view kApproveInTerminal = "Approve in terminal \u00b7 ";

// A key of the hook JSON; a value of another type counts as absent.
std::optional<std::string> stringKey(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The members of a hook call this decoder reads; every other member is only checked.
enum class Member : size_t {
    sessionID,
    hookEventName,
    cwd,
    transcriptPath,
    sessionTitle,
    prompt,
    toolName,
    permissionMode,
    toolUseID,
    toolInput,
    toolResponse,
    message,
    notificationType,
    lastAssistantMessage,
};
constexpr std::string_view kMemberNames[]{
    "session_id",        "hook_event_name",        "cwd",         "transcript_path", "session_title", "prompt",
    "tool_name",         "permission_mode",        "tool_use_id", "tool_input",      "tool_response", "message",
    "notification_type", "last_assistant_message",
};
constexpr size_t kMemberCount = std::size(kMemberNames);
static_assert(static_cast<size_t>(Member::lastAssistantMessage) + 1 == kMemberCount);

// The members of one call, null where missing, each taken once: a large tool input is never copied.
class Call {
public:
    std::array<Json, kMemberCount> members;

    // A text member; a value of another type counts as absent.
    std::optional<std::string> text(Member member) const {
        const Json& value = members[static_cast<size_t>(member)];
        if (!value.is_string()) return std::nullopt;
        return value.get<std::string>();
    }
    // An object member, moved out.
    std::optional<Json> takeObject(Member member) {
        Json& value = members[static_cast<size_t>(member)];
        if (!value.is_object()) return std::nullopt;
        return std::move(value);
    }
    // Any member, moved out (null where missing).
    Json take(Member member) { return std::move(members[static_cast<size_t>(member)]); }
};

// Whole milliseconds since 1970, the fraction dropped. A time before 1970 (which a live hook
// call never has) counts as 1970, so numbers never wrap around.
uint64_t wholeMilliseconds(Date at) {
    double milliseconds = std::floor(at.milliseconds());
    if (!(milliseconds > 0)) return 0;
    if (milliseconds >= 1.8e19) return std::numeric_limits<uint64_t>::max() / 2;
    return static_cast<uint64_t>(milliseconds);
}

// Seconds in their shortest exact decimal form, with at least one digit after the point. Plain
// notation for every ordinary time: the shortest form alone would write a whole second such as
// 1700000000 as "1.7e+09"; exponents only for magnitudes of 1e16 and above, or below 1e-4.
std::string secondsText(double seconds) {
    char buffer[400];
    const double magnitude = std::fabs(seconds);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (plain && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// The last component of a working directory read as a file path.
std::string projectName(const std::optional<std::string>& cwd) {
    if (!cwd || cwd->empty()) return "session";
    std::string_view path = *cwd;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool isBlank(std::string_view text) { return text::trimmed(text).empty(); }

class Builder {
public:
    Builder(std::string sessionID, AgentKind agent, Date at)
        : sessionID_(std::move(sessionID)), agent_(agent), at_(at), base_(wholeMilliseconds(at)) {}

    void add(AgentEvent::Kind kind) {
        AgentEvent event;
        event.sessionID = sessionID_;
        event.agent = agent_;
        event.sequence = base_ + events_.size() + 1;
        event.timestamp = at_;
        event.kind = std::move(kind);
        events_.push_back(std::move(event));
    }
    std::vector<AgentEvent> take() { return std::move(events_); }

private:
    std::string sessionID_;
    AgentKind agent_;
    Date at_;
    uint64_t base_;
    std::vector<AgentEvent> events_;
};

std::string activityOrSummary(const PermissionRequest& request) { return request.activity.value_or(request.summary); }

// A "PermissionRequest" from an agent that gates: the gate only in a mode where "PreToolUse"
// was merely reported.
void addPermissionRequestFromGatingAgent(Call& call, const HookContext& context, Builder& out) {
    auto tool = call.text(Member::toolName).value_or("Tool");
    if (tool == "ExitPlanMode") {
        out.add(AgentEvent::Activity{l10n::tr("Plan ready for review in Claude")});
        return;
    }
    auto mode = call.text(Member::permissionMode);
    if (tool == "AskUserQuestion") return;
    if (mode && ClaudeStyleHookDecoder::nonGatingModes().count(*mode)) {
        auto request = ClaudeStyleHookDecoder::permissionRequest(tool, call.takeObject(Member::toolInput),
                                                                 context.receivedAt, std::nullopt);
        out.add(AgentEvent::PermissionRequested{std::move(request)});
    }
}

// "PreToolUse" from any agent, and "PermissionRequest" from an agent that does not gate.
void addToolAboutToRun(Call& call, const HookContext& context, bool gatesPermissions, Builder& out) {
    auto tool = call.text(Member::toolName).value_or("Tool");
    auto request = ClaudeStyleHookDecoder::permissionRequest(tool, call.takeObject(Member::toolInput),
                                                             context.receivedAt, call.text(Member::toolUseID));
    auto mode = call.text(Member::permissionMode);
    if (mode && tool != "AskUserQuestion" && ClaudeStyleHookDecoder::nonGatingModes().count(*mode)) {
        out.add(AgentEvent::Activity{ClaudeStyleHookDecoder::passiveSummary(*mode, activityOrSummary(request))});
        return;
    }
    if (gatesPermissions) {
        if (tool == "ExitPlanMode")
            out.add(AgentEvent::Activity{activityOrSummary(request)});
        else
            out.add(AgentEvent::PermissionRequested{std::move(request)});
        return;
    }
    std::string what = request.command ? *request.command : activityOrSummary(request);
    out.add(AgentEvent::QuestionAsked{std::string(kApproveInTerminal) + what});
}

// "PostToolUse": the finished phrase and any background task the tool started or stopped.
void addToolFinished(Call& call, const HookContext& context, bool gatesPermissions, Builder& out) {
    auto tool = call.text(Member::toolName).value_or("tool");
    auto input = call.takeObject(Member::toolInput);
    auto phrase = ToolPhrase::phrase(tool, input, ToolPhrase::Moment::finished);
    Json inputValue = input ? std::move(*input) : Json();
    Json response = call.take(Member::toolResponse);
    auto started =
        BackgroundTask::launched(tool, inputValue, response, call.text(Member::toolUseID), context.receivedAt);
    auto stopped = BackgroundTask::stopped(tool, inputValue);

    if (!gatesPermissions) out.add(AgentEvent::QuestionAnswered{""});
    out.add(AgentEvent::Activity{std::move(phrase)});
    if (started) out.add(AgentEvent::BackgroundTaskStarted{std::move(*started)});
    if (stopped) out.add(AgentEvent::BackgroundTaskStopped{std::move(*stopped)});
}

}  // namespace

const std::set<std::string, std::less<>>& ClaudeStyleHookDecoder::nonGatingModes() {
    static const std::set<std::string, std::less<>> modes{"bypassPermissions", "dontAsk", "auto", "plan"};
    return modes;
}

const std::string& ClaudeStyleHookDecoder::compactingLine() {
    static const std::string line = l10n::tr("Summarising the conversation so far\u2026");
    return line;
}

std::string ClaudeStyleHookDecoder::passiveSummary(std::string_view mode, std::string_view activity) {
    if (mode == "plan") return l10n::tr("Planning \u00b7 ") + std::string(activity);
    return std::string(activity);
}

PermissionRequest ClaudeStyleHookDecoder::permissionRequest(std::string_view tool,
                                                            const std::optional<nlohmann::json>& input, Date at,
                                                            const std::optional<std::string>& callID) {
    std::string call = callID && !callID->empty() ? *callID : RandomIdentifier::uuid();
    PermissionRequest request;
    request.id = std::string(tool) + "-" + std::to_string(wholeMilliseconds(at)) + "-" + call;
    request.toolName = std::string(tool);
    // The tool's input is tidied once for the three texts: a long command description costs more
    // to tidy than anything else in a request.
    static constexpr ToolPhrase::Moment kMoments[]{ToolPhrase::Moment::asking, ToolPhrase::Moment::running,
                                                   ToolPhrase::Moment::refused};
    auto texts = ToolPhrase::phrases(tool, input, kMoments);
    request.summary = std::move(texts[0]);
    request.activity = std::move(texts[1]);
    request.refusal = std::move(texts[2]);
    request.createdAt = at;

    if (tool == "Bash") {
        if (input) request.command = stringKey(*input, "command");
        request.target = request.command;
    } else if (tool == "Edit" || tool == "Write" || tool == "MultiEdit") {
        if (input) {
            request.diff = stringKey(*input, "new_string");
            if (!request.diff) request.diff = stringKey(*input, "content");
            request.target = stringKey(*input, "file_path");
        }
    } else if (tool == "AskUserQuestion") {
        auto questions = input ? QuestionPrompt::parseAll(*input) : std::vector<QuestionPrompt>{};
        request.summary = questions.empty() ? l10n::tr("Claude has a question") : questions.front().question;
        request.setQuestions(std::move(questions));
    }
    return request;
}

namespace {

std::vector<AgentEvent> decodeCall(Call& call, const HookContext& context, AgentKind agent, bool gatesPermissions);

}  // namespace

std::vector<AgentEvent> ClaudeStyleHookDecoder::decode(std::string_view payload, const HookContext& context,
                                                       AgentKind agent, bool gatesPermissions) {
    // The members it reads are picked in one pass over the bytes, without a tree of the whole
    // call; whatever that quick pass leaves to the parser (an error, a byte-order mark, a number
    // that does not fit, a call that is no object) goes the parser's way, with the same result.
    Call call;
    if (pickJsonMembersQuickly(payload, kJsonNestingLimit, kMemberNames, call.members))
        return decodeCall(call, context, agent, gatesPermissions);
    // A deeply nested tool input is refused while it is read: it would overflow the bridge
    // thread's stack the first time it is copied.
    nlohmann::json parsed;
    try {
        parsed = parseOutsideJson(payload);
    } catch (const JsonParseError& error) {
        throw DecodingError(error.what());
    }
    return decodeParsed(std::move(parsed), context, agent, gatesPermissions);
}

std::vector<AgentEvent> ClaudeStyleHookDecoder::decodeParsed(nlohmann::json parsed, const HookContext& context,
                                                             AgentKind agent, bool gatesPermissions) {
    if (!parsed.is_object()) return {};
    Call call;
    for (size_t index = 0; index < kMemberCount; ++index) {
        auto found = parsed.find(kMemberNames[index]);
        if (found != parsed.end()) call.members[index] = std::move(*found);
    }
    return decodeCall(call, context, agent, gatesPermissions);
}

namespace {

std::vector<AgentEvent> decodeCall(Call& call, const HookContext& context, AgentKind agent, bool gatesPermissions) {
    auto sessionID = call.text(Member::sessionID);
    if (!sessionID) sessionID = std::string(toString(agent)) + "-" + secondsText(context.receivedAt.secondsSince1970);
    auto eventName = call.text(Member::hookEventName).value_or(context.source);
    auto cwd = call.text(Member::cwd);
    if (!cwd) cwd = context.cwd;

    Builder out(*sessionID, agent, context.receivedAt);
    if (eventName == "SessionStart" || eventName == "UserPromptSubmit" || eventName == "Stop") {
        auto transcript = call.text(Member::transcriptPath);
        if (transcript && !transcript->empty()) out.add(AgentEvent::Metadata{*transcript});
    }

    if (eventName == "SessionStart") {
        out.add(AgentEvent::SessionStarted{projectName(cwd), cwd, context.terminal});
        auto title = call.text(Member::sessionTitle);
        if (title && !title->empty()) out.add(AgentEvent::TitleChanged{*title});
    } else if (eventName == "UserPromptSubmit") {
        auto prompt = text::trimmed(call.text(Member::prompt).value_or(""));
        if (prompt.empty())
            out.add(AgentEvent::Activity{std::string(kWorking)});
        else
            out.add(AgentEvent::PromptSubmitted{std::move(prompt)});
    } else if (eventName == "PermissionRequest") {
        if (gatesPermissions)
            addPermissionRequestFromGatingAgent(call, context, out);
        else
            addToolAboutToRun(call, context, gatesPermissions, out);
    } else if (eventName == "PreToolUse") {
        addToolAboutToRun(call, context, gatesPermissions, out);
    } else if (eventName == "PostToolUse") {
        addToolFinished(call, context, gatesPermissions, out);
    } else if (eventName == "Notification") {
        auto message = ToolPhrase::humanizingToolNames(call.text(Member::message).value_or(""));
        if (call.text(Member::notificationType) == "permission_prompt") {
            // The agent asks in its own terminal (its automatic mode could not decide) and sends
            // no request to hold: the session waits there like a request of an agent that does not
            // gate, until its next event.
            if (isBlank(message)) message = l10n::tr("%@ needs your permission", {std::string(displayName(agent))});
            out.add(AgentEvent::QuestionAsked{std::string(kApproveInTerminal) + message, true});
        } else if (!isBlank(message)) {
            out.add(AgentEvent::Activity{std::move(message)});
        }
    } else if (eventName == "Stop") {
        if (!gatesPermissions) out.add(AgentEvent::QuestionAnswered{""});
        out.add(AgentEvent::TurnEnded{call.text(Member::lastAssistantMessage)});
    } else if (eventName == "SessionEnd") {
        out.add(AgentEvent::SessionEnded{});
    } else if (eventName == "PreCompact") {
        out.add(AgentEvent::Activity{ClaudeStyleHookDecoder::compactingLine()});
    }
    return out.take();
}

}  // namespace

}  // namespace corvane
