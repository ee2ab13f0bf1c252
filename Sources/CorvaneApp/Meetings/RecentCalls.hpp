#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingStore.hpp"

namespace corvane {

// The newest stored calls as the Calls tab lists them, and how many were taken this week. Loads
// run on the shared pool; only the last one started publishes. While at least one view watches,
// the Meetings folder itself is watched, so a call folder added, renamed or removed refreshes the
// list (writes to files inside a call folder do not). Main thread only.
class RecentCalls final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;
    // How a load reads the stored calls, on a pool thread; the store's own reading by default.
    using Reader = std::function<std::vector<MeetingStore::Call>(const MeetingStore&)>;

    // Over a store; `now` and `calendar` decide the week (the current time and calendar by default).
    explicit RecentCalls(MeetingStore store, Clock now = {}, CallsCard::Calendar calendar = {}, Reader reader = {},
                         QObject* parent = nullptr);
    // Fixed rows for the state gallery: loaded, the week the given count or the number of rows,
    // never loading and never watching.
    RecentCalls(std::vector<CallsCard::Row> rows, std::optional<int64_t> week, QObject* parent = nullptr);

    const std::vector<CallsCard::Row>& rows() const { return rows_; }
    int64_t week() const { return week_; }
    bool loaded() const { return loaded_; }
    int watchers() const { return watchers_; }
    bool watching() const { return watch_ != nullptr; }
    // How many loads have started; a load publishes only while it is the latest.
    uint64_t generation() const { return generation_; }
    // How many loads have come back, published or dropped.
    uint64_t finishedLoads() const { return finished_; }

    void refresh();
    void startWatching();
    void stopWatching();

signals:
    void rowsChanged();
    void weekChanged();
    void loadedChanged();

private:
    struct Loaded {
        std::vector<CallsCard::Row> rows;
        int64_t week = 0;
    };
    void publish(Loaded loaded);
    void watchFolder();

    std::optional<MeetingStore> store_;
    Clock now_;
    Reader reader_;
    CallsCard::Calendar calendar_;
    std::vector<CallsCard::Row> rows_;
    int64_t week_ = 0;
    bool loaded_ = false;
    uint64_t generation_ = 0;
    uint64_t finished_ = 0;
    int watchers_ = 0;
    std::unique_ptr<QFileSystemWatcher> watch_;
};

}  // namespace corvane
