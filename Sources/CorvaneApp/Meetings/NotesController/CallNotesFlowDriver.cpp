#include <QMetaObject>

#include "CallNotes/CallEventMatch.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

void CallNotesController::callChanged(const CallDetector::Change& change) {
    if (const auto* ended = std::get_if<CallDetector::Change::Ended>(&change.value)) {
        log("call ended: " + ended->call.appId);
        send({Flow::Event::CallEnded{ended->at}});
        return;
    }
    // A call that came back is taken exactly as a new one.
    const OngoingCall& call = change.call();
    log("call started: " + call.appId);
    if (stoppedBySleep_ && *stoppedBySleep_ != call.appId) {
        stoppedBySleep_.reset();
        wakeLook_.reset();
    }
    lookUpEvent(call);
    send({Flow::Event::CallStarted{call, now()}});
}

// The calendar answers later: the call is offered at once, and the answer is taken only while the
// call it was asked for is still the one looked up. No answer within two seconds counts as none.
void CallNotesController::lookUpEvent(const OngoingCall& call) {
    if (!switchedOn()) return;
    if (eventCall_ == call) return;
    eventCall_ = call;
    const auto provider = call.site ? call.site : CallEventMatch::provider(call.appId);
    const uint64_t asked = ++eventAsked_;
    if (!links.eventNear) {
        answerEvent(call, asked, std::nullopt);
        return;
    }
    QPointer<CallNotesController> self(this);
    if (services_.clock)
        eventTimeout_ = services_.clock->after(eventWait, [self, call, asked] {
            if (self) self->answerEvent(call, asked, std::nullopt);
        });
    links.eventNear(call.startedAt, provider, [self, call, asked](std::optional<MeetingEvent> event) {
        if (self) self->answerEvent(call, asked, std::move(event));
    });
}

void CallNotesController::answerEvent(const OngoingCall& call, uint64_t asked, std::optional<MeetingEvent> event) {
    // One answer per question, the first of the calendar's and the time-out's, for the call still
    // looked up.
    if (asked != eventAsked_ || eventCall_ != call) return;
    ++eventAsked_;
    eventTimeout_.reset();
    log(event ? "event: found, " + std::to_string(event->attendees.size()) + " other(s)" : "event: none");
    setCallEvent(std::move(event));
}

void CallNotesController::send(const Flow::Event& event) {
    // The person's Stop ends the notes; the call program may well stay connected.
    if (std::holds_alternative<Flow::Event::Stop>(event.value) && takingNotes()) keeper_.live->notesStoppedByHand();
    const Flow old = flow_;
    Flow next = flow_;
    const auto effects = next.apply(event, switchedOn(), autoStart());
    if (next != old) {
        flow_ = next;
        emit flowChanged();
    }
    if (old.isWaitingForCallBack() != flow_.isWaitingForCallBack() && flow_.phase().is<Phase::Recording>())
        log(flow_.isWaitingForCallBack() ? "notes: waiting to be sure the call ended" : "notes: the call is back");
    followPauseInRecord();

    for (const auto& effect : effects) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                QPointer<CallNotesController> self(this);
                if constexpr (std::is_same_v<E, Flow::Effect::StartNotes>) {
                    keeper_.recordIsLive = false;
                    enqueue([self, call = e.call, continuing = e.continuing](Done done) {
                        if (self) self->begin(call, continuing, std::move(done));
                    });
                } else if constexpr (std::is_same_v<E, Flow::Effect::FinishNotes>) {
                    enqueue([self](Done done) {
                        if (self) self->finish(true, std::move(done));
                    });
                } else if constexpr (std::is_same_v<E, Flow::Effect::DropNotes>) {
                    enqueue([self](Done done) {
                        if (self) self->finish(false, std::move(done));
                    });
                } else if constexpr (std::is_same_v<E, Flow::Effect::RememberAlways>) {
                    if (services_.defaults) services_.defaults->set("meetings.autoStart", true);
                    log("always: on");
                } else if constexpr (std::is_same_v<E, Flow::Effect::PauseNotes>) {
                    keeper_.pauses.push_back(Pause{flow_.pausedSince().value_or(now()), std::nullopt});
                    log("notes: paused");
                } else if constexpr (std::is_same_v<E, Flow::Effect::ResumeNotes>) {
                    log("notes: resumed");
                }
            },
            effect.value);
    }

    if (!flow_.pausedSince()) closePause(now());

    if (flow_.phase() != old.phase()) {
        if (const auto* failed = flow_.phase().as<Phase::Failed>(); failed && keeper_.recordIsLive)
            keeper_.live->failed(failed->message);
        if (!flow_.phase().is<Phase::Ready>()) {
            setReadyNotes(std::nullopt);
            setReadyWaiting(std::nullopt);
        }
        if (!flow_.phase().is<Phase::Recording>()) setMuted(false);
        scheduleLinger();
        followRecording();
        followCountdown();
        followGlance();
    }

    if (flow_.phase().is<Phase::Idle>() && eventCall_) {
        if (!(links.latestCall ? links.latestCall() : std::nullopt)) {
            eventCall_.reset();
            ++eventAsked_;
            eventTimeout_.reset();
            setCallEvent(std::nullopt);
        }
    }
    refreshPillMark();
    if (std::holds_alternative<Flow::Event::CallStarted>(event.value)) face_.askSettle.reset();
    settleTheAsk();
}

// A FIFO of main-thread steps. A step starts from the event loop, never inside the send that
// queued it, and the next one only once the running one said it is done.
void CallNotesController::enqueue(Step step) {
    chain_.push_back(std::move(step));
    if (stepRunning_ || chain_.size() > 1) return;
    QMetaObject::invokeMethod(
        this, [this] { runNextStep(); }, Qt::QueuedConnection);
}

void CallNotesController::runNextStep() {
    if (stepRunning_ || chain_.empty()) return;
    Step step = std::move(chain_.front());
    chain_.pop_front();
    stepRunning_ = true;
    QPointer<CallNotesController> self(this);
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

// Finishing and writing a call's notes work on its audio and files; they are handed in.
void CallNotesController::finish(bool keeping, Done done) {
    if (services_.steps.finish) return services_.steps.finish(keeping, std::move(done));
    finishCall(keeping, std::move(done));
}

void CallNotesController::summarise(const MeetingRecord& record, const std::filesystem::path& folder, bool announce) {
    if (services_.steps.summarise) return services_.steps.summarise(record, folder, announce);
    writeNotes(record, folder, announce);
}

OngoingCall CallNotesController::current(const OngoingCall& call) const {
    const auto latest = links.latestCall ? links.latestCall() : std::nullopt;
    if (!latest || latest->appId != call.appId) return call;
    OngoingCall found = *latest;
    found.byHand = call.byHand;
    return found;
}

std::string CallNotesController::callName(const OngoingCall& call) const {
    const OngoingCall now = current(call);
    auto site = now.site;
    if (!site && keeper_.record && keeper_.record->appId == call.appId && !flow_.phase().is<Phase::Offering>())
        site = keeper_.record->site;
    if (site)
        if (const auto name = displayName(*site)) return std::string(*name);
    return now.appName;
}

std::optional<MeetingEvent> CallNotesController::event(const OngoingCall& call) const {
    if (keeper_.record && keeper_.record->appId == call.appId && keeper_.record->event &&
        !flow_.phase().is<Phase::Offering>())
        return keeper_.record->event;
    if (eventCall_ && eventCall_->appId == call.appId) return callEvent_;
    return std::nullopt;
}

std::optional<std::string> CallNotesController::readyTitle(const OngoingCall& call) const {
    const auto* ready = flow_.phase().as<Phase::Ready>();
    if (!ready || ready->call.appId != call.appId || !readyNotes_) return std::nullopt;
    return readyNotes_->title();
}

}  // namespace corvane
