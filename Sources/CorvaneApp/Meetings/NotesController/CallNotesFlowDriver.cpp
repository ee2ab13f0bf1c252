#include "CorvaneApp/Meetings/NotesController/CallNotesFlowDriver.hpp"

#include <QMetaObject>
#include <QPointer>

#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"

namespace corvane {

CallNotesFlowDriver::CallNotesFlowDriver(IslandClock* clock, const CallNotesLinks& links,
                                         std::function<void(const std::string&)> log, QObject* parent)
    : QObject(parent), clock_(clock), links_(links), log_(std::move(log)) {}

// The timers hold the driver only weakly and the chain's steps die with it.
CallNotesFlowDriver::~CallNotesFlowDriver() = default;

void CallNotesFlowDriver::log(const std::string& line) const {
    if (log_) log_(line);
}

CallNotesFlowDriver::Applied CallNotesFlowDriver::apply(const Flow::Event& event, bool switchedOn, bool autoStart) {
    Applied applied{flow_, {}};
    Flow next = flow_;
    applied.effects = next.apply(event, switchedOn, autoStart);
    if (next != applied.old) {
        flow_ = std::move(next);
        emit flowChanged();
    }
    if (applied.old.isWaitingForCallBack() != flow_.isWaitingForCallBack() &&
        flow_.phase().is<Flow::Phase::Recording>())
        log(eventLine(flow_.isWaitingForCallBack() ? CallNotesEvent::waitingForCallEnd : CallNotesEvent::callBack));
    return applied;
}

void CallNotesFlowDriver::rememberUnfinished(const std::string& appId, Date now, Date startedAt) {
    flow_.rememberUnfinished(appId, now, startedAt);
}

// A FIFO of main-thread steps. A step starts from the event loop, never inside the send that
// queued it, and the next one only once the running one said it is done.
void CallNotesFlowDriver::enqueue(Step step) {
    chain_.push_back(std::move(step));
    if (stepRunning_ || chain_.size() > 1) return;
    QMetaObject::invokeMethod(
        this, [this] { runNextStep(); }, Qt::QueuedConnection);
}

void CallNotesFlowDriver::runNextStep() {
    if (stepRunning_ || chain_.empty()) return;
    Step step = std::move(chain_.front());
    chain_.pop_front();
    stepRunning_ = true;
    QPointer<CallNotesFlowDriver> self(this);
    auto once = std::make_shared<bool>(false);
    step([self, once] {
        if (*once || !self) return;
        *once = true;
        self->stepRunning_ = false;
        if (!self->chain_.empty())
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->runNextStep();
                },
                Qt::QueuedConnection);
    });
}

std::optional<MeetingEvent> CallNotesFlowDriver::eventOf(const std::string& appId) const {
    return eventCall_ && eventCall_->appId == appId ? callEvent_ : std::nullopt;
}

// The calendar answers later: the call is offered at once, and the answer is taken only while the
// call it was asked for is still the one looked up. No answer within two seconds counts as none.
void CallNotesFlowDriver::lookUpEvent(const OngoingCall& call) {
    if (eventCall_ == call) return;
    eventCall_ = call;
    const auto provider = call.site ? call.site : CallEventMatch::provider(call.appId);
    const uint64_t asked = ++eventAsked_;
    if (!links_.eventNear) {
        answerEvent(call, asked, std::nullopt);
        return;
    }
    QPointer<CallNotesFlowDriver> self(this);
    if (clock_)
        eventTimeout_ = clock_->after(eventWait, [self, call, asked] {
            if (self) self->answerEvent(call, asked, std::nullopt);
        });
    links_.eventNear(call.startedAt, provider, [self, call, asked](std::optional<MeetingEvent> event) {
        if (self) self->answerEvent(call, asked, std::move(event));
    });
}

void CallNotesFlowDriver::answerEvent(const OngoingCall& call, uint64_t asked, std::optional<MeetingEvent> event) {
    // One answer per question, the first of the calendar's and the time-out's, for the call still
    // looked up.
    if (asked != eventAsked_ || eventCall_ != call) return;
    ++eventAsked_;
    eventTimeout_.reset();
    log(event ? eventLine(CallNotesEvent::eventFound, std::to_string(event->attendees.size()))
              : eventLine(CallNotesEvent::noEvent));
    setCallEvent(std::move(event));
}

void CallNotesFlowDriver::forgetEventWithoutCall() {
    if (!flow_.phase().is<Flow::Phase::Idle>() || !eventCall_ || links_.latest()) return;
    eventCall_.reset();
    ++eventAsked_;
    eventTimeout_.reset();
    setCallEvent(std::nullopt);
}

void CallNotesFlowDriver::askForHand(const OngoingCall& call, Date at, std::optional<MeetingLink::Provider> provider,
                                     std::function<void(std::optional<MeetingEvent>)> start) {
    eventCall_ = call;
    if (!links_.eventNear) return start(std::nullopt);
    handWaiting_ = true;
    const uint64_t asked = ++handAsked_;
    QPointer<CallNotesFlowDriver> self(this);
    // Whichever comes first, the answer or the time-out, starts the notes; the other finds the
    // question already answered.
    auto answered = [self, asked, start = std::move(start)](std::optional<MeetingEvent> event) {
        if (!self || !self->handWaiting_ || self->handAsked_ != asked) return;
        self->handWaiting_ = false;
        self->handTimeout_.reset();
        start(std::move(event));
    };
    if (clock_) handTimeout_ = clock_->after(eventWait, [answered] { answered(std::nullopt); });
    links_.eventNear(at, provider, answered);
}

void CallNotesFlowDriver::takeEvent(const OngoingCall& call, std::optional<MeetingEvent> event) {
    ++eventAsked_;
    eventCall_ = call;
    setCallEvent(std::move(event));
}

void CallNotesFlowDriver::fixEvent(const OngoingCall& call, std::optional<MeetingEvent> event) {
    eventCall_ = call;
    callEvent_ = std::move(event);
}

void CallNotesFlowDriver::setCallEvent(std::optional<MeetingEvent> event) {
    if (event == callEvent_) return;
    callEvent_ = std::move(event);
    emit callEventChanged();
}

}  // namespace corvane

#include "moc_CallNotesFlowDriver.cpp"
