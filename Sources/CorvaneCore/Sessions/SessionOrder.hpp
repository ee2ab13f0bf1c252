#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/Date.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {

// The session table's display order kept as an index beside it, so that readers neither copy
// records nor sort them. It points into the table it was last given: after the table changes,
// `update` (with the ids that changed) or `rebuild` (after the table was replaced wholesale) must
// run before the next read. Costs one binary search and one shift per changed id.
class SessionOrder {
public:
    SessionOrder() = default;
    explicit SessionOrder(const SessionState& state) { rebuild(state); }
    // The index points into one table; a copy would point into the wrong one.
    SessionOrder(const SessionOrder&) = delete;
    SessionOrder& operator=(const SessionOrder&) = delete;

    void rebuild(const SessionState& state);
    // Re-reads the records of `ids` (present or gone) from `state`, the table last given.
    void update(const SessionState& state, const std::vector<std::string>& ids);

private:
    struct Key {
        int rank = 0;
        Date lastActivity;
        bool gate = false;
        bool running = false;
        bool attention = false;
    };
    struct Entry {
        Key key;
        const std::string* id;  // the key of its `keys_` node, which outlives the record
        const AgentSession* session;
    };

public:
    // The records in order, read in place.
    class View {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = AgentSession;
            using difference_type = std::ptrdiff_t;
            using pointer = const AgentSession*;
            using reference = const AgentSession&;
            Iterator() = default;
            explicit Iterator(std::vector<Entry>::const_iterator at) : at_(at) {}
            reference operator*() const { return *at_->session; }
            pointer operator->() const { return at_->session; }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            Iterator operator++(int) {
                Iterator was = *this;
                ++at_;
                return was;
            }
            bool operator==(const Iterator&) const = default;

        private:
            std::vector<Entry>::const_iterator at_;
        };
        explicit View(const std::vector<Entry>& entries) : entries_(&entries) {}
        Iterator begin() const { return Iterator(entries_->begin()); }
        Iterator end() const { return Iterator(entries_->end()); }
        size_t size() const { return entries_->size(); }
        bool empty() const { return entries_->empty(); }

    private:
        const std::vector<Entry>* entries_;
    };

    // Records in `SessionState::ordered` order.
    View sessions() const { return View(entries_); }
    size_t count() const { return entries_.size(); }
    bool anyRunning() const { return running_ > 0; }
    int64_t attentionCount() const { return attention_; }
    // The same answer as `SessionState::focusedGate`.
    std::optional<SessionState::FocusedGate> focusedGate() const;
    // The same answer as `SessionState::promotedGate`.
    std::optional<SessionState::FocusedGate> promotedGate(const SessionState::ShownCards& since) const;
    // The same answer as `SessionState::shownCards`.
    SessionState::ShownCards shownCards() const;
    // The record of `id`, or null.
    const AgentSession* find(const std::string& id) const;
    // Where `session`, a record of the table, stands in the order (0 first).
    size_t place(const AgentSession& session) const;
    // The sessions' working folders, each once, sorted.
    std::vector<std::string> workingFolders() const;

private:
    void insert(const std::string& id, const AgentSession& session);
    std::vector<Entry>::const_iterator entryOf(const std::string& id) const;
    void erase(const std::string& id);
    static Key keyOf(const AgentSession& session);

    std::vector<Entry> entries_;
    struct Slot {
        Key key;
        std::optional<std::string> cwd;
    };
    void countFolder(const std::optional<std::string>& cwd, int step);

    std::unordered_map<std::string, Slot> keys_;
    std::map<std::string, size_t> folders_;  // working folder → sessions in it
    size_t gates_ = 0;
    size_t running_ = 0;
    int64_t attention_ = 0;
};

}  // namespace corvane
