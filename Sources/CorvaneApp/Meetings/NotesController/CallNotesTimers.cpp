#include "CorvaneApp/Meetings/NotesController/CallNotesTimers.hpp"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

CallNotesTimers::CallNotesTimers(const CallNotesServices& services, const CallNotesLinks& links,
                                 const MeetingNotesFlow& flow, Hooks hooks, QObject* parent)
    : QObject(parent), services_(services), links_(links), flow_(flow), hooks_(std::move(hooks)) {}

// The timers hold this object only weakly and die with it.
CallNotesTimers::~CallNotesTimers() = default;

void CallNotesTimers::log(const std::string& line) const {
    if (services_.log) services_.log(line);
}

Date CallNotesTimers::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

void CallNotesTimers::followPhase() {
    scheduleLinger();
    followRecording();
    followCountdown();
}

void CallNotesTimers::scheduleLinger() {
    linger_.reset();
    lingerDue_.reset();
    if (!flow_.phase().is<Phase::Ready>() && !flow_.phase().is<Phase::Failed>()) return;
    lingerDue_ = now().addingSeconds(lingerFor);
    armLinger(lingerFor);
}

void CallNotesTimers::armLinger(double seconds) {
    if (!services_.clock) return;
    QPointer<CallNotesTimers> self(this);
    linger_ = services_.clock->after(std::max(0.0, seconds), [self, kept = flow_.phase()] {
        if (!self || self->flow_.phase() != kept) return;
        self->linger_.reset();
        self->lingerDue_.reset();
        self->hooks_.send({Flow::Event::Dismiss{}});
    });
}

void CallNotesTimers::woke() {
    if (!lingerDue_ || !linger_) return;
    armLinger(lingerDue_->secondsSince(now()));
}

void CallNotesTimers::followRecording() {
    if (!flow_.phase().is<Phase::Recording>()) {
        looking_.reset();
        if (quitWatch_) quitWatch_->stop();
        return;
    }
    watchTheApp();
    if (looking_) return;
    armLook();
}

// From the start of recording the call application's processes are watched: the last one ending
// is its quit. A meeting in the room has no application.
void CallNotesTimers::watchTheApp() {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording || recording->call.isInPerson() || !links_.processesOf) return;
    if (!quitWatch_) {
        quitWatch_ = std::make_unique<CallAppQuitWatch>();
        QPointer<CallNotesTimers> self(this);
        quitWatch_->onQuit = [self](const std::string& appId) {
            if (self) self->appQuit(appId);
        };
    }
    quitWatch_->watch(recording->call.appId, links_.processesOf(recording->call.appId));
}

void CallNotesTimers::appQuit(const std::string& appId) {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording || recording->call.appId != appId) return;
    log(eventLine(CallNotesEvent::appQuit, appId));
    hooks_.send({Flow::Event::AppQuit{appId, now()}});
}

void CallNotesTimers::armLook() {
    if (!services_.clock) return;
    QPointer<CallNotesTimers> self(this);
    looking_ = services_.clock->after(lookEvery, [self] {
        if (!self || !self->looking_) return;
        self->look();
        // The next look one second after this one ended, while still recording.
        if (self && self->looking_ && self->flow_.phase().is<Phase::Recording>()) self->armLook();
    });
}

// The watch's pass ends in the flow's tick, through which its own limits (silence, the call's end)
// run: the last words heard, and while the flow waits to be sure the call ended, whether its
// application is back on the microphone.
void CallNotesTimers::look() {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording) return;
    const OngoingCall call = recording->call;
    const Date at = now();
    // The sides' watch may end the recording (through the flow): then no tick follows.
    const auto spoken = services_.sides.look ? services_.sides.look(call, at) : CallNotesServices::Spoken{};
    if (!flow_.phase().is<Phase::Recording>()) return;
    Flow::Tick tick{at, std::nullopt, hooks_.lastWords ? hooks_.lastWords() : std::nullopt, spoken.theirs};
    for (const auto& moment : {spoken.mine, spoken.theirs})
        if (moment && (!tick.lastSpeech || *tick.lastSpeech < *moment)) tick.lastSpeech = moment;
    if (flow_.isWaitingForCallBack() && links_.isOnMicrophone) tick.callOnMic = links_.isOnMicrophone(call.appId);
    hooks_.send({tick});
}

void CallNotesTimers::followCountdown() {
    countdown_.reset();
    const auto* soon = flow_.phase().as<Phase::StartingSoon>();
    if (!soon) return;
    log(eventLine(CallNotesEvent::countdown, std::to_string(int64_t(Flow::countdown))));
    if (!services_.clock) return;
    QPointer<CallNotesTimers> self(this);
    const double wait = std::max(0.0, soon->startsAt.secondsSince(now()));
    countdown_ = services_.clock->after(wait, [self, kept = flow_.phase()] {
        if (!self || self->flow_.phase() != kept) return;
        self->countdown_.reset();
        self->hooks_.send({Flow::Event::Accept{self->now()}});
    });
}

void CallNotesTimers::beforeSleep() {
    wakeLook_.reset();
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording) return;
    log(eventLine(CallNotesEvent::goingToSleep));
    // Notes started by hand are not taken up again on waking.
    stoppedBySleep_ = recording->call.byHand ? std::nullopt : std::optional<std::string>(recording->call.appId);
    hooks_.send({Flow::Event::Sleep{now()}});
}

void CallNotesTimers::afterWake() {
    if (!stoppedBySleep_) return;
    wakeLook_.reset();
    if (!services_.clock) return;
    QPointer<CallNotesTimers> self(this);
    wakeLook_ = services_.clock->after(wakeWait, [self] {
        if (!self) return;
        self->wakeLook_.reset();
        const std::string appId = *std::exchange(self->stoppedBySleep_, std::nullopt);
        const auto call = self->links_.latest();
        if (call && call->appId == appId) {
            self->log(eventLine(CallNotesEvent::wokeStillOnCall, appId));
            self->hooks_.send({Flow::Event::CallStarted{*call, self->now()}});
        } else {
            self->log(eventLine(CallNotesEvent::wokeCallOver));
        }
    });
}

void CallNotesTimers::callStarted(const std::string& appId) {
    if (!stoppedBySleep_ || *stoppedBySleep_ == appId) return;
    stoppedBySleep_.reset();
    wakeLook_.reset();
}

}  // namespace corvane

#include "moc_CallNotesTimers.cpp"
