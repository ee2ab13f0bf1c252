#include "Sessions/SessionState.hpp"

#include <algorithm>
#include <variant>

#include "Phrases/SubmittedPrompt.hpp"
#include "Text/Localization.hpp"
#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

constexpr size_t kLineLimit = 200;
constexpr size_t kTitleLimit = 60;
constexpr std::string_view kAskingInTerminal = "Asking in its terminal instead";

// Keeps the rule that an optional list is never left present and empty.
template <typename T>
void dropIfEmpty(std::optional<std::vector<T>>& list) {
    if (list && list->empty()) list.reset();
}

std::optional<QuestionReceipt> receiptFrom(const PermissionRequest& request, std::optional<int64_t> step,
                                           QuestionReceipt::Reason reason, Date at) {
    auto question = request.questionAt(step);
    if (!question) return std::nullopt;
    return QuestionReceipt{question->question, question->header, reason, at};
}

void removeTasks(AgentSession& session, const auto& matches) {
    if (!session.backgroundTasks) return;
    auto& tasks = *session.backgroundTasks;
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), matches), tasks.end());
    dropIfEmpty(session.backgroundTasks);
}

void setRunningUnlessWaiting(AgentSession& session) {
    if (!wantsAttention(session.status)) session.status = SessionStatus::running;
}

// A question the agent only announced (it asks in its own terminal and never says when the
// person answered there) is over once the agent does anything else.
void endQuestionAnnouncedInTerminal(AgentSession& session, const AgentEvent& event) {
    if (!session.pendingQuestionUntilNextEvent.value_or(false)) return;
    if (event.kind.is<AgentEvent::QuestionAsked>()) return;
    session.pendingQuestion.reset();
    session.pendingQuestionUntilNextEvent.reset();
    if (session.status == SessionStatus::waitingQuestion)
        session.status = session.pendingPermission ? SessionStatus::needsAttention : SessionStatus::running;
}

// The record a session's first event makes, before that event applies to it.
AgentSession freshSession(const AgentEvent& event) {
    AgentSession session;
    session.id = event.sessionID;
    session.agent = event.agent;
    session.projectName = std::string(SessionState::unknownProject);
    session.status = SessionStatus::starting;
    session.startedAt = event.timestamp;
    session.lastActivity = event.timestamp;
    session.lastSequence = event.sequence;
    session.turns = 0;
    return session;
}

// An older event never moves the activity time back.
void advanceActivity(AgentSession& session, Date at) { session.lastActivity = std::max(session.lastActivity, at); }

// Moves the first queued request up to pending; false when none waits.
bool promoteQueuedRequest(AgentSession& session) {
    if (!session.queuedPermissions || session.queuedPermissions->empty()) return false;
    session.pendingPermission = std::move(session.queuedPermissions->front());
    session.queuedPermissions->erase(session.queuedPermissions->begin());
    dropIfEmpty(session.queuedPermissions);
    return true;
}

// A new request becomes pending when none is; a newer copy of the pending one replaces it; any
// other joins the queue once.
void addRequest(AgentSession& session, const PermissionRequest& request) {
    if (!session.pendingPermission || session.pendingPermission->id == request.id) {
        session.pendingPermission = request;
        return;
    }
    const bool queued =
        session.queuedPermissions && std::any_of(session.queuedPermissions->begin(), session.queuedPermissions->end(),
                                                 [&](const PermissionRequest& r) { return r.id == request.id; });
    if (queued) return;
    if (!session.queuedPermissions) session.queuedPermissions.emplace();
    session.queuedPermissions->push_back(request);
}

// A request answered while it still waited in the queue leaves the queue.
void withdrawQueuedRequest(AgentSession& session, const std::string& requestID) {
    if (!session.queuedPermissions) return;
    auto& queue = *session.queuedPermissions;
    auto it = std::find_if(queue.begin(), queue.end(), [&](const PermissionRequest& r) { return r.id == requestID; });
    if (it != queue.end()) queue.erase(it);
    dropIfEmpty(session.queuedPermissions);
}

// A session with a pending request always reads as waiting on the person, whatever its event
// said: the first queued request moves up when none is pending, and the summary names the
// request and how many wait behind it.
void showPendingGate(AgentSession& session) {
    if (!session.pendingPermission) promoteQueuedRequest(session);
    dropIfEmpty(session.queuedPermissions);
    if (!session.pendingPermission) return;
    session.status = SessionStatus::needsAttention;
    const int64_t behind = session.queuedPermissions ? static_cast<int64_t>(session.queuedPermissions->size()) : 0;
    session.lastSummary = SessionState::waitingLine(*session.pendingPermission, behind);
}

}  // namespace

// --- apply and the gate operations

std::vector<std::string> SessionState::apply(const AgentEvent& event) {
    auto found = sessions.find(event.sessionID);
    if (found != sessions.end()) {
        AgentSession& session = found->second;
        // Stale events are dropped, except the two that name a gate: a request or its resolution
        // must never be lost because it overtook another event of its session.
        if (session.lastSequence >= event.sequence && !event.kind.namesAGate()) return {};
        session.lastSequence = std::max(session.lastSequence, event.sequence);
        endQuestionAnnouncedInTerminal(session, event);
        mutate(session, event);
        return supersedeTerminalSiblings(event.sessionID);
    }

    // The answer to a gate of an unknown session has nothing to answer.
    if (event.kind.is<AgentEvent::PermissionResolved>()) return {};

    AgentSession session = freshSession(event);
    mutate(session, event);
    sessions.insert_or_assign(event.sessionID, std::move(session));
    return supersedeTerminalSiblings(event.sessionID);
}

std::vector<std::string> SessionState::applyDirectly(const std::string& sessionID, AgentEvent::Kind kind, Date at,
                                                     std::optional<int64_t> questionStep) {
    auto found = sessions.find(sessionID);
    if (found == sessions.end()) return {};
    AgentSession& session = found->second;
    AgentEvent event{sessionID, session.agent, session.lastSequence, at, std::move(kind), questionStep};
    mutate(session, event);
    return supersedeTerminalSiblings(sessionID);
}

std::vector<std::string> SessionState::resolveGate(const std::string& sessionID, const std::string& requestID,
                                                   PermissionDecision decision, Date at,
                                                   std::optional<int64_t> questionStep) {
    auto superseded = applyDirectly(sessionID, AgentEvent::PermissionResolved{requestID, decision}, at, questionStep);
    if (decision != PermissionDecision::deferred) {
        if (auto found = sessions.find(sessionID); found != sessions.end()) found->second.answeredAt = at;
    }
    return superseded;
}

std::vector<std::string> SessionState::dismissReceipt(const std::string& sessionID, Date at) {
    return applyDirectly(sessionID, AgentEvent::QuestionReceiptDismissed{}, at, std::nullopt);
}

std::vector<std::string> SessionState::retitle(const std::string& sessionID, const std::string& title, Date at) {
    return applyDirectly(sessionID, AgentEvent::TitleChanged{title}, at, std::nullopt);
}

// --- The effect of one event

struct SessionState::KindEffect {
    AgentSession& session;
    const AgentEvent& event;

    void operator()(const AgentEvent::SessionStarted& started) const {
        session.projectName = started.project;
        session.cwd = started.cwd;
        session.terminal = started.terminal;
        if (!wantsAttention(session.status)) session.status = SessionStatus::idle;
        if (!session.startedAt) session.startedAt = event.timestamp;
    }

    // Typed text starts a turn; a task's notification reports how the task went and takes it off
    // the list; anything else only says that the agent works.
    void operator()(const AgentEvent::PromptSubmitted& submitted) const {
        const auto prompt = SubmittedPrompt::classify(submitted.prompt);
        if (const std::string* typed = prompt.typedText()) {
            session.lastPrompt = displayLine(*typed, kLineLimit);
            session.lastResponse.reset();
            if (!session.title) session.title = promptTitle(*typed, kTitleLimit);
            session.lastSummary = std::string(workingLine);
            session.backgroundTasks.reset();
        } else if (auto outcome = prompt.taskOutcome()) {
            session.lastSummary = activity(*outcome);
            if (auto named = SubmittedPrompt::notifiedTask(submitted.prompt)) {
                removeTasks(session,
                            [&](const BackgroundTask& task) { return task.isNamed(named->taskID, named->callID); });
            }
        } else {
            session.lastSummary = std::string(workingLine);
        }
        setRunningUnlessWaiting(session);
    }

    void operator()(const AgentEvent::TitleChanged& changed) const {
        session.title = changed.title;
        session.titleExplicit = true;
    }

    void operator()(const AgentEvent::Metadata& metadata) const { session.transcriptPath = metadata.transcriptPath; }

    void operator()(const AgentEvent::Activity& reported) const {
        session.lastSummary = reported.summary;
        setRunningUnlessWaiting(session);
    }

    void operator()(const AgentEvent::StatusChanged& changed) const { session.status = changed.status; }

    // A turn that leaves background tasks running keeps the session running, waiting on them.
    void operator()(const AgentEvent::TurnEnded& ended) const {
        session.turns += 1;
        if (ended.assistantMessage) {
            auto line = displayLine(*ended.assistantMessage, kLineLimit);
            if (!line.empty()) session.lastResponse = std::move(line);
        }
        if (session.backgroundTasks && !session.backgroundTasks->empty()) {
            session.status = SessionStatus::running;
            session.lastSummary = BackgroundTask::waitingLine(static_cast<int64_t>(session.backgroundTasks->size()));
        } else {
            session.status = SessionStatus::idle;
        }
    }

    void operator()(const AgentEvent::PermissionRequested& requested) const {
        addRequest(session, requested.request);
        session.questionReceipt.reset();
    }

    void operator()(const AgentEvent::PermissionResolved& resolved) const {
        if (session.pendingPermission && session.pendingPermission->id == resolved.requestID)
            answerPendingRequest(resolved.decision);
        else
            withdrawQueuedRequest(session, resolved.requestID);
    }

    // An announced question is not news while a held request already asks the person, nor right
    // after the person sent a held request back to the terminal: the agent's prompt there is
    // that request.
    void operator()(const AgentEvent::QuestionAsked& asked) const {
        if (asked.untilNextEvent && !session.pendingQuestion &&
            (session.pendingPermission || session.lastSummary == kAskingInTerminal))
            return;
        session.pendingQuestion = asked.prompt;
        if (asked.untilNextEvent)
            session.pendingQuestionUntilNextEvent = true;
        else
            session.pendingQuestionUntilNextEvent.reset();
        session.status = SessionStatus::waitingQuestion;
        session.lastSummary = asked.prompt;
    }

    void operator()(const AgentEvent::QuestionAnswered&) const {
        session.pendingQuestion.reset();
        session.pendingQuestionUntilNextEvent.reset();
        session.status = session.pendingPermission ? SessionStatus::needsAttention : SessionStatus::running;
    }

    void operator()(const AgentEvent::JumpTargetUpdated& updated) const {
        session.jumpTarget = merge(session.jumpTarget, updated.target);
    }

    // The agent is gone: a question it still asked leaves a receipt, and nothing waits any more.
    void operator()(const AgentEvent::SessionEnded&) const {
        if (session.pendingPermission) {
            if (auto receipt = receiptFrom(*session.pendingPermission, event.questionStep,
                                           QuestionReceipt::Reason::agentExited, event.timestamp))
                session.questionReceipt = std::move(receipt);
        }
        session.pendingPermission.reset();
        session.queuedPermissions.reset();
        session.pendingQuestion.reset();
        session.pendingQuestionUntilNextEvent.reset();
        session.backgroundTasks.reset();
        session.status = SessionStatus::done;
    }

    // A task is listed once, by the tool call that started it.
    void operator()(const AgentEvent::BackgroundTaskStarted& started) const {
        const bool known = session.backgroundTasks &&
                           std::any_of(session.backgroundTasks->begin(), session.backgroundTasks->end(),
                                       [&](const BackgroundTask& t) { return t.callID == started.task.callID; });
        if (known) return;
        if (!session.backgroundTasks) session.backgroundTasks.emplace();
        session.backgroundTasks->push_back(started.task);
    }

    void operator()(const AgentEvent::BackgroundTaskStopped& stopped) const {
        removeTasks(session, [&](const BackgroundTask& task) { return task.taskID == stopped.taskID; });
    }

    void operator()(const AgentEvent::QuestionReceiptDismissed&) const { session.questionReceipt.reset(); }

    // Every kind of event needs its effect: a kind added without one does not compile.
    template <typename Other>
    void operator()(const Other&) const = delete;

private:
    // The pending request is answered: a deferred question leaves a receipt, then the next queued
    // request moves up; with none left, the session works on (or waits on its open question) and
    // its summary says how the request ended.
    void answerPendingRequest(PermissionDecision decision) const {
        const PermissionRequest answered = std::move(*session.pendingPermission);
        if (decision == PermissionDecision::deferred) {
            if (auto receipt =
                    receiptFrom(answered, event.questionStep, QuestionReceipt::Reason::ignored, event.timestamp))
                session.questionReceipt = std::move(receipt);
        }
        session.pendingPermission.reset();
        if (promoteQueuedRequest(session)) return;
        session.queuedPermissions.reset();
        session.lastSummary = lineAfter(answered, decision);
        session.status = session.pendingQuestion ? SessionStatus::waitingQuestion : SessionStatus::running;
    }
};

// Whether the session still holds the request, pending or queued.
static bool holdsRequest(const AgentSession& session, const std::string& requestID) {
    if (session.pendingPermission && session.pendingPermission->id == requestID) return true;
    return session.queuedPermissions &&
           std::any_of(session.queuedPermissions->begin(), session.queuedPermissions->end(),
                       [&](const PermissionRequest& r) { return r.id == requestID; });
}

void SessionState::mutate(AgentSession& session, const AgentEvent& event) {
    // The answer to a request the session no longer holds (a gate handed back after a newer
    // session in the same terminal took over) is no activity: moving the time would make the
    // retired session look newer than its successor.
    const auto* resolved = std::get_if<AgentEvent::PermissionResolved>(&event.kind.value);
    if (!resolved || holdsRequest(session, resolved->requestID)) advanceActivity(session, event.timestamp);
    std::visit(KindEffect{session, event}, event.kind.value);
    showPendingGate(session);
}

// --- Siblings in the same terminal

std::vector<std::string> SessionState::supersedeTerminalSiblings(const std::string& sessionID) {
    auto found = sessions.find(sessionID);
    if (found == sessions.end()) return {};
    const AgentSession& newer = found->second;
    // A finished session retires nobody: only a live one can have taken over its terminal.
    if (newer.status == SessionStatus::done) return {};
    if (!newer.jumpTarget || !newer.jumpTarget->tty || !newer.jumpTarget->agentPID) return {};
    const std::string tty = *newer.jumpTarget->tty;
    const int32_t pid = *newer.jumpTarget->agentPID;
    const Date activity = newer.lastActivity;

    std::vector<std::string> superseded;  // the map's order is the ascending text order
    for (auto& [id, older] : sessions) {
        if (id == sessionID || older.status == SessionStatus::done || !older.jumpTarget) continue;
        const JumpTarget& target = *older.jumpTarget;
        if (target.agentPID != pid || target.tty != tty || older.lastActivity > activity) continue;
        older.pendingPermission.reset();
        older.queuedPermissions.reset();
        older.pendingQuestion.reset();
        older.pendingQuestionUntilNextEvent.reset();
        older.status = SessionStatus::done;
        superseded.push_back(id);
    }
    return superseded;
}

// --- Small rules

std::string SessionState::lineAfter(const PermissionRequest& request, PermissionDecision decision) {
    switch (decision) {
        case PermissionDecision::deny:
            return std::string(workingLine);
        case PermissionDecision::deferred:
            return std::string(kAskingInTerminal);
        case PermissionDecision::allowOnce:
        case PermissionDecision::alwaysAllow:
            if (request.question) return std::string(workingLine);
            return request.activity.value_or(request.summary);
    }
    return std::string(workingLine);
}

JumpTarget SessionState::merge(const std::optional<JumpTarget>& existing, const JumpTarget& incoming) {
    if (!existing) return incoming;
    JumpTarget merged = *existing;
    if (incoming.terminalApp) merged.terminalApp = incoming.terminalApp;
    if (incoming.tty) merged.tty = incoming.tty;
    if (incoming.tmuxPane) merged.tmuxPane = incoming.tmuxPane;
    if (incoming.appId) merged.appId = incoming.appId;
    if (incoming.agentPID) merged.agentPID = incoming.agentPID;
    return merged;
}

// --- Line makers

std::string SessionState::oneLine(std::string_view value, size_t limit) {
    std::string folded = text::tidy(value);
    if (text::length(folded) <= limit) return folded;
    return text::prefix(folded, limit) + std::string(text::kEllipsis);
}

std::string SessionState::promptTitle(std::string_view value, size_t limit) {
    std::string folded = text::tidy(value);
    if (text::length(folded) <= limit) return folded;
    std::vector<std::string> characters = text::characters(folded);
    characters.resize(limit);
    // Cut at the last word boundary when that keeps at least half of the limit.
    for (size_t i = characters.size(); i-- > 0;) {
        if (characters[i] == " ") {
            if (i >= limit / 2) characters.resize(i);
            break;
        }
    }
    static const std::vector<std::string> trailing{" ", ",", ";", ":", "-", "\u2013", "\u2014"};
    while (!characters.empty() && std::find(trailing.begin(), trailing.end(), characters.back()) != trailing.end())
        characters.pop_back();
    std::string title;
    for (const auto& c : characters) title += c;
    return title + std::string(text::kEllipsis);
}

namespace {

bool isHorizontalSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimHorizontal(std::string_view line) {
    while (!line.empty() && isHorizontalSpace(line.front())) line.remove_prefix(1);
    while (!line.empty() && isHorizontalSpace(line.back())) line.remove_suffix(1);
    return line;
}

// Splits at every newline character: LF, CR, CR LF, VT, FF, NEL, LS and PS.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t breakLength = 0;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\v' || c == '\f')
            breakLength = 1;
        else if (c == '\r')
            breakLength = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool isRule(std::string_view line) {
    return line.size() >= 3 && std::all_of(line.begin(), line.end(), [](char c) { return c == '-' || c == '='; });
}

// Removes every occurrence of `what`.
std::string removeAll(std::string text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

std::string SessionState::displayLine(std::string_view value, size_t limit) {
    std::string joined;
    bool inFence = false;
    bool first = true;
    for (std::string_view raw : splitLines(value)) {
        std::string_view line = trimHorizontal(raw);
        if (line.starts_with("```")) {
            inFence = !inFence;
            continue;
        }
        if (inFence || line.starts_with("|") || isRule(line)) continue;
        if (!first) joined += ' ';
        joined += line;
        first = false;
    }
    std::string result(trimHorizontal(joined));
    if (result.empty()) result = std::string(value);

    // Heading marks go, list bullets become a middle dot. When the engine gives up on a very long
    // text, the marks simply stay: the line is still shown, only less tidy.
    static const auto heading = Regex::make(R"((^|\s)#{1,6}\s+)");
    static const auto bullet = Regex::make(R"((^|\s)[-*+]\s+)");
    if (heading) {
        auto replaced = heading->replaceAll(result, "$1");
        if (!replaced.gaveUp()) result = std::move(replaced.text);
    }
    if (bullet) {
        auto replaced = bullet->replaceAll(result, "$1\u00B7 ");
        if (!replaced.gaveUp()) result = std::move(replaced.text);
    }
    result = removeAll(std::move(result), "```");
    return oneLine(result, limit);
}

std::string SessionState::waitingLine(const PermissionRequest& card, int64_t behind) {
    std::string base = card.waitingLine().value_or(card.summary);
    if (behind < 1) return base;
    return l10n::trPlural("%@ \u00B7 %lld more after this", "%@ \u00B7 %lld more after this", behind,
                          {base, static_cast<long long>(behind)});
}

}  // namespace corvane
