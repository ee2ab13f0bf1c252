/*
 * Answers calendar requests from `stored` through zero-length timers, so callbacks run from the
 * event loop and not inside the call that asked. Queries pass through a first-in, first-out queue
 * that either a timer or the test drains. The timers capture the store itself, which must
 * therefore outlive any that are pending.
 */
#include "Support/Fakes/FakeCalendarStore.hpp"

#include <QObject>
#include <QTimer>
#include <algorithm>

namespace corvane::test {

void FakeCalendarStore::requestAccess(std::function<void(std::optional<std::string>)> done) {
    ++requestCount;
    QTimer::singleShot(0, [this, done = std::move(done)] {
        // The status changes before the callback, so a caller that checks it there sees the new
        // one.
        if (statusAfterRequest) status = *statusAfterRequest;
        done(requestError);
    });
}

std::vector<StoreEvent> FakeCalendarStore::matching(Date from, Date to,
                                                    const std::optional<std::vector<std::string>>& ids) const {
    std::vector<StoreEvent> out;
    for (const auto& event : stored) {
        // No list means every calendar, whereas an empty list matches none.
        if (ids && std::find(ids->begin(), ids->end(), event.calendarID) == ids->end()) continue;
        // Both comparisons are strict: for 10:00 to 12:00, an event from 9:00 to 10:00 or from
        // 12:00 to 13:00 is out, and one from 9:00 to 11:00 is in.
        if (event.end > from && event.start < to) out.push_back(event);
    }
    return out;
}

void FakeCalendarStore::events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                               std::function<void(std::vector<StoreEvent>)> done) {
    ++queryCount;
    held.push_back(Query{from, to, std::move(calendarIDs), std::move(done)});
    if (!holdQueries) QTimer::singleShot(0, [this] { releaseOne(); });
}

void FakeCalendarStore::releaseOne() {
    if (held.empty()) return;
    Query query = std::move(held.front());
    // Removed from the queue before the callback runs, so the callback may query or release again.
    // Matching happens only now, so edits to `stored` since the query count.
    held.pop_front();
    query.done(matching(query.from, query.to, query.calendarIDs));
}

void FakeCalendarStore::change() {
    if (onChanged) onChanged(StoreChange::everything());
}

void FakeCalendarStore::changeObjects(std::vector<std::string> changed, std::vector<std::string> removed) {
    StoreChange report;
    report.isKnown = true;
    report.changed = changed;
    report.removed = std::move(removed);
    // A report of removals alone leaves `occurrences` unset.
    if (!changed.empty())
        report.occurrences = [this, changed](Date from, Date to, std::function<void(std::vector<StoreEvent>)> done) {
            ++occurrenceQueries;
            QTimer::singleShot(0, [this, changed, from, to, done = std::move(done)] {
                std::vector<StoreEvent> found;
                for (const auto& event : matching(from, to, std::nullopt)) {
                    // Events that share an object identifier are all returned when that object is
                    // among the changed.
                    const std::string& object = event.objectID.empty() ? event.id : event.objectID;
                    if (std::find(changed.begin(), changed.end(), object) != changed.end()) found.push_back(event);
                }
                done(std::move(found));
            });
        };
    if (onChanged) onChanged(report);
}

}  // namespace corvane::test
