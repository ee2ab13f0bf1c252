/*
 * Converts session records and their jump targets to and from JSON, derives a few facts from a
 * record, and hashes both types. Writing and reading mirror each other key by key, so a field
 * added to a record must be added to both or it is lost when the session cache is reloaded.
 * Reading stops at the first bad value by throwing, which rejects the whole record; the cache then
 * skips that record and loads the others.
 */
#include "Sessions/AgentSession.hpp"

#include <limits>

#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

template <typename T>
nlohmann::json jsonList(const std::vector<T>& values) {
    // Starts as an explicit array because a default json value is null, and an empty vector would
    // then be written as null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const auto& value : values) list.push_back(value.toJson());
    return list;
}

// A missing key gives nullopt and an empty array gives an empty vector. The record treats both
// alike, but its operator== does not, so the difference is kept. One element that throws fails the
// whole list.
template <typename T>
std::optional<std::vector<T>> optionalList(const nlohmann::json& object, const char* key) {
    const auto* array = json::optionalArray(object, key);
    if (!array) return std::nullopt;
    std::vector<T> values;
    values.reserve(array->size());
    for (const auto& element : *array) values.push_back(T::fromJson(element));
    return values;
}

// A missing key stays nullopt; reading it as 0 would turn "not known" into a date in 1970.
std::optional<Date> optionalDate(const nlohmann::json& object, const char* key) {
    auto milliseconds = json::optionalNumber(object, key);
    if (!milliseconds) return std::nullopt;
    return Date::fromMilliseconds(*milliseconds);
}

}  // namespace

// --- JumpTarget

nlohmann::json JumpTarget::toJson() const {
    // Without the explicit object, a target with no field set would be written as null instead of
    // {}.
    nlohmann::json object = nlohmann::json::object();
    if (terminalApp) object["terminalApp"] = *terminalApp;
    if (tty) object["tty"] = *tty;
    if (tmuxPane) object["tmuxPane"] = *tmuxPane;
    // The key differs from the field's name here. fromJson reads the same key, so changing it on
    // one side, or in both, loses the value in files already saved.
    if (appId) object["bundleID"] = *appId;
    if (agentPID) object["agentPID"] = *agentPID;
    return object;
}

JumpTarget JumpTarget::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    JumpTarget target;
    target.terminalApp = json::optionalString(value, "terminalApp");
    target.tty = json::optionalString(value, "tty");
    target.tmuxPane = json::optionalString(value, "tmuxPane");
    target.appId = json::optionalString(value, "bundleID");
    if (auto pid = json::optionalInt(value, "agentPID")) {
        // The range is checked before narrowing, because the cast alone would wrap: 4294967297
        // would quietly become 1.
        if (*pid < std::numeric_limits<int32_t>::min() || *pid > std::numeric_limits<int32_t>::max())
            throw JsonTypeError("key \"agentPID\" is not a 32-bit integer");
        target.agentPID = static_cast<int32_t>(*pid);
    }
    return target;
}

// --- AgentSession

std::vector<PermissionRequest> AgentSession::waitingPermissions() const {
    // Returns copies, so changing the result leaves the record as it is. Queued requests are
    // included even when none is pending, whereas queueCounter gives nothing in that case.
    std::vector<PermissionRequest> waiting;
    if (pendingPermission) waiting.push_back(*pendingPermission);
    if (queuedPermissions) waiting.insert(waiting.end(), queuedPermissions->begin(), queuedPermissions->end());
    return waiting;
}

std::optional<std::string> AgentSession::queueCounter() const {
    if (!pendingPermission) return std::nullopt;
    // The pending request counts as one: with two queued this gives 3, and with an absent or empty
    // queue 1, which shows no counter.
    const size_t count = 1 + (queuedPermissions ? queuedPermissions->size() : 0);
    if (count < 2) return std::nullopt;
    return l10n::trPlural("%lld waiting", "%lld waiting", static_cast<long long>(count));
}

// Compares the turn counter, since a change of status alone doesn't prove that a turn ended. Going
// from 3 turns to 4 with status idle gives true; the same step with a status other than idle or
// done gives false. The null check must come first because it guards the dereference, and it makes
// a session without a previous version count as not finished.
bool AgentSession::finishedTurn(const AgentSession* previous) const {
    return previous != nullptr && previous->turns < turns &&
           (status == SessionStatus::idle || status == SessionStatus::done);
}

// Without a recorded answer every finish is news. After an answer, a finish 19 seconds later is
// not news, while one exactly 20 seconds later is.
bool AgentSession::finishIsNews(Date at) const {
    return !answeredAt || at.secondsSince(*answeredAt) >= quietAfterAnswer;
}

nlohmann::json AgentSession::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["id"] = id;
    object["agent"] = std::string(toString(agent));
    object["projectName"] = projectName;
    if (cwd) object["cwd"] = *cwd;
    if (terminal) object["terminal"] = terminal->toJson();
    // Needs the namespace: inside this class the plain name toJson finds the member function,
    // which takes no status.
    object["status"] = corvane::toJson(status);
    object["lastSummary"] = lastSummary;
    if (title) object["title"] = *title;
    if (lastPrompt) object["lastPrompt"] = *lastPrompt;
    if (lastResponse) object["lastResponse"] = *lastResponse;
    if (titleExplicit) object["titleExplicit"] = *titleExplicit;
    if (transcriptPath) object["transcriptPath"] = *transcriptPath;
    if (startedAt) object["startedAt"] = startedAt->milliseconds();
    object["lastActivity"] = lastActivity.milliseconds();
    object["lastSequence"] = lastSequence;
    if (pendingPermission) object["pendingPermission"] = pendingPermission->toJson();
    if (queuedPermissions) object["queuedPermissions"] = jsonList(*queuedPermissions);
    if (pendingQuestion) object["pendingQuestion"] = *pendingQuestion;
    if (pendingQuestionUntilNextEvent) object["pendingQuestionUntilNextEvent"] = *pendingQuestionUntilNextEvent;
    if (jumpTarget) object["jumpTarget"] = jumpTarget->toJson();
    if (questionReceipt) object["questionReceipt"] = questionReceipt->toJson();
    object["turns"] = turns;
    if (answeredAt) object["answeredAt"] = answeredAt->milliseconds();
    if (backgroundTasks) object["backgroundTasks"] = jsonList(*backgroundTasks);
    return object;
}

AgentSession AgentSession::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    AgentSession session;
    session.id = json::requireString(value, "id");
    auto agent = parseAgentKind(json::requireString(value, "agent"));
    // An agent name that isn't recognized rejects the record instead of falling back to the
    // field's default, AgentKind::unknown.
    if (!agent) throw JsonTypeError("unknown agent kind");
    session.agent = *agent;
    session.projectName = json::requireString(value, "projectName");
    session.cwd = json::optionalString(value, "cwd");
    if (const auto* terminal = json::optionalObject(value, "terminal"))
        session.terminal = TerminalInfo::fromJson(*terminal);
    // Fetched as a raw member because sessionStatusFromJson interprets the value itself. The null
    // check has to stand before the dereference below.
    const auto* status = json::member(value, "status");
    if (!status) throw JsonTypeError("missing key \"status\"");
    session.status = sessionStatusFromJson(*status);
    session.lastSummary = json::requireString(value, "lastSummary");
    session.title = json::optionalString(value, "title");
    session.lastPrompt = json::optionalString(value, "lastPrompt");
    session.lastResponse = json::optionalString(value, "lastResponse");
    session.titleExplicit = json::optionalBool(value, "titleExplicit");
    session.transcriptPath = json::optionalString(value, "transcriptPath");
    session.startedAt = optionalDate(value, "startedAt");
    session.lastActivity = Date::fromMilliseconds(json::requireNumber(value, "lastActivity"));
    session.lastSequence = json::requireUInt(value, "lastSequence");
    if (const auto* pending = json::optionalObject(value, "pendingPermission"))
        session.pendingPermission = PermissionRequest::fromJson(*pending);
    session.queuedPermissions = optionalList<PermissionRequest>(value, "queuedPermissions");
    session.pendingQuestion = json::optionalString(value, "pendingQuestion");
    session.pendingQuestionUntilNextEvent = json::optionalBool(value, "pendingQuestionUntilNextEvent");
    if (const auto* target = json::optionalObject(value, "jumpTarget"))
        session.jumpTarget = JumpTarget::fromJson(*target);
    if (const auto* receipt = json::optionalObject(value, "questionReceipt"))
        session.questionReceipt = QuestionReceipt::fromJson(*receipt);
    session.turns = json::requireInt(value, "turns");
    session.answeredAt = optionalDate(value, "answeredAt");
    session.backgroundTasks = optionalList<BackgroundTask>(value, "backgroundTasks");
    return session;
}

}  // namespace corvane

size_t std::hash<corvane::JumpTarget>::operator()(const corvane::JumpTarget& target) const noexcept {
    return corvane::detail::hashAll(target.terminalApp, target.tty, target.tmuxPane, target.appId, target.agentPID);
}

// Takes in each field that the defaulted operator== compares, so the hash stands for the content
// of a record and not for its id: two versions of one session normally hash differently. A field
// may be left out here at the cost of more collisions, but hashing something that operator==
// ignores would break lookups, since equal records must hash alike.
size_t std::hash<corvane::AgentSession>::operator()(const corvane::AgentSession& s) const noexcept {
    return corvane::detail::hashAll(s.id, s.agent, s.projectName, s.cwd, s.terminal, s.status, s.lastSummary, s.title,
                                    s.lastPrompt, s.lastResponse, s.titleExplicit, s.transcriptPath, s.startedAt,
                                    s.lastActivity, s.lastSequence, s.pendingPermission, s.queuedPermissions,
                                    s.pendingQuestion, s.pendingQuestionUntilNextEvent, s.jumpTarget, s.questionReceipt,
                                    s.turns, s.answeredAt, s.backgroundTasks);
}
