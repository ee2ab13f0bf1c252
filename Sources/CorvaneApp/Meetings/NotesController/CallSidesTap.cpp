/*
 * Keeps the other side's sound flowing from the call application's tap into the input and track of
 * the current call. A start listens to the application's processes away from this object, comes
 * back to open the tap, feeds the input and, the first time, begins the track. Each start,
 * restart, switch to the speakers and stop raises `run_`, so a listening that comes back with an
 * older number is dropped. prepare() has to run before start(), which does nothing without an
 * input and a format. letGo() empties the state of the call but keeps the tap object for the next
 * one.
 */
#include "CorvaneApp/Meetings/NotesController/CallSidesTap.hpp"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesMicrophone.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"

namespace corvane {

namespace {

// A stream is matched by its index against the processes' objectID, not by pid or application
// name. An empty process list matches nothing, so the call's own stream then counts as another
// program's.
bool isCallStream(const AudioStream& stream, const std::vector<CallAudioProcess>& callApp) {
    return std::any_of(callApp.begin(), callApp.end(),
                       [&](const CallAudioProcess& process) { return process.objectID == stream.index; });
}

}  // namespace

CallSidesTap::CallSidesTap(const CallSidesHooks& hooks, const CallSidesServices& services, MakeCallTrack makeTrack,
                           Began began)
    : hooks_(hooks), services_(services), makeTrack_(std::move(makeTrack)), began_(std::move(began)) {}

CallSidesTap::~CallSidesTap() {
    // The pending retry goes first, then the tap stops, and the input closes last, once nothing
    // feeds it.
    retry_.reset();
    ++run_;
    if (tap_) tap_->stop();
    if (side_.input) side_.input->close();
}

std::vector<CallAudioProcess> CallSidesTap::processesOf(const std::string& appId) const {
    return services_.audioProcesses ? services_.audioProcesses(appId) : std::vector<CallAudioProcess>{};
}

void CallSidesTap::prepare(const OngoingCall& call, const AnalyzerFormat& format) {
    side_.input = std::make_unique<CallInput>(services_.audioClock);
    side_.since.reset();
    askedSince_.reset();
    // A fresh watch for each call, so the restart count and the use of the speakers do not carry
    // over from the last one.
    watch_.emplace(CallTapWatch::isSilentBetweenWords(call.appId));
    startedAt_.reset();
    format_ = format;
}

void CallSidesTap::start(const OngoingCall& call, const CallSpeech& speech, int64_t attempt) {
    retry_.reset();
    if (!hooks_.recording() || !side_.input || !format_) return;
    if (!services_.devices) return;
    if (!tap_) {
        tap_ = std::make_unique<CallAudioTap>(
            *services_.devices, services_.audioClock, [log = hooks_.log](const std::string& line) { log(line); },
            services_.ownAppId);
        // Unless taps start in place, the tap's work goes through BlockingWork, and the function
        // that work returns is called when it comes back.
        if (!services_.tapsStartInPlace)
            tap_->setOffload([](std::function<std::function<void()>()> work) {
                BlockingWork::run(nullptr, std::move(work), [](std::function<void()> then) { then(); });
            });
    }
    // Set by the first try only: with tries at 0, 3 and 6 seconds, health() still counts from 0
    // until the tap starts.
    if (!askedSince_) askedSince_ = hooks_.now();
    const std::vector<CallAudioProcess> processes = processesOf(call.appId);
    // The number and the process list travel with the listening, so heard() opens the tap on the
    // same processes that were listened to, even if the application's list changed meanwhile.
    const uint64_t run = ++run_;
    QPointer<CallSidesTap> self(this);
    offSoundServer(
        services_.tapsStartInPlace,
        [devices = services_.devices, processes] { return CallAudioTap::hear(*devices, processes); },
        [self, run, call, speech, attempt, processes](std::vector<CallAudioTap::Heard> heard) {
            // Dropped when a stop or a newer start came meanwhile: its listenings end here.
            if (!self || run != self->run_ || !self->tap_) return;
            self->heard(call, speech, attempt, processes, std::move(heard));
        });
}

void CallSidesTap::heard(const OngoingCall& call, const CallSpeech& speech, int64_t attempt,
                         const std::vector<CallAudioProcess>& processes, std::vector<CallAudioTap::Heard> heard) {
    // Asked again because the recording may have ended while the listening was under way.
    if (!hooks_.recording() || !side_.input || !format_) return;
    AnalyzerStream stream;
    try {
        stream = tap_->start(call.appId, processes, *format_, std::move(heard));
    } catch (const CallAudioTap::Failure& failure) {
        log(eventLine(CallSidesEvent::tapAttemptFailed, std::to_string(attempt + 1), failure.what()));
        // Tries run from 0 to `lastAttempt`: with 40 and a wait of 3 seconds that is 41 tries, the
        // last at least 120 seconds after the first. Without a clock the first failure is final.
        if (attempt < lastAttempt && hooks_.clock) {
            QPointer<CallSidesTap> self(this);
            retry_ = hooks_.clock->after(retryEvery, [self, call, speech, attempt] {
                if (!self || !self->retry_) return;
                self->retry_.reset();
                self->start(call, speech, attempt + 1);
            });
        }
        return;
    }
    side_.input->feed(std::move(stream));
    const Date at = hooks_.now();
    // `since` keeps the first successful start of the call, while `startedAt_` moves with each
    // start and restart.
    if (!side_.since) side_.since = at;
    startedAt_ = at;
    // A track already made goes on reading the same input, which has just been fed the new stream;
    // a second track would split the side's words.
    if (side_.track) return;
    const MeetingRecord* record = hooks_.record();
    // A tap that starts 6 seconds into the record gives an offset of 6. A start time later than
    // now gives 0, and so does a missing record.
    const double offset = record ? std::max(0.0, at.secondsSince(record->startedAt)) : 0;
    side_.track = makeTrack_(MeetingSpeaker::them, speech);
    side_.track->begin(speech.picked, speech.format, offset, side_.input->output());
    if (began_) began_(*side_.track, offset);
}

void CallSidesTap::watch(const OngoingCall& call, Date now, CallSidesMicrophone& microphone) {
    // `startedAt_` is empty until the tap first starts, so the watch leaves the time of the
    // retries alone.
    if (!side_.input || !tap_ || !startedAt_ || !format_ || !watch_) return;
    SpeakersTap* speakers = microphone.speakers();
    const std::optional<Date> heardVoice = speakers ? speakers->lastSpeech() : std::nullopt;
    // A voice last heard at 10.0 still counts at 11.4 but no longer at 11.5, as the comparison is
    // strict.
    const bool speaking = heardVoice && now.secondsSince(*heardVoice) < speakersSpeaking;
    const std::string appId = call.appId;
    auto callApp = [this, appId] { return processesOf(appId); };
    auto streams = [this] { return services_.devices ? services_.devices->streams() : std::vector<AudioStream>{}; };
    // The two questions are passed as functions, so the streams and processes are listed only when
    // look() asks them.
    const CallTapWatch::Action action = watch_->look(
        now, *startedAt_, side_.input->reading().lastSound, speaking, [&] { return isPlaying(streams(), callApp()); },
        [&] { return othersPlaying(streams(), callApp(), services_.ownPid); });
    switch (action) {
        case CallTapWatch::Action::none:
            return;
        case CallTapWatch::Action::restartCallTap:
            log(eventLine(CallSidesEvent::tapQuietRestart, playingNow(appId)));
            return restart(call, now);
        case CallTapWatch::Action::restartBoth:
            log(eventLine(CallSidesEvent::bothTapsRestart, std::to_string(watch_->restarts), playingNow(appId)));
            microphone.restartSpeakers();
            return restart(call, now);
        case CallTapWatch::Action::useSpeakers: {
            // Without a speakers' tap, or when it gives no stream for this format, the call's own
            // tap is left as it is.
            std::optional<AnalyzerStream> stream = speakers ? speakers->otherSide(*format_) : std::nullopt;
            if (!stream) {
                log(eventLine(CallSidesEvent::speakersCannotStandIn, format_->description()));
                return;
            }
            // Raised before the tap stops: a restart still on its way would otherwise come back
            // and feed the call's tap over the speakers' stream.
            ++run_;
            tap_->stop();
            side_.input->feed(std::move(*stream));
            log(eventLine(CallSidesEvent::speakersStandIn, playingNow(appId)));
            return;
        }
    }
}

void CallSidesTap::restart(const OngoingCall& call, Date now) {
    // Set when the restart is asked for, not when it succeeds, so the next looks measure from this
    // try even if it fails.
    startedAt_ = now;
    const std::vector<CallAudioProcess> processes = processesOf(call.appId);
    const uint64_t run = ++run_;
    QPointer<CallSidesTap> self(this);
    offSoundServer(
        services_.tapsStartInPlace,
        [devices = services_.devices, processes] { return CallAudioTap::hear(*devices, processes); },
        [self, run, appId = call.appId, processes](std::vector<CallAudioTap::Heard> heard) {
            if (!self || run != self->run_ || !self->tap_ || !self->side_.input || !self->format_) return;
            try {
                self->side_.input->feed(self->tap_->start(appId, processes, *self->format_, std::move(heard)));
            } catch (const CallAudioTap::Failure& failure) {
                // No retry is armed here; the one-second watch goes on and can ask for another
                // restart.
                self->log(eventLine(CallSidesEvent::tapRestartFailed, failure.what()));
            }
        });
}

void CallSidesTap::settleWhenQuiet(Date now) { side_.settleWhenQuiet(now, hooks_.log); }

CallChannelHealth::Side CallSidesTap::health(const CallInput::Reading& reading, std::optional<Date> spoken) const {
    // With a first try at 10 and a start at 19, the side counts from 10 and as not started, then
    // from 19 and as started.
    return CallChannelHealth::Side{side_.since ? side_.since : askedSince_, reading.lastBuffer, spoken,
                                   reading.heardAnything, side_.since.has_value()};
}

CallSidesTap::LetGo CallSidesTap::letGo() {
    retry_.reset();
    // A listening or restart still on its way finds a newer number and is dropped, so it cannot
    // reopen the tap after the stop.
    ++run_;
    LetGo let;
    let.input = std::move(side_.input);
    let.track = std::move(side_.track);
    side_.since.reset();
    askedSince_.reset();
    startedAt_.reset();
    format_.reset();
    watch_.reset();
    if (tap_) tap_->stop();
    if (let.input) let.input->close();
    return let;
}

std::optional<float> CallSidesTap::peak() const {
    // The call's tap was stopped when the speakers took over, so its level would say nothing about
    // the sound in use.
    if (!tap_ || (watch_ && watch_->usingSpeakers)) return std::nullopt;
    return tap_->peak();
}

std::string CallSidesTap::playingNow(const std::string& appId) const {
    return playing(services_.devices ? services_.devices->streams() : std::vector<AudioStream>{}, processesOf(appId));
}

bool CallSidesTap::isPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp) {
    return std::any_of(streams.begin(), streams.end(), [&](const AudioStream& stream) {
        return stream.runningOutput && isCallStream(stream, callApp);
    });
}

bool CallSidesTap::othersPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp,
                                 pid_t ownPid) {
    return std::any_of(streams.begin(), streams.end(), [&](const AudioStream& stream) {
        // A stream without a pid never equals `ownPid` and counts as another program's. An
        // `ownPid` of 0 or less switches the exception off.
        return stream.runningOutput && !isCallStream(stream, callApp) && !(ownPid > 0 && stream.pid == ownPid);
    });
}

// Names the playing streams for the log, by application, else by pid, else as "?": for example
// "some.app (the call), pid 812, ?".
std::string CallSidesTap::playing(const std::vector<AudioStream>& streams,
                                  const std::vector<CallAudioProcess>& callApp) {
    std::string named;
    for (const AudioStream& stream : streams) {
        if (!stream.runningOutput) continue;
        if (!named.empty()) named += ", ";
        if (stream.appId && !stream.appId->empty())
            named += *stream.appId;
        else if (stream.pid && *stream.pid > 0)
            named += "pid " + std::to_string(*stream.pid);
        else
            named += "?";
        if (isCallStream(stream, callApp)) named += " (the call)";
    }
    return named.empty() ? "nothing" : named;
}

}  // namespace corvane

#include "moc_CallSidesTap.cpp"
