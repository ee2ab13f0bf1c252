#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"

#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneApp/Diagnostics/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Foundation/Log.hpp"
#include "Meetings/CallEventMatch.hpp"
#include "Meetings/MeetingLinks.hpp"
#include "Platform/Calendar/CalendarStore.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
namespace {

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

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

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

CalendarWidgetModel::~CalendarWidgetModel() { store_.onChanged = nullptr; }

Date CalendarWidgetModel::now() const { return actions_.now ? actions_.now() : Date::now(); }

void CalendarWidgetModel::notifyChange() {
    emit changed();
    if (onChange) onChange();
}

void CalendarWidgetModel::navigateAway() {
    if (onNavigateAway) onNavigateAway();
}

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
    store_.onChanged = [self] {
        if (self) self->storeChanged();
    };
    tick_.start();
    refresh();
    refreshStripMarkers();
}

// The store changed: everything is read again, the picked day last.
void CalendarWidgetModel::storeChanged() {
    QPointer<CalendarWidgetModel> self(this);
    refresh([self] {
        if (!self) return;
        self->refreshStripMarkers([self] {
            if (self) self->loadSelectedDay();
        });
    });
}

void CalendarWidgetModel::fetch(Date from, Date to, std::function<void(std::vector<StoreEvent>)> done) {
    std::optional<std::vector<std::string>> ids;
    if (selection_.chosen) {
        ids.emplace();
        for (const auto& calendar : store_.calendars())
            if (selection_.includes(calendar.id)) ids->push_back(calendar.id);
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

void CalendarWidgetModel::refresh(std::function<void()> done) {
    readStatus();
    if (!isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        if (!upcoming_.empty()) {
            upcoming_.clear();
            notifyChange();
        }
        if (done) done();
        return;
    }
    const Date at = now();
    QPointer<CalendarWidgetModel> self(this);
    fetch(at.addingSeconds(-CalendarRules::lookBack), at.addingSeconds(CalendarRules::lookAhead),
          [self, at, done = std::move(done), asked = ++upcomingAsked_](std::vector<StoreEvent> found) mutable {
              if (!self) return;
              BlockingWork::run(
                  self.data(), [found = std::move(found), at] { return CalendarRules::upcoming(mapped(found), at); },
                  [self, asked, done = std::move(done)](std::vector<CalendarEvent> list) {
                      // An answer overtaken by a later question changes nothing.
                      if (self && asked == self->upcomingAsked_) {
                          const bool glance = CalendarRules::glanceEvent(list, self->now()).has_value();
                          if (list != self->upcoming_ || glance != self->lastGlance_) {
                              self->upcoming_ = std::move(list);
                              self->lastGlance_ = glance;
                              self->notifyChange();
                          }
                      }
                      if (done) done();
                  });
          });
}

std::optional<CalendarEvent> CalendarWidgetModel::glanceEvent() const {
    return CalendarRules::glanceEvent(upcoming_, now());
}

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
    if (day) day = days::startOfDay(*day, actions_.calendar);
    if (day == selectedDay_) return;
    selectedDay_ = day;
    if (!day) {
        selectedDayEvents_.clear();
        isLoadingDay_ = false;
    } else {
        isLoadingDay_ = true;
    }
    notifyChange();
    if (day) {
        QPointer<CalendarWidgetModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->loadSelectedDay();
            },
            Qt::QueuedConnection);
    }
}

void CalendarWidgetModel::refreshStripMarkers(std::function<void()> done) {
    if (!isEnabled_ || authStatus_ != CalendarStore::fullAccess) {
        if (!daysWithEvents_.empty()) {
            daysWithEvents_.clear();
            notifyChange();
        }
        if (done) done();
        return;
    }
    const Date today = days::startOfDay(now(), actions_.calendar);
    auto from = days::adding(-7, today, actions_.calendar);
    auto to = days::adding(45, today, actions_.calendar);
    if (!from || !to) {
        if (done) done();
        return;
    }
    QPointer<CalendarWidgetModel> self(this);
    fetch(*from, *to,
          [self, from = *from, to = *to, calendar = actions_.calendar, done = std::move(done),
           asked = ++markersAsked_](std::vector<StoreEvent> found) mutable {
              if (!self) return;
              BlockingWork::run(
                  self.data(),
                  [found = std::move(found), from, to, calendar] {
                      return CalendarRules::markedDays(mapped(found), from, to, calendar);
                  },
                  [self, asked, done = std::move(done)](std::set<Date> marked) {
                      if (self && asked == self->markersAsked_ && marked != self->daysWithEvents_) {
                          self->daysWithEvents_ = std::move(marked);
                          self->notifyChange();
                      }
                      if (done) done();
                  });
          });
}

void CalendarWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    if (!isPreview) defaults_.set(toggle_.key, enabled);
    if (!enabled) upcoming_.clear();
    notifyChange();
    if (enabled) refresh();
}

void CalendarWidgetModel::setSelection(const CalendarSelection& selection) {
    if (selection == selection_) return;
    selection_ = selection;
    emit changed();
    if (isPreview) return;
    if (auto stored = selection.stored())
        defaults_.set(selectedKey, *stored);
    else
        defaults_.remove(selectedKey);
    refresh();
    refreshStripMarkers();
}

std::vector<CalendarWidgetModel::CalendarEntry> CalendarWidgetModel::allCalendars() const {
    std::vector<CalendarEntry> entries;
    if (authStatus_ != CalendarStore::fullAccess) return entries;
    for (const auto& calendar : store_.calendars()) entries.push_back({calendar.id, calendar.title, calendar.color});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CalendarEntry& a, const CalendarEntry& b) { return a.title < b.title; });
    return entries;
}

std::optional<CalendarAccessCard> CalendarWidgetModel::accessCard() const {
    return CalendarAccessCard::card(authorization(), lastOutcome_);
}

void CalendarWidgetModel::requestAccess(std::function<void()> done) {
    const long before = store_.authorizationStatus();
    const double started = steadySeconds();
    QPointer<CalendarWidgetModel> self(this);
    store_.requestAccess([self, before, started, done = std::move(done)](std::optional<std::string> error) {
        if (!self) return;
        const double elapsed = steadySeconds() - started;
        if (error) Log::widgets().error("calendar access request threw: " + *error);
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
        self->refresh([self, done] {
            if (!self) return;
            self->refreshStripMarkers([self, done] {
                if (self) self->loadSelectedDay();
                if (done) done();
            });
        });
    });
}

void CalendarWidgetModel::recheckAuthorization() {
    const long status = store_.authorizationStatus();
    if (status == authStatus_) return;
    authStatus_ = status;
    notifyChange();
    storeChanged();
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
        std::string key = QString::fromStdString(*name).toLower().toStdString();
        if (!seen.insert(key).second) continue;
        names.push_back(*name);
    }
    return names;
}

void CalendarWidgetModel::callEvent(Date near, std::optional<MeetingLink::Provider> site,
                                    std::function<void(std::optional<MeetingEvent>)> done) {
    if (isPreview || store_.authorizationStatus() != CalendarStore::fullAccess) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QPointer<CalendarWidgetModel> self(this);
    fetch(near.addingSeconds(-1200), near.addingSeconds(1200),
          [self, near, site, done = std::move(done)](std::vector<StoreEvent> found) {
              if (!self) return;
              std::vector<CallEventMatch::Candidate> candidates;
              for (const auto& event : found) {
                  auto link = MeetingLinks::detect(event.url, event.location, event.notes);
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
// from the identifier; without GNOME Calendar nothing opens.
void CalendarWidgetModel::openInCalendar(const CalendarEvent& event) {
    if (!actions_.hasProgram || !actions_.hasProgram("gnome-calendar")) return;
    if (actions_.run && actions_.run("gnome-calendar", {"--uuid", event.id})) navigateAway();
}

const std::string& CalendarWidgetModel::nothingTicked() {
    static const std::string text = l10n::tr("No calendars are ticked, so no meetings can show here.");
    return text;
}

const std::string& CalendarWidgetModel::chooseCalendars() {
    static const std::string text = l10n::tr("Choose Calendars");
    return text;
}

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
