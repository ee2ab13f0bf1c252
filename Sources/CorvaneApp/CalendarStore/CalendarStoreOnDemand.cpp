/*
 * Opens the calendar store module on a thread of its own and passes calls on to the store it
 * makes. `stage_` only moves forward, from closed, through wanted if a first frame is awaited, to
 * opening and done. The opener thread only runs the open function and posts the result back;
 * opened() then makes the store and plays the waiting calls. State is thus changed on the object's
 * own thread, without a lock.
 */
#include "CorvaneApp/CalendarStore/CalendarStoreOnDemand.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>

namespace corvane {

CalendarStoreOnDemand::Module CalendarStoreOnDemand::Module::installed() {
    return {[] { return CalendarStoreModule::entries(); }};
}

CalendarStoreOnDemand::CalendarStoreOnDemand(Module module, QObject* parent)
    : QObject(parent), module_(std::move(module)) {}

// The join is required: destroying a std::thread that is still joinable terminates the program.
CalendarStoreOnDemand::~CalendarStoreOnDemand() {
    // The opener posts to this object; an answer still queued is dropped with it.
    if (opener_.joinable()) opener_.join();
    // Released while the other members still exist, because its onChanged callback refers to this
    // object.
    real_.reset();
}

void CalendarStoreOnDemand::waitForFirstFrame(int latestMilliseconds) {
    // Has no effect once opening was asked for, or without an application whose events could be
    // watched.
    if (stage_ != Stage::closed || waitsForFrame_ || !QCoreApplication::instance()) return;
    waitsForFrame_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    // Whichever comes first wins: with a window exposed at 300 ms, the timer at 2000 ms finds
    // `waitsForFrame_` false and does nothing.
    QTimer::singleShot(latestMilliseconds, this, [this] { firstFrameDrawn(); });
}

bool CalendarStoreOnDemand::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && waitsForFrame_) {
        auto* window = qobject_cast<QWindow*>(watched);
        // After the exposed window has drawn and flushed, in the next turn of the loop.
        if (window && window->isExposed()) QTimer::singleShot(0, this, [this] { firstFrameDrawn(); });
    }
    // The filter only watches; false lets the event go on to its receiver.
    return false;
}

void CalendarStoreOnDemand::firstFrameDrawn() {
    if (!waitsForFrame_) return;
    waitsForFrame_ = false;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    // If nobody asked for the calendar during the wait, the module stays closed until someone
    // does.
    if (stage_ == Stage::wanted) startOpening();
}

void CalendarStoreOnDemand::open() const {
    // Any later stage returns here, so at most one thread is started and a failed opening is not
    // retried.
    if (stage_ != Stage::closed) return;
    if (waitsForFrame_) {
        stage_ = Stage::wanted;
        return;
    }
    startOpening();
}

void CalendarStoreOnDemand::startOpening() const {
    stage_ = Stage::opening;
    // Const reads such as calendars() can start the opening, hence the cast here and the mutable
    // members.
    auto* self = const_cast<CalendarStoreOnDemand*>(this);
    opener_ = std::thread([self, open = module_.open] {
        const CalendarStoreEntries* entries = open ? open() : nullptr;
        QMetaObject::invokeMethod(
            self, [self, entries] { self->opened(entries); }, Qt::QueuedConnection);
    });
}

void CalendarStoreOnDemand::opened(const CalendarStoreEntries* entries) {
    if (opener_.joinable()) opener_.join();
    // Set before the waiting calls run, so a call made from inside one of them goes straight to
    // the store, or gets its own later answer, and does not join the list.
    stage_ = Stage::done;
    if (entries && entries->make) real_ = entries->make();
    failed_ = !real_;
    if (real_) {
        // The real store reports its own coming up (a change it cannot tell apart) once
        // evolution-data-server answers; until then it reads as this one did.
        real_->onChanged = [this](const StoreChange& change) {
            if (onChanged) onChanged(change);
        };
    }
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& call : waiting) call(real_.get());
}

void CalendarStoreOnDemand::whenOpened(std::function<void(CalendarStore*)> call) {
    // Callers test `real_` first, so done means failure here; the null answer is queued so that no
    // callback runs before its caller has returned.
    if (stage_ == Stage::done) {
        QMetaObject::invokeMethod(
            this, [call = std::move(call)]() mutable { call(nullptr); }, Qt::QueuedConnection);
        return;
    }
    waiting_.push_back(std::move(call));
    open();
}

long CalendarStoreOnDemand::authorizationStatus() const {
    if (real_) return real_->authorizationStatus();
    open();
    return notDetermined;
}

void CalendarStoreOnDemand::requestAccess(std::function<void(std::optional<std::string>)> done) {
    if (real_) return real_->requestAccess(std::move(done));
    whenOpened([done = std::move(done)](CalendarStore* store) mutable {
        if (store)
            store->requestAccess(std::move(done));
        else if (done)
            done(std::string(kUnavailable));
    });
}

std::vector<StoreCalendar> CalendarStoreOnDemand::calendars() const {
    if (real_) return real_->calendars();
    open();
    return {};
}

void CalendarStoreOnDemand::events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                                   std::function<void(std::vector<StoreEvent>)> done) {
    // When the module fails, the answer is an empty list, which looks the same as a range without
    // events; failed() tells them apart.
    if (real_) return real_->events(from, to, std::move(calendarIDs), std::move(done));
    whenOpened([from, to, ids = std::move(calendarIDs), done = std::move(done)](CalendarStore* store) mutable {
        if (store)
            store->events(from, to, std::move(ids), std::move(done));
        else if (done)
            done({});
    });
}

}  // namespace corvane
