/*
 * Decides which calendars are read from an optional set of ids, and converts that set to and from
 * the list form kept in storage. An absent set reads every calendar and an empty one reads none,
 * so each function tests for absence first. A pick returns a new value and leaves this one
 * unchanged, so the caller has to keep the result.
 */
#include "Calendar/CalendarSelection.hpp"

#include "Text/Localization.hpp"

namespace corvane {

CalendarSelection CalendarSelection::fromStored(const std::optional<std::vector<std::string>>& stored) {
    if (!stored) return unchosen();
    return CalendarSelection{std::set<std::string>(stored->begin(), stored->end())};
}

std::optional<std::vector<std::string>> CalendarSelection::stored() const {
    if (!chosen) return std::nullopt;
    return std::vector<std::string>(chosen->begin(), chosen->end());
}

bool CalendarSelection::includes(const std::string& calendarID) const {
    return !chosen || chosen->count(calendarID) > 0;
}

CalendarSelection CalendarSelection::setting(const std::string& calendarID, bool ticked,
                                             const std::vector<std::string>& amongst) const {
    // Unticking b amongst a, b and c before any pick leaves {a, c}; after a pick `amongst` plays
    // no part.
    std::set<std::string> ids = chosen ? *chosen : std::set<std::string>(amongst.begin(), amongst.end());
    if (ticked)
        ids.insert(calendarID);
    else
        ids.erase(calendarID);
    return CalendarSelection{std::move(ids)};
}

std::string CalendarSelection::summary(const std::vector<std::string>& amongst) const {
    const auto total = static_cast<long long>(amongst.size());
    if (!chosen) return l10n::tr("Nobody has picked yet, so all %lld are read — including any you add later.", {total});
    long long reading = 0;
    // Counting over `amongst` leaves out chosen ids that are no longer offered, so the first
    // number never exceeds the total.
    for (const auto& id : amongst)
        if (chosen->count(id)) ++reading;
    if (reading == 0) return l10n::tr("Nothing is ticked, so the calendar shows no events. Tick one to bring it back.");
    return l10n::tr(
        "Reading %lld of %lld. Now that you have picked, a calendar added later stays off until you tick it too.",
        {reading, total});
}

}  // namespace corvane
