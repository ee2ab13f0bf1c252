#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Calendar/CalendarAccess.hpp"
#include "Calendar/CalendarEvent.hpp"
#include "Calendar/CalendarSelection.hpp"
#include "CallDetection/MeetingLink.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Text/CalendarDays.hpp"

namespace corvane {

class CalendarStore;
class DefaultsStore;
struct StoreChange;
class FirstStepsModel;
class UsageCounts;
struct StoreEvent;
struct StoreParticipant;

// The calendar widget's one model: the next meetings, a picked day with its events, the days that
// carry a marker in the week strip, the glance of the compact island, calendar access with its
// card, and the actions that send the person elsewhere. Reads the strip's weeks from the store given
// at construction once and keeps them; a change the store reports is applied to what it keeps,
// and only one the store cannot tell apart reads everything again. Every store answer arrives on
// the main thread, and one that finishes after a later question (another pick, a whole read)
// changes nothing. Main thread only.
class CalendarWidgetModel final : public QObject, public IslandCalendar {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "widget.calendar.enabled";
    static constexpr const char* selectedKey = "widget.calendar.selected";
    static constexpr int refreshSeconds = 60;

    // What the model does outside itself. Each may be empty (then that action does nothing).
    struct Actions {
        // Runs a program with an argument vector, detached; false when it could not start.
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> run;
        // Whether the desktop has a handler for an address scheme ("zoommtg").
        std::function<bool(const std::string& scheme)> handlesScheme;
        // Whether a program is on the PATH.
        std::function<bool(const std::string& program)> hasProgram;
        // The desktop entry file of the desktop's calendar program (the handler of calendar
        // files); none when there is none.
        std::function<std::optional<std::string>()> calendarProgram;
        // Opens Corvane's own permissions page.
        std::function<void()> openPermissions;
        // Where a joined meeting is counted and noted as a first step (either may be missing).
        UsageCounts* usage = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        // The current time; the machine's clock when empty.
        std::function<Date()> now;
        // The calendar days are counted in; the machine's zone and locale by default.
        DayCalendar calendar;
    };

    struct CalendarEntry {
        std::string id;
        std::string title;
        std::optional<CalendarColor> color;
        bool operator==(const CalendarEntry&) const = default;
    };

    CalendarWidgetModel(CalendarStore& store, DefaultsStore& defaults, Actions actions, QObject* parent = nullptr);
    ~CalendarWidgetModel() override;

    // Reads the status, follows the store's changes, starts the minute refresh and the first loads.
    void start();
    // Recomputes the next meetings, and the marked days, from the weeks held (read again once the
    // day has turned); `done` runs when the answer is in.
    void refresh(std::function<void()> done = {});
    void refreshStripMarkers(std::function<void()> done = {});
    // Reads the strip's weeks again whole and makes every list from them, the picked day last.
    void reload(std::function<void()> done = {});

    const std::vector<CalendarEvent>& upcoming() const { return upcoming_; }
    std::optional<CalendarEvent> glanceEvent() const;
    std::optional<Date> selectedDay() const { return selectedDay_; }
    const std::vector<CalendarEvent>& selectedDayEvents() const { return selectedDayEvents_; }
    const std::set<Date>& daysWithEvents() const { return daysWithEvents_; }
    bool isLoadingDay() const { return isLoadingDay_; }
    void select(std::optional<Date> day);

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);
    const CalendarSelection& selection() const { return selection_; }
    void setSelection(const CalendarSelection& selection);
    std::vector<CalendarEntry> allCalendars() const;

    // Access: the status last read, the last request's outcome, its note and the card due.
    CalendarAuthorization authorization() const { return calendarAuthorization(authStatus_); }
    long authStatus() const { return authStatus_; }
    std::optional<CalendarAccessOutcome> lastOutcome() const { return lastOutcome_; }
    const std::optional<std::string>& accessNote() const { return accessNote_; }
    std::optional<CalendarAccessCard> accessCard() const;
    void requestAccess(std::function<void()> done = {});
    void recheckAuthorization();
    void performRemedy(CalendarAccessCard::Remedy remedy);
    void openPrivacySettings();

    // The event of a call that started at `near`, answered later on the main thread.
    void callEvent(Date near, std::optional<MeetingLink::Provider> site,
                   std::function<void(std::optional<MeetingEvent>)> done);
    // Whether `join` would open anything: an https link (or an application address the desktop
    // handles) is needed.
    static bool isJoinable(const CalendarEvent& event);
    void join(const CalendarEvent& event);
    void openInCalendar(const CalendarEvent& event);
    // Whether a click on the event opens anything here (see openInCalendar).
    bool canOpenInCalendar(const CalendarEvent& event) const;
    // What an event says instead of "Open in Calendar" when nothing here can open it.
    static const std::string& nowhereToOpen();

    static const std::string& nothingTicked();
    static const std::string& chooseCalendars();

    // The state gallery sets this and then canned state; nothing is written then.
    bool isPreview = false;
    void setPreviewState(std::vector<CalendarEvent> upcoming, std::optional<Date> selectedDay,
                         std::vector<CalendarEvent> dayEvents, std::set<Date> marked, bool loading, long authStatus,
                         std::optional<CalendarAccessOutcome> outcome);

    // A model that shows canned state for pictures: it opens no calendar store, asks for no access,
    // never starts and writes nothing. The person's switch and stored choice are read as usual,
    // then the canned values replace what the pictures show.
    struct Preview {
        long authStatus = 0;
        CalendarSelection selection;
        std::vector<CalendarEvent> upcoming;
        std::optional<Date> selectedDay;
        std::vector<CalendarEvent> dayEvents;
        std::set<Date> daysWithEvents;
        bool isLoadingDay = false;
        std::optional<CalendarAccessOutcome> outcome;
        std::optional<std::string> accessNote;
    };
    static std::unique_ptr<CalendarWidgetModel> previewing(Preview preview, DefaultsStore& defaults,
                                                           QObject* parent = nullptr);

    // The weeks held and the lists made from them off the main thread.
    struct Held;
    struct Lists;

    Date now() const;
    const DayCalendar& dayCalendar() const { return actions_.calendar; }

    // IslandCalendar
    bool hasGlanceEvent() const override { return glanceEvent().has_value(); }
    std::optional<Date> glanceStart() const override {
        auto event = glanceEvent();
        return event ? std::optional<Date>(event->start) : std::nullopt;
    }
    bool hasUpcomingEvents() const override { return !upcoming_.empty(); }
    void clearPickedDay() override { select(std::nullopt); }

signals:
    // Any value the views read changed.
    void changed();

private:
    void fetch(Date from, Date to, std::function<void(std::vector<StoreEvent>)> done);
    std::vector<std::string> others(const StoreEvent& event) const;
    void loadSelectedDay(std::function<void()> done = {});
    void storeChanged(const StoreChange& change);
    void applyNextChange();
    void replaceHeld(std::shared_ptr<const Held> next);
    void recompute(bool upcoming, bool marked, std::function<void()> done);
    void adopt(const Lists& lists, bool upcoming, bool marked, bool always = false);
    void readStatus();
    void notifyChange();
    void navigateAway();

    CalendarStore& store_;
    DefaultsStore& defaults_;
    Actions actions_;
    WidgetToggle toggle_{enabledKey, true};

    std::vector<CalendarEvent> upcoming_;
    long authStatus_ = 0;
    std::optional<std::string> accessNote_;
    std::optional<Date> selectedDay_;
    std::vector<CalendarEvent> selectedDayEvents_;
    std::set<Date> daysWithEvents_;
    // Which question the latest answer must belong to: the answers come back from the pool unordered.
    unsigned upcomingAsked_ = 0;
    unsigned markersAsked_ = 0;
    // The strip's weeks as last read and changed, by stored object; the whole read they come from.
    std::shared_ptr<const Held> held_;
    unsigned heldAsked_ = 0;
    bool reloading_ = false;
    // Changes reported and not yet applied, in order; one is applied at a time, on top of the last.
    std::deque<StoreChange> pendingChanges_;
    bool applying_ = false;
    bool isEnabled_ = true;
    CalendarSelection selection_;
    bool lastGlance_ = false;
    bool isLoadingDay_ = false;
    std::optional<CalendarAccessOutcome> lastOutcome_;
    QTimer tick_;
};

}  // namespace corvane
