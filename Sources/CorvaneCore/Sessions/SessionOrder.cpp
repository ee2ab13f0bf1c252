/*
 * Keeps the sessions of a state in display order, along with running totals and a count of
 * sessions per folder, so that lookups needn't sort or scan them all. `rebuild` starts from
 * scratch; `update` replaces the entries of the given ids by erasing and inserting them. Each
 * entry is sorted by a key copied from its session, and `keys_` remembers that key so the entry
 * can be found by binary search after the session has changed. Entries point at the state's
 * sessions, so `update` must be told of each changed or removed id before the order is read again.
 */
#include "Sessions/SessionOrder.hpp"

#include <algorithm>

namespace corvane {

namespace {

// The order of `SessionState::ordered`: status rank, then most recent activity, then id.
template <typename Key>
bool before(const Key& a, const std::string& idA, const Key& b, const std::string& idB) {
    // A lower rank comes first, then the later activity. The id breaks remaining ties, so two
    // sessions never compare as equal and a binary search has one exact place to find.
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.lastActivity != b.lastActivity) return a.lastActivity > b.lastActivity;
    return idA < idB;
}

}  // namespace

// A snapshot: later changes to the session don't reach the key, which keeps the sorted entries
// consistent until `update` runs.
SessionOrder::Key SessionOrder::keyOf(const AgentSession& session) {
    return Key{sortRank(session.status), session.lastActivity, session.pendingPermission.has_value(),
               session.status == SessionStatus::running, wantsAttention(session.status)};
}

void SessionOrder::rebuild(const SessionState& state) {
    entries_.clear();
    keys_.clear();
    folders_.clear();
    gates_ = 0;
    running_ = 0;
    attention_ = 0;
    entries_.reserve(state.sessions.size());
    for (const auto& [id, session] : state.sessions) {
        const Key key = keyOf(session);
        auto [node, added] = keys_.emplace(id, Slot{key, session.cwd});
        // The id pointer refers to the key stored in `keys_`, so that element must live as long as
        // the entry.
        entries_.push_back(Entry{key, &node->first, &session});
        if (session.cwd) ++folders_[*session.cwd];
        // The flags add 1 or 0, which makes each total the number of sessions with that flag.
        gates_ += key.gate;
        running_ += key.running;
        attention_ += key.attention;
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return before(a.key, *a.id, b.key, *b.id); });
}

void SessionOrder::update(const SessionState& state, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        auto found = state.sessions.find(id);
        const AgentSession* now = found == state.sessions.end() ? nullptr : &found->second;
        // An id missing from the state is just erased; one that is new here passes through `erase`
        // without effect and is then inserted.
        erase(id);
        if (now) insert(id, *now);
    }
}

// Found by the key it was inserted with: the record itself may have changed or gone.
void SessionOrder::erase(const std::string& id) {
    auto known = keys_.find(id);
    if (known == keys_.end()) return;
    const Key key = known->second.key;
    // Searches with the remembered key, under which the entry is still sorted. A key computed from
    // the changed session could lead to another place.
    auto at = std::lower_bound(
        entries_.begin(), entries_.end(), id,
        [&key](const Entry& entry, const std::string& wanted) { return before(entry.key, *entry.id, key, wanted); });
    entries_.erase(at);
    // Uses the folder remembered at insertion, since the session may have moved to another one;
    // the totals are likewise reduced by the old flags.
    countFolder(known->second.cwd, -1);
    gates_ -= key.gate;
    running_ -= key.running;
    attention_ -= key.attention;
    // Comes last, as the entry's id pointer and `known` both refer to this element.
    keys_.erase(known);
}

// Expects the id to be absent from `keys_`, which `update` ensures by erasing first. Otherwise
// `emplace` would keep the old key while a second entry was added.
void SessionOrder::insert(const std::string& id, const AgentSession& session) {
    const Key key = keyOf(session);
    auto [node, added] = keys_.emplace(id, Slot{key, session.cwd});
    countFolder(session.cwd, +1);
    auto at = std::upper_bound(
        entries_.begin(), entries_.end(), id,
        [&key](const std::string& wanted, const Entry& entry) { return before(key, wanted, entry.key, *entry.id); });
    entries_.insert(at, Entry{key, &node->first, &session});
    gates_ += key.gate;
    running_ += key.running;
    attention_ += key.attention;
}

std::optional<SessionState::FocusedGate> SessionOrder::focusedGate() const {
    // The total spares a scan when no session waits for permission.
    if (gates_ == 0) return std::nullopt;
    // The first match in sorted order wins. The flag comes from the key, so the request is read on
    // the understanding that the session hasn't changed since its key was taken.
    for (const Entry& entry : entries_)
        if (entry.key.gate) return SessionState::FocusedGate{entry.session->id, entry.session->pendingPermission->id};
    return std::nullopt;
}

std::optional<SessionState::FocusedGate> SessionOrder::promotedGate(const SessionState::ShownCards& since) const {
    if (since.empty() || gates_ == 0) return std::nullopt;
    for (const Entry& entry : entries_) {
        if (!entry.key.gate) continue;
        const AgentSession& session = *entry.session;
        auto earlier = since.find(session.id);
        // Only a session that already showed a card and now has a different request qualifies:
        // with `since` holding s1 at p1, a pending p2 on s1 is returned, while a session new to
        // the list is not.
        if (earlier == since.end() || earlier->second == session.pendingPermission->id) continue;
        return SessionState::FocusedGate{session.id, session.pendingPermission->id};
    }
    return std::nullopt;
}

// Maps session id to request id, the form that `promotedGate` takes as its earlier state.
SessionState::ShownCards SessionOrder::shownCards() const {
    SessionState::ShownCards cards;
    if (gates_ == 0) return cards;
    for (const Entry& entry : entries_)
        if (entry.key.gate) cards.emplace(*entry.id, entry.session->pendingPermission->id);
    return cards;
}

void SessionOrder::countFolder(const std::optional<std::string>& cwd, int step) {
    if (!cwd) return;
    if (step > 0) {
        ++folders_[*cwd];
        return;
    }
    auto found = folders_.find(*cwd);
    // A folder is dropped when its last session leaves, so `workingFolders` lists each folder in
    // use once.
    if (found != folders_.end() && --found->second == 0) folders_.erase(found);
}

std::vector<std::string> SessionOrder::workingFolders() const {
    std::vector<std::string> folders;
    folders.reserve(folders_.size());
    for (const auto& [folder, sessions] : folders_) folders.push_back(folder);
    return folders;
}

std::vector<SessionOrder::Entry>::const_iterator SessionOrder::entryOf(const std::string& id) const {
    auto known = keys_.find(id);
    if (known == keys_.end()) return entries_.end();
    const Key& key = known->second.key;
    auto at = std::lower_bound(
        entries_.begin(), entries_.end(), id,
        [&key](const Entry& entry, const std::string& wanted) { return before(entry.key, *entry.id, key, wanted); });
    // The search gives the place where the id would belong, so the id is compared before that
    // entry is accepted.
    return at != entries_.end() && *at->id == id ? at : entries_.end();
}

const AgentSession* SessionOrder::find(const std::string& id) const {
    auto at = entryOf(id);
    return at == entries_.end() ? nullptr : at->session;
}

// A zero-based position; a session that isn't held gives the number of entries.
size_t SessionOrder::place(const AgentSession& session) const { return size_t(entryOf(session.id) - entries_.begin()); }

}  // namespace corvane
