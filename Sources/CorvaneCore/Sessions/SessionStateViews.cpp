// The session table's read-only views, its upkeep and its JSON form.

#include <algorithm>
#include <unordered_map>

#include "Foundation/JsonWriter.hpp"
#include "Phrases/SubmittedPrompt.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {

namespace {

// Gives a session's age from its last activity. The four age rules below (prune, both candidate
// lists and restore) act only when it is strictly above the limit, so at a limit of 600 a session
// quiet for exactly 600 seconds is left alone.
double elapsed(const AgentSession& session, Date now) { return now.secondsSince(session.lastActivity); }

// Rank decides before time, so a session waiting for an answer (rank 0) comes before a running one
// (rank 1) however recent the latter is. The id breaks the last tie: ids are unique in the table,
// so the order is total and std::sort, which isn't stable, still gives the same list for the same
// table.
bool comesFirst(const AgentSession& a, const AgentSession& b) {
    const int rankA = sortRank(a.status);
    const int rankB = sortRank(b.status);
    if (rankA != rankB) return rankA < rankB;
    if (a.lastActivity != b.lastActivity) return a.lastActivity > b.lastActivity;
    return a.id < b.id;
}

constexpr size_t kLineLimit = 200;

}  // namespace

// Returns copies, so the list stays usable after the table changes, at the price of copying and
// sorting the whole table on each call.
std::vector<AgentSession> SessionState::ordered() const {
    std::vector<AgentSession> list;
    list.reserve(sessions.size());
    for (const auto& [id, session] : sessions) list.push_back(session);
    std::sort(list.begin(), list.end(), comesFirst);
    return list;
}

// Goes by the pending request and not by the status, so it walks on past sessions that rank high
// but hold no request.
std::optional<SessionState::FocusedGate> SessionState::focusedGate() const {
    for (const auto& session : ordered())
        if (session.pendingPermission) return FocusedGate{session.id, session.pendingPermission->id};
    return std::nullopt;
}

// A snapshot to pass to promotedGate later as `since`. Sessions without a pending request get no
// entry, which is why a first request arriving afterwards isn't reported there.
SessionState::ShownCards SessionState::shownCards() const {
    ShownCards cards;
    for (const auto& [id, session] : sessions)
        if (session.pendingPermission) cards.emplace(id, session.pendingPermission->id);
    return cards;
}

// With `since` {a: r1}, a session a that now waits on r2 gives {a, r2}. It is skipped while still
// on r1, and a session b missing from `since` is skipped whatever it waits on. An empty `since`
// could match nothing, so the early return only saves the copy and sort.
std::optional<SessionState::FocusedGate> SessionState::promotedGate(const ShownCards& since) const {
    if (since.empty()) return std::nullopt;
    for (const auto& session : ordered()) {
        if (!session.pendingPermission) continue;
        auto earlier = since.find(session.id);
        if (earlier == since.end() || earlier->second == session.pendingPermission->id) continue;
        return FocusedGate{session.id, session.pendingPermission->id};
    }
    return std::nullopt;
}

// Counts sessions, not requests: one with several requests queued adds one.
int64_t SessionState::attentionCount() const {
    return std::count_if(sessions.begin(), sessions.end(),
                         [](const auto& entry) { return wantsAttention(entry.second.status); });
}

// Sessions that ended in error are kept whatever their age, because only done ones match.
size_t SessionState::prune(Date now, double olderThan) {
    return std::erase_if(sessions, [&](const auto& entry) {
        return entry.second.status == SessionStatus::done && elapsed(entry.second, now) > olderThan;
    });
}

// Only lists copies, in id order; changing the status of the sessions is left to the caller.
std::vector<AgentSession> SessionState::idleDemotionCandidates(Date now, double olderThan) const {
    std::vector<AgentSession> candidates;
    for (const auto& [id, session] : sessions) {
        const bool working = session.status == SessionStatus::starting || session.status == SessionStatus::running;
        if (working && elapsed(session, now) > olderThan) candidates.push_back(session);
    }
    return candidates;
}

// Works in two passes, because whether a process is shared is known only once the whole table is
// counted. The count takes in done and waiting sessions too, although the second pass skips them
// as candidates.
std::vector<AgentSession> SessionState::ttlEvictionCandidates(Date now, double olderThan) const {
    // Sessions that share an agent process cannot be told apart by watching that process.
    std::unordered_map<int32_t, int> sessionsPerProcess;
    for (const auto& [id, session] : sessions)
        if (session.jumpTarget && session.jumpTarget->agentPID) ++sessionsPerProcess[*session.jumpTarget->agentPID];

    std::vector<AgentSession> candidates;
    for (const auto& [id, session] : sessions) {
        if (wantsAttention(session.status) || session.status == SessionStatus::done) continue;
        if (elapsed(session, now) <= olderThan) continue;
        const auto& target = session.jumpTarget;
        // A session can be watched by itself only with a process id, a tty and a process no other
        // session names. If two sessions both name process 41, its count is 2 and both become
        // candidates once quiet long enough, even with a tty each. The presence tests must stay
        // ahead of the lookup, which dereferences the process id.
        const bool ownSignal = target && target->agentPID && target->tty && sessionsPerProcess[*target->agentPID] < 2;
        if (!ownSignal) candidates.push_back(session);
    }
    return candidates;
}

SessionState SessionState::preparedForRestore(Date now, double retention) const {
    SessionState restored;
    for (const auto& [id, loaded] : sessions) {
        if (loaded.status == SessionStatus::done && elapsed(loaded, now) > retention) continue;
        // The method is const, so the clearing below works on a copy and the loaded table stays as
        // it was.
        AgentSession session = loaded;
        session.pendingPermission.reset();
        session.queuedPermissions.reset();
        session.pendingQuestion.reset();
        session.pendingQuestionUntilNextEvent.reset();
        session.questionReceipt.reset();
        session.backgroundTasks.reset();
        // The requests and questions behind the two waiting statuses were just dropped, so keeping
        // those statuses would ask for attention with nothing to answer. Running, done and error
        // pass through unchanged.
        if (session.status == SessionStatus::starting || session.status == SessionStatus::needsAttention ||
            session.status == SessionStatus::waitingQuestion)
            session.status = SessionStatus::idle;
        // A saved prompt or title that still holds the host's markup is shown cleaned, or not at all.
        if (session.lastPrompt && SubmittedPrompt::needsCleaning(*session.lastPrompt)) {
            // Where the cleaned prompt holds typed text, that text becomes one line of at most
            // kLineLimit characters before any ellipsis; otherwise the prompt is removed.
            const auto prompt = SubmittedPrompt::classify(*session.lastPrompt);
            if (const std::string* typed = prompt.typedText())
                session.lastPrompt = displayLine(*typed, kLineLimit);
            else
                session.lastPrompt.reset();
        }
        // An explicit title is kept even if it looks like markup. A flag that is unset counts as
        // not explicit.
        if (session.titleExplicit != true && session.title && SubmittedPrompt::needsCleaning(*session.title))
            session.title.reset();
        restored.sessions.emplace(id, std::move(session));
    }
    return restored;
}

nlohmann::json SessionState::toJson() const {
    // Starting from an object matters for an empty table: a default json value is null, which
    // fromJson would refuse when it asks for an object under "sessions".
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [id, session] : sessions) table[id] = session.toJson();
    nlohmann::json object = nlohmann::json::object();
    object["sessions"] = std::move(table);
    return object;
}

// Fills a local table and returns it only at the end, so one bad record makes the whole load throw
// and the caller gets no partial table.
SessionState SessionState::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    SessionState state;
    for (const auto& [key, record] : json::requireObject(value, "sessions").items()) {
        AgentSession session = AgentSession::fromJson(record);
        // Every reader relies on a record being stored under its own id.
        if (session.id != key) throw JsonTypeError("session stored under another id");
        state.sessions.emplace(key, std::move(session));
    }
    return state;
}

}  // namespace corvane
