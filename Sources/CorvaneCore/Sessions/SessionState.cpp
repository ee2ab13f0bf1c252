#include "Sessions/SessionState.hpp"

#include "Text/Localization.hpp"
#include "Text/Regex.hpp"
#include "Phrases/SubmittedPrompt.hpp"
#include "Text/Text.hpp"

#include <algorithm>
#include <type_traits>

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
        mutate(session, event);
        return supersedeTerminalSiblings(event.sessionID);
    }

    if (event.kind.is<AgentEvent::PermissionResolved>()) return {};

    AgentSession session;
    session.id = event.sessionID;
    session.agent = event.agent;
    session.projectName = std::string(unknownProject);
    session.status = SessionStatus::starting;
    session.startedAt = event.timestamp;
    session.lastActivity = event.timestamp;
    session.lastSequence = event.sequence;
    session.turns = 0;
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

// --- mutate

void SessionState::mutate(AgentSession& session, const AgentEvent& event) {
    // Step A: an older event never moves the activity time back.
    session.lastActivity = std::max(session.lastActivity, event.timestamp);

    // Step B: the kind's own effect.
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, AgentEvent::SessionStarted>) {
                session.projectName = kind.project;
                session.cwd = kind.cwd;
                session.terminal = kind.terminal;
                if (!wantsAttention(session.status)) session.status = SessionStatus::idle;
                if (!session.startedAt) session.startedAt = event.timestamp;
            } else if constexpr (std::is_same_v<K, AgentEvent::PromptSubmitted>) {
                const auto prompt = SubmittedPrompt::classify(kind.prompt);
                if (const std::string* typed = prompt.typedText()) {
                    session.lastPrompt = displayLine(*typed, kLineLimit);
                    session.lastResponse.reset();
                    if (!session.title) session.title = promptTitle(*typed, kTitleLimit);
                    session.lastSummary = std::string(workingLine);
                    session.backgroundTasks.reset();
                } else if (auto outcome = prompt.taskOutcome()) {
                    session.lastSummary = activity(*outcome);
                    if (auto named = SubmittedPrompt::notifiedTask(kind.prompt)) {
                        removeTasks(session, [&](const BackgroundTask& task) {
                            return task.isNamed(named->taskID, named->callID);
                        });
                    }
                } else {
                    session.lastSummary = std::string(workingLine);
                }
                setRunningUnlessWaiting(session);
            } else if constexpr (std::is_same_v<K, AgentEvent::TitleChanged>) {
                session.title = kind.title;
                session.titleExplicit = true;
            } else if constexpr (std::is_same_v<K, AgentEvent::Metadata>) {
                session.transcriptPath = kind.transcriptPath;
            } else if constexpr (std::is_same_v<K, AgentEvent::Activity>) {
                session.lastSummary = kind.summary;
                setRunningUnlessWaiting(session);
            } else if constexpr (std::is_same_v<K, AgentEvent::StatusChanged>) {
                session.status = kind.status;
            } else if constexpr (std::is_same_v<K, AgentEvent::TurnEnded>) {
                session.turns += 1;
                if (kind.assistantMessage) {
                    auto line = displayLine(*kind.assistantMessage, kLineLimit);
                    if (!line.empty()) session.lastResponse = std::move(line);
                }
                if (session.backgroundTasks && !session.backgroundTasks->empty()) {
                    session.status = SessionStatus::running;
                    session.lastSummary =
                        BackgroundTask::waitingLine(static_cast<int64_t>(session.backgroundTasks->size()));
                } else {
                    session.status = SessionStatus::idle;
                }
            } else if constexpr (std::is_same_v<K, AgentEvent::PermissionRequested>) {
                const auto& request = kind.request;
                if (!session.pendingPermission) {
                    session.pendingPermission = request;
                } else if (session.pendingPermission->id == request.id) {
                    session.pendingPermission = request;
                } else {
                    const bool waiting = session.queuedPermissions &&
                                         std::any_of(session.queuedPermissions->begin(), session.queuedPermissions->end(),
                                                     [&](const PermissionRequest& r) { return r.id == request.id; });
                    if (!waiting) {
                        if (!session.queuedPermissions) session.queuedPermissions.emplace();
                        session.queuedPermissions->push_back(request);
                    }
                }
                session.questionReceipt.reset();
            } else if constexpr (std::is_same_v<K, AgentEvent::PermissionResolved>) {
                if (session.pendingPermission && session.pendingPermission->id == kind.requestID) {
                    const PermissionRequest resolved = std::move(*session.pendingPermission);
                    if (kind.decision == PermissionDecision::deferred) {
                        if (auto receipt = receiptFrom(resolved, event.questionStep, QuestionReceipt::Reason::ignored,
                                                       event.timestamp))
                            session.questionReceipt = std::move(receipt);
                    }
                    session.pendingPermission.reset();
                    if (session.queuedPermissions && !session.queuedPermissions->empty()) {
                        session.pendingPermission = std::move(session.queuedPermissions->front());
                        session.queuedPermissions->erase(session.queuedPermissions->begin());
                        dropIfEmpty(session.queuedPermissions);
                    } else {
                        session.queuedPermissions.reset();
                        session.lastSummary = lineAfter(resolved, kind.decision);
                        session.status =
                            session.pendingQuestion ? SessionStatus::waitingQuestion : SessionStatus::running;
                    }
                } else if (session.queuedPermissions) {
                    auto& queue = *session.queuedPermissions;
                    auto it = std::find_if(queue.begin(), queue.end(),
                                           [&](const PermissionRequest& r) { return r.id == kind.requestID; });
                    if (it != queue.end()) queue.erase(it);
                    dropIfEmpty(session.queuedPermissions);
                }
            } else if constexpr (std::is_same_v<K, AgentEvent::QuestionAsked>) {
                session.pendingQuestion = kind.prompt;
                session.status = SessionStatus::waitingQuestion;
                session.lastSummary = kind.prompt;
            } else if constexpr (std::is_same_v<K, AgentEvent::QuestionAnswered>) {
                session.pendingQuestion.reset();
                session.status = session.pendingPermission ? SessionStatus::needsAttention : SessionStatus::running;
            } else if constexpr (std::is_same_v<K, AgentEvent::JumpTargetUpdated>) {
                session.jumpTarget = merge(session.jumpTarget, kind.target);
            } else if constexpr (std::is_same_v<K, AgentEvent::SessionEnded>) {
                if (session.pendingPermission) {
                    if (auto receipt = receiptFrom(*session.pendingPermission, event.questionStep,
                                                   QuestionReceipt::Reason::agentExited, event.timestamp))
                        session.questionReceipt = std::move(receipt);
                }
                session.pendingPermission.reset();
                session.queuedPermissions.reset();
                session.pendingQuestion.reset();
                session.backgroundTasks.reset();
                session.status = SessionStatus::done;
            } else if constexpr (std::is_same_v<K, AgentEvent::BackgroundTaskStarted>) {
                const bool known = session.backgroundTasks &&
                                   std::any_of(session.backgroundTasks->begin(), session.backgroundTasks->end(),
                                               [&](const BackgroundTask& t) { return t.callID == kind.task.callID; });
                if (!known) {
                    if (!session.backgroundTasks) session.backgroundTasks.emplace();
                    session.backgroundTasks->push_back(kind.task);
                }
            } else if constexpr (std::is_same_v<K, AgentEvent::BackgroundTaskStopped>) {
                removeTasks(session, [&](const BackgroundTask& task) { return task.taskID == kind.taskID; });
            } else if constexpr (std::is_same_v<K, AgentEvent::QuestionReceiptDismissed>) {
                session.questionReceipt.reset();
            } else {
                static_assert(!sizeof(K), "every kind of event needs its effect");
            }
        },
        event.kind.value);

    // Step C: the queue discipline. A session with a pending request always reads as waiting on
    // the person, whatever step B said.
    if (!session.pendingPermission && session.queuedPermissions && !session.queuedPermissions->empty()) {
        session.pendingPermission = std::move(session.queuedPermissions->front());
        session.queuedPermissions->erase(session.queuedPermissions->begin());
    }
    dropIfEmpty(session.queuedPermissions);
    if (session.pendingPermission) {
        session.status = SessionStatus::needsAttention;
        const int64_t behind = session.queuedPermissions ? static_cast<int64_t>(session.queuedPermissions->size()) : 0;
        session.lastSummary = waitingLine(*session.pendingPermission, behind);
    }
}

// --- Siblings in the same terminal

std::vector<std::string> SessionState::supersedeTerminalSiblings(const std::string& sessionID) {
    auto found = sessions.find(sessionID);
    if (found == sessions.end()) return {};
    const AgentSession& newer = found->second;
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
        older.status = SessionStatus::done;
        superseded.push_back(id);
    }
    return superseded;
}

// --- Small rules

std::string SessionState::lineAfter(const PermissionRequest& request, PermissionDecision decision) {
    switch (decision) {
        case PermissionDecision::deny: return std::string(workingLine);
        case PermissionDecision::deferred: return std::string(kAskingInTerminal);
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
    if (incoming.bundleID) merged.bundleID = incoming.bundleID;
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
    while (!characters.empty() &&
           std::find(trailing.begin(), trailing.end(), characters.back()) != trailing.end())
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
        if (c == '\n' || c == '\v' || c == '\f') breakLength = 1;
        else if (c == '\r') breakLength = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) breakLength = 2;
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

std::string replaceAllLiteral(std::string text, std::string_view what) {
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
    result = replaceAllLiteral(std::move(result), "```");
    return oneLine(result, limit);
}

std::string SessionState::waitingLine(const PermissionRequest& card, int64_t behind) {
    std::string base = card.waitingLine().value_or(card.summary);
    if (behind < 1) return base;
    return l10n::tr("%@ \u00B7 %lld more after this", {base, static_cast<long long>(behind)});
}

}  // namespace corvane
