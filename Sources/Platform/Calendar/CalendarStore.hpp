#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// One calendar the store offers.
struct StoreCalendar {
    std::string id;
    std::string title;
    std::optional<CalendarColor> color;

    bool operator==(const StoreCalendar&) const = default;
};

// A participant of an event.
struct StoreParticipant {
    enum class Kind { person, unknown, room, resource, group };

    std::optional<std::string> name;
    std::string address;  // the participant's address ("mailto:…"), its identity
    Kind kind = Kind::unknown;
    bool isCurrentUser = false;

    bool operator==(const StoreParticipant&) const = default;
};

// One occurrence of an event, in the store's words. A repeating event gives one per occurrence,
// each with an identifier of its own.
struct StoreEvent {
    std::string id;
    std::optional<std::string> title;
    Date start;
    Date end;
    std::string calendarID;
    std::optional<CalendarColor> color;
    bool isAllDay = false;
    std::optional<std::string> url;
    std::optional<std::string> location;
    std::optional<std::string> notes;
    std::optional<std::vector<StoreParticipant>> attendees;
    std::optional<StoreParticipant> organizer;
    // The stored object the occurrence comes from (its calendar and its own identifier): a change
    // names objects, and every occurrence of a changed object goes with it.
    std::string objectID;

    bool operator==(const StoreEvent&) const = default;
};

// What changed in the store within one event-loop turn.
struct StoreChange {
    // Whether the lists below are all that changed. When the store cannot tell (it came up, a
    // calendar came, went or restarted its view, a repeating event or one of its occurrences
    // changed), everything is to be read again.
    bool isKnown = false;
    // The objects added or changed, and those removed, by object identifier.
    std::vector<std::string> changed;
    std::vector<std::string> removed;
    // The occurrences of the changed objects that overlap [from, to), as they stood when the change
    // was reported; `done` runs later, on the main thread. Empty when nothing changed.
    std::function<void(Date from, Date to, std::function<void(std::vector<StoreEvent>)> done)> occurrences;

    // A change the store cannot tell apart.
    static StoreChange everything() { return {}; }
};

// The person's calendars and their events. Linux asks no permission for calendars: access is
// full while the store answers and not determined while it does not. Every answer arrives on the
// main thread, later; main thread only.
class CalendarStore {
public:
    // The store's status numbers: not determined 0, restricted 1, denied 2, full access 3, write
    // only 4.
    static constexpr long notDetermined = 0;
    static constexpr long fullAccess = 3;

    virtual ~CalendarStore() = default;

    // The status as the store stands now.
    virtual long authorizationStatus() const = 0;
    // Asks for full access (on Linux: for the store to start); `done` gets the error text of a
    // request that failed, or none.
    virtual void requestAccess(std::function<void(std::optional<std::string> error)> done) = 0;
    // Every calendar of events, in the store's order.
    virtual std::vector<StoreCalendar> calendars() const = 0;
    // The occurrences that overlap [from, to), of the listed calendars (none: every calendar).
    virtual void events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                        std::function<void(std::vector<StoreEvent>)> done) = 0;

    // Called once per event-loop turn in which the calendars or any event changed, with what changed.
    std::function<void(const StoreChange&)> onChanged;

    // The store of GNOME Calendar and Evolution (evolution-data-server), in PlatformCalendarEvolution;
    // the program reaches it through the calendar store module, which links it.
    static std::unique_ptr<CalendarStore> makeDefault();
};

}  // namespace corvane
