/*
 * Keeps a span of weeks read from the calendar store and derives the upcoming events, the marked
 * days and the picked day's events from it. reload() reads the whole span, applyNextChange()
 * patches it with changes the store names, and recompute() makes lists again as time passes
 * without asking for events. Mapping and filtering run on the pool over copied values; the
 * finished lists come back through adopt(), which updates the members and notifies. Counters such
 * as heldAsked_ tie an answer to its question, so an overtaken one is dropped. The rest handles
 * access, stored settings, and joining or opening an event.
 */
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"

#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "CallDetection/MeetingLinks.hpp"
#include "CallNotes/CallEventMatch.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Calendar/CalendarStore.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
namespace {

// None when the key is missing, the value is not an array or one item is not a string: ["a", 3]
// yields none, not a list of one. An empty array yields an empty list, which stays distinct from
// none.
std::optional<std::vector<std::string>> storedList(const DefaultsStore& defaults, const char* key) {
    auto value = defaults.value(key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> list;
    for (const auto& item : *value) {
        if (!item.is_string()) return std::nullopt;
        list.push_back(item.get<std::string>());
    }
    return list;
}

// Read from the steady clock, so the difference between two readings is not bent when the system
// time is set in between.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Searching backwards from position 0 can match only at the front, so the text is not scanned.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Reads the stored switch and choice of calendars but asks the store nothing; the status, the
// change callback, the timer and the first read all wait for start().
CalendarWidgetModel::CalendarWidgetModel(CalendarStore& store, DefaultsStore& defaults, Actions actions,
                                         QObject* parent)
    : QObject(parent), store_(store), defaults_(defaults), actions_(std::move(actions)) {
    isEnabled_ = toggle_.value(defaults_);
    selection_ = CalendarSelection::fromStored(storedList(defaults_, selectedKey));
    tick_.setInterval(refreshSeconds * 1000);
    connect(&tick_, &QTimer::timeout, this, [this] { refresh(); });
}

namespace {

// The store behind a preview: it has never been asked and holds nothing.
class NoCalendarStore final : public CalendarStore {
public:
    long authorizationStatus() const override { return notDetermined; }
    void requestAccess(std::function<void(std::optional<std::string>)> done) override {
        if (done) done(std::string("preview"));
    }
    std::vector<StoreCalendar> calendars() const override { return {}; }
    void events(Date, Date, std::optional<std::vector<std::string>>,
                std::function<void(std::vector<StoreEvent>)> done) override {
        if (done) done({});
    }
};

}  // namespace

std::unique_ptr<CalendarWidgetModel> CalendarWidgetModel::previewing(Preview preview, DefaultsStore& defaults,
                                                                     QObject* parent) {
    // One store serves every preview: it keeps no state but the change callback each model clears.
    static NoCalendarStore store;
    auto model = std::make_unique<CalendarWidgetModel>(store, defaults, Actions{}, parent);
    model->isPreview = true;
    // The fields are written directly and start() is not called: a status read would find
    // notDetermined in this store and replace the status the preview asks for.
    model->authStatus_ = preview.authStatus;
    model->selection_ = std::move(preview.selection);
    model->upcoming_ = std::move(preview.upcoming);
    model->selectedDay_ = preview.selectedDay;
    model->selectedDayEvents_ = std::move(preview.dayEvents);
    model->daysWithEvents_ = std::move(preview.daysWithEvents);
    model->isLoadingDay_ = preview.isLoadingDay;
    model->lastOutcome_ = preview.outcome;
    model->accessNote_ = std::move(preview.accessNote);
    return model;
}

// The store is held by reference, so it has to outlive the model.
CalendarWidgetModel::~CalendarWidgetModel() { store_.onChanged = nullptr; }

Date CalendarWidgetModel::now() const { return actions_.now ? actions_.now() : Date::now(); }

// Tells both kinds of listener, the signal first. Where only changed() is emitted, as in
// setSelection(), onChange is not called.
void CalendarWidgetModel::notifyChange() {
    emit changed();
    if (onChange) onChange();
}

void CalendarWidgetModel::navigateAway() {
    if (onNavigateAway) onNavigateAway();
}

// Brings authStatus_ in line with the store but reads no events; start(), reload() and refresh()
// call it first so that their access checks use the present status.
void CalendarWidgetModel::readStatus() {
    const long status = store_.authorizationStatus();
    if (status != authStatus_) {
        // A store that answered and no longer does is a problem to show, not an empty calendar.
        if (authStatus_ == CalendarStore::fullAccess && status == CalendarStore::notDetermined) {
            Log::widgets().notice("calendar store no longer answers");
            lastOutcome_ = CalendarAccessOutcome::inconclusive;
            authStatus_ = status;
            notifyChange();
            return;
        }
        authStatus_ = status;
        emit changed();
    }
}

void CalendarWidgetModel::start() {
    readStatus();
    QPointer<CalendarWidgetModel> self(this);
    // Hooked up before the first read, so a change reported while that read runs is queued by
    // storeChanged() and applied on top of its result.
    store_.onChanged = [self](const StoreChange& change) {
        if (self) self->storeChanged(change);
    };
    tick_.start();
    reload();
}

// A change the store names is applied to the weeks held; one it cannot tell apart, or one before
// anything is held, reads everything again.
void CalendarWidgetModel::storeChanged(const StoreChange& change) {
    // While a whole read is under way held_ may still be empty, yet a named change is then queued
    // and does not start a second read.
    if (!change.isKnown || (!held_ && !reloading_)) {
        reload();
        return;
    }
    if (change.changed.empty() && change.removed.empty()) return;
    pendingChanges_.push_back(change);
    applyNextChange();
}

// Asks the store for a span of time, narrowed to the chosen calendars. ids stays unset when no
// choice was made; otherwise it holds the chosen ids the store still lists, so the id of a deleted
// calendar drops out.
void CalendarWidgetModel::fetch(Date from, Date to, std::function<void(std::vector<StoreEvent>)> done) {
    std::optional<std::vector<std::string>> ids;
    if (selection_.chosen) {
        ids.emplace();
        for (const auto& calendar : store_.calendars())
            if (selection_.includes(calendar.id)) ids->push_back(calendar.id);
        // A choice that matches no calendar is answered with no events, without asking the store.
        // The answer is queued, so on this path done does not run inside fetch(), and being tied
        // to this object it is dropped if the model goes first.
        if (ids->empty()) {
            QPointer<CalendarWidgetModel> self(this);
            QMetaObject::invokeMethod(
                this, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
            return;
        }
    }
    QPointer<CalendarWidgetModel> self(this);
    store_.events(from, to, std::move(ids), [self, done = std::move(done)](std::vector<StoreEvent> events) {
        if (self) done(std::move(events));
    });
}

namespace {

// What the store found as the calendar's events. Runs on the pool: links are looked for in every
// event's notes, which for thousands of events is too long for the main thread.
CalendarEvent mapped(const StoreEvent& event) {
    CalendarEvent out;
    // An event without an identifier gets a fresh one at every mapping, so that id cannot be used
    // to recognise the event in a later read.
    out.id = event.id.empty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() : event.id;
    out.title = event.title ? *event.title : l10n::tr("Untitled");
    out.start = event.start;
    out.end = event.end;
    out.calendarID = event.calendarID;
    out.color = event.color;
    out.isAllDay = event.isAllDay;
    out.meeting = MeetingLinks::detect(event.url, event.location, event.notes);
    return out;
}

std::vector<CalendarEvent> mapped(const std::vector<StoreEvent>& found) {
    std::vector<CalendarEvent> events;
    events.reserve(found.size());
    for (const auto& event : found) events.push_back(mapped(event));
    return events;
}

}  // namespace

// The weeks the model holds: the week strip's, which hold the next 24 hours too.
struct CalendarWidgetModel::Held {
    Date today;
    Date from;
    Date to;
    // Every occurrence by the stored object it comes from.
    std::multimap<std::string, CalendarEvent> byObject;

    // Comes out in order of object id, not of time; fill() sorts the picked day's list afterwards.
    std::vector<CalendarEvent> events() const {
        std::vector<CalendarEvent> list;
        list.reserve(byObject.size());
        for (const auto& entry : byObject) list.push_back(entry.second);
        return list;
    }
};

// What the views read, made on the pool from the weeks held.
struct CalendarWidgetModel::Lists {
    std::shared_ptr<const Held> held;
    std::vector<CalendarEvent> upcoming;
    std::set<Date> marked;
    // The picked day asked about, and its events when it lies within the weeks held.
    std::optional<Date> day;
    std::optional<std::vector<CalendarEvent>> dayEvents;
};

namespace {

// The key under which the occurrences of one stored object are held together; an event with no
// object id stands under its own id.
std::string objectOf(const StoreEvent& event) { return event.objectID.empty() ? event.id : event.objectID; }

// What fill() needs besides the weeks, copied as values so that the pool job touches no member of
// the model. day and dayEnd are unset when no day is asked about.
struct Question {
    Date at;
    DayCalendar calendar;
    std::optional<Date> day;
    std::optional<Date> dayEnd;
};

// Runs on the pool: every list from the weeks held.
void fill(CalendarWidgetModel::Lists& lists, const Question& question) {
    const auto events = lists.held->events();
    // The next meetings come from the events that overlap the next 24 hours, as a read of those
    // hours alone would give.
    const Date soonest = question.at.addingSeconds(-CalendarRules::lookBack);
    const Date latest = question.at.addingSeconds(CalendarRules::lookAhead);
    std::vector<CalendarEvent> near;
    // The bounds are exclusive: an event that ends exactly at soonest or starts exactly at latest
    // is left out.
    for (const auto& event : events)
        if (event.end > soonest && event.start < latest) near.push_back(event);
    lists.upcoming = CalendarRules::upcoming(std::move(near), question.at);
    lists.day = question.day;
    lists.marked = CalendarRules::markedDays(events, lists.held->from, lists.held->to, question.calendar);
    // The day is answered only if it fits whole. With weeks from 8 May to 29 June, 28 June ends
    // right at the bound and is answered, 29 June is not. dayEvents then stays unset, which
    // reload() and applyNextChange() take as the sign to read the day on its own; an empty list
    // means the day has no events.
    if (question.day && question.dayEnd && *question.day >= lists.held->from && *question.dayEnd <= lists.held->to) {
        std::vector<CalendarEvent> onDay;
        // An event from 23:30 to 00:30 counts for both days, one that ends at 00:00 only for the
        // first.
        for (const auto& event : events)
            if (event.end > *question.day && event.start < *question.dayEnd) onDay.push_back(event);
        lists.dayEvents = CalendarRules::sorted(std::move(onDay));
    }
}

}  // namespace

// Takes over the lists asked for and sends at most one notification for all of them, none if
// nothing differs, unless always is set. upcoming and marked say which lists are still wanted;
// dayEvents is considered whenever it is present and its day is still the picked one.
void CalendarWidgetModel::adopt(const Lists& lists, bool upcoming, bool marked, bool always) {
    bool moved = always;
    if (upcoming) {
        // The glance event depends on the time as well: the same list can gain or lose one as the
        // clock moves, and listeners have to hear of that.
        const bool glance = CalendarRules::glanceEvent(lists.upcoming, now()).has_value();
        if (lists.upcoming != upcoming_ || glance != lastGlance_) {
            upcoming_ = lists.upcoming;
            lastGlance_ = glance;
            moved = true;
        }
    }
    if (marked && lists.marked != daysWithEvents_) {
        daysWithEvents_ = lists.marked;
        moved = true;
    }
    // Equal lists still count while isLoadingDay_ is set, for instance when two empty days are
    // picked in turn: the flag has to be cleared and announced.
    if (lists.dayEvents && selectedDay_ == lists.day && (*lists.dayEvents != selectedDayEvents_ || isLoadingDay_)) {
        selectedDayEvents_ = *lists.dayEvents;
        isLoadingDay_ = false;
        moved = true;
    }
    if (moved) notifyChange();
}

// The weeks are const and shared, so a pool job that still reads the previous ones keeps them
// alive; replacing them here disturbs no reader.
void CalendarWidgetModel::replaceHeld(std::shared_ptr<const Held> next) {
    auto previous = std::exchange(held_, std::move(next));
    // The weeks replaced are let go on the pool: freeing thousands of events takes milliseconds.
    if (previous)
        QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous.reset(); });
}

// Reads the weeks afresh and makes every list from them. With the switch off or without full
// access it drops what is held instead.
void CalendarWidgetModel::reload(std::function<void()> done) {
    readStatus();
    // Raising the counters makes answers still on their way from an earlier reload(), a change or
    // recompute() stale.
    ++heldAsked_;
    ++upcomingAsked_;
    ++markersAsked_;
    // Queued changes are dropped because the new read covers them. applying_ is cleared here since
    // an overtaken job returns without doing so.
    pendingChanges_.clear();
    applying_ = false;
    if (!isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        held_.reset();
        reloading_ = false;
        if (!upcoming_.empty() || !daysWithEvents_.empty()) {
            upcoming_.clear();
            daysWithEvents_.clear();
            notifyChange();
        }
        // In this state loadSelectedDay() reads nothing: it ends the loading state, notifies and
        // runs done.
        loadSelectedDay(std::move(done));
        return;
    }
    const Date at = now();
    const Date today = days::startOfDay(at, actions_.calendar);
    // The end is exclusive: on 15 May the weeks run from 8 May to 29 June, which is 52 days with
    // 28 June as the last, the same days the week strip lists.
    auto from = days::adding(-7, today, actions_.calendar);
    auto to = days::adding(45, today, actions_.calendar);
    if (!from || !to) {
        reloading_ = false;
        if (done) done();
        return;
    }
    reloading_ = true;
    QPointer<CalendarWidgetModel> self(this);
    fetch(*from, *to,
          [self, at, today, from = *from, to = *to, calendar = actions_.calendar, done = std::move(done),
           asked = heldAsked_](std::vector<StoreEvent> found) mutable {
              if (!self) return;
              // Taken when the store answers, not when it was asked, so a day picked during the
              // read is included.
              std::optional<Date> day = self->selectedDay_;
              std::optional<Date> dayEnd = day ? days::adding(1, *day, calendar) : std::nullopt;
              BlockingWork::run(
                  self.data(),
                  [found = std::move(found), at, today, from, to, calendar, day, dayEnd] {
                      // What is used here was captured by value; the model is touched again only
                      // in the next lambda.
                      auto held = std::make_shared<Held>();
                      held->today = today;
                      held->from = from;
                      held->to = to;
                      for (const auto& event : found) held->byObject.emplace(objectOf(event), mapped(event));
                      Lists lists;
                      lists.held = std::move(held);
                      fill(lists, {at, calendar, day, dayEnd});
                      return lists;
                  },
                  [self, asked, done = std::move(done)](Lists lists) {
                      if (!self) return;
                      // An answer overtaken by a later question changes nothing.
                      if (asked != self->heldAsked_) {
                          if (done) done();
                          return;
                      }
                      self->reloading_ = false;
                      self->replaceHeld(lists.held);
                      // A whole read may follow calendars that came or went, which the views read
                      // from the store: they hear of it even when no list moved.
                      self->adopt(lists, true, true, true);
                      // A day outside the weeks held is read on its own.
                      if (lists.day && self->selectedDay_ == lists.day && !lists.dayEvents)
                          self->loadSelectedDay(std::move(done));
                      else if (done)
                          done();
                      // Works off changes that were queued while the read was running.
                      self->applyNextChange();
                  });
          });
}

// One reported change at a time, applied on top of the weeks as the last one left them: the
// occurrences of the changed objects within the weeks replace every occurrence the changed and
// removed objects had.
void CalendarWidgetModel::applyNextChange() {
    // Callers need not check anything first: with a job or read under way, nothing held or nothing
    // queued, the call does nothing. The end of a job or read calls it again.
    if (applying_ || reloading_ || !held_ || pendingChanges_.empty()) return;
    const Date at = now();
    // The weeks are counted from today, so once midnight has passed they cover the wrong span. The
    // whole read started here clears the queue, this change included.
    if (held_->today != days::startOfDay(at, actions_.calendar)) {
        reload();
        return;
    }
    StoreChange change = std::move(pendingChanges_.front());
    pendingChanges_.pop_front();
    applying_ = true;
    QPointer<CalendarWidgetModel> self(this);
    auto apply = [self, at, asked = heldAsked_, change](std::vector<StoreEvent> found) {
        // applying_ need not be cleared for an overtaken change: reload() and setEnabled() clear
        // it wherever they raise heldAsked_.
        if (!self || asked != self->heldAsked_) return;
        std::vector<StoreEvent> kept;
        // occurrences() is given only the span, not the chosen calendars, so the filter that
        // fetch() puts into its question is applied here.
        for (auto& event : found)
            if (!self->selection_.chosen || self->selection_.includes(event.calendarID))
                kept.push_back(std::move(event));
        const DayCalendar calendar = self->actions_.calendar;
        std::optional<Date> day = self->selectedDay_;
        std::optional<Date> dayEnd = day ? days::adding(1, *day, calendar) : std::nullopt;
        BlockingWork::run(
            self.data(),
            [base = self->held_, change, kept = std::move(kept), at, calendar, day, dayEnd]() mutable {
                // The weeks in use are const and may have other readers, so the patch goes onto a
                // copy, and the base is released as soon as it is copied.
                auto held = std::make_shared<Held>(*base);
                base.reset();
                // Erasing by object id drops all of its occurrences at once. When a weekly meeting
                // moves to another hour, its seven or eight occurrences within the 52 days go,
                // then those at the new hour come in below. One moved out of the weeks or into a
                // calendar not chosen is only erased.
                for (const auto& id : change.changed) held->byObject.erase(id);
                for (const auto& id : change.removed) held->byObject.erase(id);
                for (const auto& event : kept)
                    if (event.end > held->from && event.start < held->to)
                        held->byObject.emplace(objectOf(event), mapped(event));
                Lists lists;
                lists.held = std::move(held);
                fill(lists, {at, calendar, day, dayEnd});
                return lists;
            },
            [self, asked](Lists lists) {
                if (!self || asked != self->heldAsked_) return;
                self->applying_ = false;
                self->replaceHeld(lists.held);
                self->adopt(lists, true, true);
                // A picked day outside the weeks held is read on its own.
                if (lists.day && self->selectedDay_ == lists.day && !lists.dayEvents) self->loadSelectedDay();
                self->applyNextChange();
            });
    };
    // A change with removals alone has nothing to look up, so it is applied straight away with no
    // events.
    if (!change.changed.empty() && change.occurrences)
        change.occurrences(held_->from, held_->to, std::move(apply));
    else
        apply({});
}

// Lists made again from the weeks held, for the time now; a held read of another day, or none,
// reads everything again.
void CalendarWidgetModel::recompute(bool upcoming, bool marked, std::function<void()> done) {
    const Date at = now();
    // done runs at once here; it does not wait for that read to deliver.
    if (reloading_) {
        // The read under way makes every list.
        if (done) done();
        return;
    }
    if (!held_ || held_->today != days::startOfDay(at, actions_.calendar)) {
        reload(std::move(done));
        return;
    }
    // Each list has its own counter, so a newer request for one does not void an older request for
    // the other. If two refreshes raise upcomingAsked_ to 5 and then 6, the answer carrying 5 no
    // longer touches upcoming_.
    const unsigned askedUpcoming = upcoming ? ++upcomingAsked_ : upcomingAsked_;
    const unsigned askedMarkers = marked ? ++markersAsked_ : markersAsked_;
    QPointer<CalendarWidgetModel> self(this);
    BlockingWork::run(
        this,
        [held = held_, at, calendar = actions_.calendar] {
            Lists lists;
            lists.held = held;
            // No day is asked about, so dayEvents stays unset and adopt() leaves the picked day's
            // list alone.
            fill(lists, {at, calendar, std::nullopt, std::nullopt});
            return lists;
        },
        [self, askedUpcoming, askedMarkers, upcoming, marked, done = std::move(done)](Lists lists) {
            if (self)
                self->adopt(lists, upcoming && askedUpcoming == self->upcomingAsked_,
                            marked && askedMarkers == self->markersAsked_);
            if (done) done();
        });
}

// Run by the timer. Moves the upcoming list along with the clock from the weeks held, with no
// event read unless the day has changed or nothing is held.
void CalendarWidgetModel::refresh(std::function<void()> done) {
    readStatus();
    if (!isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        // Losing access or the switch while weeks are held or being read goes through reload(),
        // which drops them and voids the running read.
        if (held_ || reloading_) {
            reload(std::move(done));
            return;
        }
        if (!upcoming_.empty()) {
            upcoming_.clear();
            notifyChange();
        }
        if (done) done();
        return;
    }
    recompute(true, false, std::move(done));
}

std::optional<CalendarEvent> CalendarWidgetModel::glanceEvent() const {
    return CalendarRules::glanceEvent(upcoming_, now());
}

// Reads the picked day on its own, after a pick and for days outside the weeks held. With no day,
// no access or the switch off it still clears isLoadingDay_ and notifies, so views do not stay in
// the loading state.
void CalendarWidgetModel::loadSelectedDay(std::function<void()> done) {
    if (!selectedDay_ || !isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        isLoadingDay_ = false;
        notifyChange();
        if (done) done();
        return;
    }
    const Date day = *selectedDay_;
    auto end = days::adding(1, day, actions_.calendar);
    if (!end) {
        isLoadingDay_ = false;
        if (done) done();
        return;
    }
    QPointer<CalendarWidgetModel> self(this);
    fetch(day, *end, [self, day, done = std::move(done)](std::vector<StoreEvent> found) mutable {
        if (!self) return;
        BlockingWork::run(
            self.data(), [found = std::move(found)] { return CalendarRules::sorted(mapped(found)); },
            [self, day, done = std::move(done)](std::vector<CalendarEvent> events) {
                // The pick may have changed or been cleared since the question; the result is then
                // discarded, but done still runs.
                if (self && self->selectedDay_ == day) {
                    self->selectedDayEvents_ = std::move(events);
                    self->isLoadingDay_ = false;
                    self->notifyChange();
                }
                if (done) done();
            });
    });
}

void CalendarWidgetModel::select(std::optional<Date> day) {
    // Any time of a day stands for that day: 09:00 and 15:00 on 15 May are the same pick, and the
    // second one ends at the next line without a notification.
    if (day) day = days::startOfDay(*day, actions_.calendar);
    if (day == selectedDay_) return;
    selectedDay_ = day;
    if (!day) {
        selectedDayEvents_.clear();
        isLoadingDay_ = false;
    } else {
        // The events of the day picked before stay in place until the new ones arrive; this flag
        // tells readers that they do not belong to the new day.
        isLoadingDay_ = true;
    }
    notifyChange();
    if (day) {
        QPointer<CalendarWidgetModel> self(this);
        // Queued so that listeners have handled the pick before the read begins. loadSelectedDay()
        // looks at selectedDay_ again at that point, so quick picks in a row end with the latest.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->loadSelectedDay();
            },
            Qt::QueuedConnection);
    }
}

// The counterpart of refresh() for the marked days. While the weeks held are current it raises
// markersAsked_ alone, so a refresh of the upcoming list under way stays valid.
void CalendarWidgetModel::refreshStripMarkers(std::function<void()> done) {
    if (!isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        if (held_ || reloading_) {
            reload(std::move(done));
            return;
        }
        if (!daysWithEvents_.empty()) {
            daysWithEvents_.clear();
            notifyChange();
        }
        if (done) done();
        return;
    }
    recompute(false, true, std::move(done));
}

void CalendarWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    // A preview changes only its own state; the stored switch is left as it is.
    if (!isPreview) defaults_.set(toggle_.key, enabled);
    if (!enabled) {
        upcoming_.clear();
        // Nothing is kept or applied for a widget that is off; switching it on reads again.
        ++heldAsked_;
        held_.reset();
        pendingChanges_.clear();
        reloading_ = applying_ = false;
    }
    // Announced before the read, so views follow the switch at once and do not wait for the store.
    notifyChange();
    if (enabled && !isPreview) reload();
}

void CalendarWidgetModel::setSelection(const CalendarSelection& selection) {
    if (selection == selection_) return;
    selection_ = selection;
    emit changed();
    if (isPreview) return;
    // A selection with no stored form removes the key, which storedList() reads back as none when
    // the next model is made.
    if (auto stored = selection.stored())
        defaults_.set(selectedKey, *stored);
    else
        defaults_.remove(selectedKey);
    reload();
}

std::vector<CalendarWidgetModel::CalendarEntry> CalendarWidgetModel::allCalendars() const {
    std::vector<CalendarEntry> entries;
    if (authStatus_ != CalendarStore::fullAccess) return entries;
    for (const auto& calendar : store_.calendars()) entries.push_back({calendar.id, calendar.title, calendar.color});
    // Stable, so calendars with the same title stay in the store's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CalendarEntry& a, const CalendarEntry& b) { return a.title < b.title; });
    return entries;
}

std::optional<CalendarAccessCard> CalendarWidgetModel::accessCard() const {
    return CalendarAccessCard::card(authorization(), lastOutcome_);
}

void CalendarWidgetModel::requestAccess(std::function<void()> done) {
    // Asked of the store itself, since authStatus_ may lag behind it, and kept for comparison with
    // the status after the answer.
    const long before = store_.authorizationStatus();
    const double started = steadySeconds();
    QPointer<CalendarWidgetModel> self(this);
    store_.requestAccess([self, before, started, done = std::move(done)](std::optional<std::string> error) {
        if (!self) return;
        const double elapsed = steadySeconds() - started;
        if (error) Log::widgets().error("calendar access request threw: " + *error);
        // Has to come before the diagnosis, which takes the new authStatus_ as the status after
        // the request.
        self->readStatus();
        const auto outcome = CalendarAccessDiagnosis::outcome(calendarAuthorization(before),
                                                              calendarAuthorization(self->authStatus_), elapsed);
        Log::widgets().notice("calendar access " + std::to_string(before) + " → " + std::to_string(self->authStatus_) +
                              " in " + std::to_string(std::lround(elapsed * 1000)) + "ms (" +
                              std::string(toString(outcome)) + ")");
        const auto note = calendarAccessNote(outcome, error.has_value());
        if (outcome != self->lastOutcome_ || note != self->accessNote_) {
            self->lastOutcome_ = outcome;
            self->accessNote_ = note;
            self->notifyChange();
        }
        // Runs whatever the outcome, so that access just granted fills the lists; done is handed
        // on to it.
        self->reload(done);
    });
}

// Compares first, so while nothing has changed a call costs one status query and no event read.
void CalendarWidgetModel::recheckAuthorization() {
    const long status = store_.authorizationStatus();
    if (status == authStatus_) return;
    authStatus_ = status;
    notifyChange();
    reload();
}

void CalendarWidgetModel::performRemedy(CalendarAccessCard::Remedy remedy) {
    switch (remedy) {
        case CalendarAccessCard::Remedy::ask:
        case CalendarAccessCard::Remedy::tryAgain:
            requestAccess();
            break;
        case CalendarAccessCard::Remedy::openSystemSettings:
            openPrivacySettings();
            break;
        case CalendarAccessCard::Remedy::nothing:
            break;
    }
}

void CalendarWidgetModel::openPrivacySettings() {
    if (actions_.openPermissions) actions_.openPermissions();
    navigateAway();
}

// Names the participants besides the current user. A missing attendee list counts as empty, and
// the organizer is added only when no attendee has the same address.
std::vector<std::string> CalendarWidgetModel::others(const StoreEvent& event) const {
    std::vector<StoreParticipant> people = event.attendees.value_or(std::vector<StoreParticipant>{});
    if (event.organizer && std::none_of(people.begin(), people.end(), [&](const StoreParticipant& p) {
            return p.address == event.organizer->address;
        }))
        people.push_back(*event.organizer);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& person : people) {
        if (person.isCurrentUser) continue;
        if (person.kind != StoreParticipant::Kind::person && person.kind != StoreParticipant::Kind::unknown) continue;
        auto name = CallEventMatch::displayName(person.name);
        if (!name) continue;
        // Compared in lower case but listed as first met: "Sales Team" followed by "sales team"
        // gives the single name "Sales Team".
        std::string key = QString::fromStdString(*name).toLower().toStdString();
        if (!seen.insert(key).second) continue;
        names.push_back(*name);
    }
    return names;
}

void CalendarWidgetModel::callEvent(Date near, std::optional<MeetingLink::Provider> site,
                                    std::function<void(std::optional<MeetingEvent>)> done) {
    // Asks the store and not the weeks held, so an answer does not depend on the widget being
    // switched on or loaded. The chosen calendars still apply, through fetch().
    if (isPreview || store_.authorizationStatus() != CalendarStore::fullAccess) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QPointer<CalendarWidgetModel> self(this);
    // Twenty minutes either side: for 10:00 the span is 09:40 to 10:20.
    fetch(near.addingSeconds(-1200), near.addingSeconds(1200),
          [self, near, site, done = std::move(done)](std::vector<StoreEvent> found) {
              if (!self) return;
              std::vector<CallEventMatch::Candidate> candidates;
              for (const auto& event : found) {
                  auto link = MeetingLinks::detect(event.url, event.location, event.notes);
                  // The attendee count takes in the current user, the names from others() do not:
                  // three attendees, with the organizer and the user among them, give a count of 3
                  // and at most two names.
                  candidates.push_back({event.title.value_or(""), event.start, event.end, event.isAllDay,
                                        link ? std::optional(link->provider) : std::nullopt,
                                        int64_t(event.attendees ? event.attendees->size() : 0), self->others(event)});
              }
              done(CallEventMatch::pick(candidates, near, site));
          });
}

bool CalendarWidgetModel::isJoinable(const CalendarEvent& event) {
    return event.meeting && startsWith(event.meeting->url, "https://");
}

// Invitation links are outside input: only a secure web address opens, and the two application
// addresses only while the desktop has a handler for them (xdg-open reports success even when no
// program takes a scheme, so a fallback after it would never run).
void CalendarWidgetModel::join(const CalendarEvent& event) {
    if (!isJoinable(event)) return;
    if (actions_.usage) actions_.usage->record(UsageEvent::used(UsageEvent::Feature::meetingJoined));
    if (actions_.firstSteps) actions_.firstSteps->note(FirstStep::joinMeeting);
    std::string address = event.meeting->url;
    if (auto app = MeetingLinks::appURL(*event.meeting)) {
        const std::string scheme = app->substr(0, app->find(':'));
        if (actions_.handlesScheme && actions_.handlesScheme(scheme)) address = *app;
    }
    if (actions_.run) actions_.run("xdg-open", {address});
    navigateAway();
}

// GNOME Calendar shows an event by its identifier given as its own argument, so nothing is built
// from the identifier. Without it no program here shows one event: the event's meeting link opens
// (a secure address only, as for joining), else the desktop's calendar program from its entry.
void CalendarWidgetModel::openInCalendar(const CalendarEvent& event) {
    if (!actions_.run) return;
    // A program that is present settles the matter: if it fails to start, the later ways are not
    // tried and navigateAway() is not called.
    if (actions_.hasProgram && actions_.hasProgram("gnome-calendar")) {
        if (actions_.run("gnome-calendar", {"--uuid", event.id})) navigateAway();
        return;
    }
    if (isJoinable(event)) {
        if (actions_.run("xdg-open", {event.meeting->url})) navigateAway();
        return;
    }
    if (const auto entry = actions_.calendarProgram ? actions_.calendarProgram() : std::nullopt) {
        if (actions_.run("gio", {"launch", *entry})) navigateAway();
        return;
    }
    Log::widgets().notice("no calendar program to open an event in");
}

// Goes through the same three ways in the same order as openInCalendar() but launches nothing. A
// way added or removed there has to be matched here, or views would offer what cannot be done.
bool CalendarWidgetModel::canOpenInCalendar(const CalendarEvent& event) const {
    if (!actions_.run) return false;
    if (actions_.hasProgram && actions_.hasProgram("gnome-calendar")) return true;
    if (isJoinable(event)) return true;
    return actions_.calendarProgram && actions_.calendarProgram().has_value();
}

// Translated at the first call and then kept, so a language switched later does not reach it. The
// two texts below work alike.
const std::string& CalendarWidgetModel::nowhereToOpen() {
    static const std::string text = l10n::tr("No calendar app on this computer can open it");
    return text;
}

const std::string& CalendarWidgetModel::nothingTicked() {
    static const std::string text = l10n::tr("No calendars are ticked, so no meetings can show here.");
    return text;
}

const std::string& CalendarWidgetModel::chooseCalendars() {
    static const std::string text = l10n::tr("Choose Calendars");
    return text;
}

// Replaces the shown state without reading or storing anything and emits changed() alone, so
// onChange is not called. selection_, accessNote_ and the switch keep their values.
void CalendarWidgetModel::setPreviewState(std::vector<CalendarEvent> upcoming, std::optional<Date> selectedDay,
                                          std::vector<CalendarEvent> dayEvents, std::set<Date> marked, bool loading,
                                          long authStatus, std::optional<CalendarAccessOutcome> outcome) {
    upcoming_ = std::move(upcoming);
    selectedDay_ = selectedDay;
    selectedDayEvents_ = std::move(dayEvents);
    daysWithEvents_ = std::move(marked);
    isLoadingDay_ = loading;
    authStatus_ = authStatus;
    lastOutcome_ = outcome;
    emit changed();
}

}  // namespace corvane

#include "moc_CalendarWidgetModel.cpp"
