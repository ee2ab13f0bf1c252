#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Calendar/CalendarStore.hpp"

namespace corvane::test {

// A calendar store held in memory. Queries answer on the next event-loop turn (or, with
// `holdQueries`, only when the test releases them), so the order of answers is the test's.
class FakeCalendarStore final : public CalendarStore {
public:
    struct Query {
        Date from;
        Date to;
        std::optional<std::vector<std::string>> calendarIDs;
        std::function<void(std::vector<StoreEvent>)> done;
    };

    long status = fullAccess;
    // What the status becomes when access is asked for, and the error the request gives.
    std::optional<long> statusAfterRequest;
    std::optional<std::string> requestError;
    std::vector<StoreCalendar> calendarList;
    std::vector<StoreEvent> stored;
    bool holdQueries = false;
    std::deque<Query> held;
    int queryCount = 0;
    int requestCount = 0;

    long authorizationStatus() const override { return status; }
    void requestAccess(std::function<void(std::optional<std::string>)> done) override;
    std::vector<StoreCalendar> calendars() const override { return calendarList; }
    void events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                std::function<void(std::vector<StoreEvent>)> done) override;

    // Answers the oldest held query.
    void releaseOne();
    // Tells the model that the store changed in a way it cannot tell apart.
    void change();
    // Tells the model which objects (`StoreEvent::objectID`, or the identifier where that is empty)
    // were added or changed and which were removed; the occurrences of the changed ones are read
    // from `stored` when the model asks, on the next event-loop turn.
    void changeObjects(std::vector<std::string> changed, std::vector<std::string> removed);
    // How many times the occurrences of a change were asked for.
    int occurrenceQueries = 0;
    // The stored events of the given calendars that overlap [from, to).
    std::vector<StoreEvent> matching(Date from, Date to, const std::optional<std::vector<std::string>>& ids) const;
};

}  // namespace corvane::test
