#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// Which of the person's calendars the widget reads: until the first pick every calendar (also
// ones added later); after it exactly the ticked ones.
struct CalendarSelection {
    std::optional<std::set<std::string>> chosen;

    static CalendarSelection unchosen() { return {}; }
    // None is unchosen; a list becomes the set of its members.
    static CalendarSelection fromStored(const std::optional<std::vector<std::string>>& stored);

    // None for unchosen; otherwise the identifiers in plain ascending order.
    std::optional<std::vector<std::string>> stored() const;
    bool includes(const std::string& calendarID) const;
    bool readsNothing() const { return chosen && chosen->empty(); }
    // The selection after ticking or unticking one calendar; the first pick starts from every
    // calendar the store offers now.
    CalendarSelection setting(const std::string& calendarID, bool ticked,
                              const std::vector<std::string>& amongst) const;
    // The localized summary that the settings show.
    std::string summary(const std::vector<std::string>& amongst) const;

    bool operator==(const CalendarSelection&) const = default;
};

}  // namespace corvane
