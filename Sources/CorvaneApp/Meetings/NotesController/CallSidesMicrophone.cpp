/*
 * Runs the person's side of a meeting: it starts the microphone's capture, feeds its sound into an
 * input and passes that on to a transcription track, through echo removal and the mute gate when
 * it is a call. Starts may run on the pool, so run_ and speakersRun_ count the stops, and an
 * outcome that comes back under an older number is dropped. look() restarts a capture that went
 * silent or whose device changed. At the end letGo() comes first and ended() after it, because the
 * echo remover handed out by the one is reported by the other.
 */
#include "CorvaneApp/Meetings/NotesController/CallSidesMicrophone.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// What a start of the microphone came back with.
struct MicStarted {
    // One of the two is set: the stream after a good start, the failure otherwise. The code taking
    // the outcome reads the failure without a test whenever there is no stream.
    std::optional<AnalyzerInputStream> stream;
    std::optional<AudioCaptureFailure> failure;
};

// Calls of the capture's loop that come while its start runs on the pool wait on the main thread
// until the start is back: until then the capture belongs to the start alone.
struct HeldCalls {
    bool starting = true;
    std::vector<std::function<void()>> held;
    // The flag drops before the calls run, so work arriving from then on runs at once. The list is
    // moved out first, so that a call reaching back here cannot change the vector being walked.
    void release() {
        starting = false;
        auto calls = std::move(held);
        held.clear();
        for (auto& call : calls) call();
    }
};

// The form must take exactly one double; text beyond 63 characters is cut.
std::string printed(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

}  // namespace

CallSidesMicrophone::CallSidesMicrophone(const CallSidesHooks& hooks, const CallSidesServices& services,
                                         MakeCallTrack makeTrack)
    : hooks_(hooks), services_(services), makeTrack_(std::move(makeTrack)) {}

CallSidesMicrophone::~CallSidesMicrophone() {
    stop();
    stopSpeakers();
    if (side_.input) side_.input->close();
}

// Only a stored boolean false switches removal off. A missing value, or one of another type such
// as the text "false", leaves it on.
bool CallSidesMicrophone::echoRemovalOn(const DefaultsStore& settings) {
    const auto stored = settings.value("meetings.echoRemoval");
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

// The input is in place before the start, since the start's outcome is accepted only while
// side_.input is still the input it was made for. A fresh restart_ keeps the last meeting's
// restarts from counting here.
void CallSidesMicrophone::startInput(CallInput::MutedTest isMuted, const AnalyzerFormat& format) {
    side_.input = std::make_unique<CallInput>(services_.audioClock, std::move(isMuted));
    side_.since = hooks_.now();
    format_ = format;
    restart_ = MicRestart{};
    start(*side_.input, format);
}

CallTrack& CallSidesMicrophone::room(const CallSpeech& speech, double offset) {
    startInput({}, CallSideSound::formatOf(speech.format));
    side_.track = makeTrack_(MeetingSpeaker::them, speech);
    side_.track->begin(speech.picked, speech.format, offset, side_.input->output());
    return *side_.track;
}

// The watcher is made once and started again for each later call. Without one, a plain gate stands
// in so that the track's path stays the same, while muted() and muteUnseen() answer false.
void CallSidesMicrophone::call(const OngoingCall& call, const CallSpeech& speech, double offset) {
    const AnalyzerFormat format = CallSideSound::formatOf(speech.format);
    if (!mute_ && services_.makeMute) mute_ = services_.makeMute([this](const std::string& line) { log(line); });
    if (mute_) {
        mute_->start(call);
        gate_ = mute_->gate();
    } else {
        gate_ = std::make_shared<CallMuteGate>(services_.audioClock);
    }
    // The input's test holds its own share of the gate, so it stays valid when gate_ is replaced
    // by a later call.
    std::shared_ptr<CallMuteGate> gate = gate_;
    startInput([gate](Date at) { return gate->isMuted(at); }, format);
    side_.track = makeTrack_(MeetingSpeaker::me, speech);
    // The echo is taken out first and the muted stretches silenced after.
    SpeakerEcho* echo = startEchoRemoval();
    AnalyzerStream mine = echo ? echo->cleaning(side_.input->output()) : side_.input->output();
    side_.track->begin(speech.picked, speech.format, offset, gate->silencing(std::move(mine)));
}

void CallSidesMicrophone::start(CallInput& into, const AnalyzerFormat& format) {
    // A start still waiting for the sound server is not joined by another; one that a stop made
    // stale is followed by a new start once it is back.
    if (starting_) {
        // A waiting start that is still current will serve, so nothing more is asked for. If it
        // began as run 5 and a stop has since made run_ 6, the numbers differ and another start is
        // noted for when it returns.
        wanted_ = startingRun_ != run_;
        return;
    }
    // Remembered for look() to compare with. An empty name counts as none in both places, or the
    // device would seem to change at every look.
    device_ = services_.devices ? services_.devices->currentInputUID() : std::nullopt;
    if (device_ && device_->empty()) device_.reset();
    // Comes before run_ is read: stopping raises the number, and this start must carry the raised
    // one.
    stop();
    const uint64_t run = run_;
    startingRun_ = run;
    QPointer<CallSidesMicrophone> self(this);
    auto held = std::make_shared<HeldCalls>();
    AudioCapture::Loop loop = AudioCapture::Loop::qt();
    // Whether to hold a call is decided when the posted work runs, not when it is posted, so work
    // queued during the start still runs directly if its turn comes after the release.
    loop.post = [held, post = loop.post](std::function<void()> work) {
        post([held, work = std::move(work)]() mutable {
            if (held->starting)
                held->held.push_back(std::move(work));
            else
                work();
        });
    };
    // The capture's lines come from the pool too: they reach the log on the main thread.
    auto mainThreadLog = [self, log = hooks_.log](const std::string& line) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return log(eventLine(CallSidesEvent::microphoneSays, line));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, log, line] {
                if (self) log(eventLine(CallSidesEvent::microphoneSays, line));
            },
            Qt::QueuedConnection);
    };
    auto capture = std::make_shared<AudioCapture>(services_.makeMicrophone, std::move(mainThreadLog), 1.0, loop);
    capture->setPiece(microphonePiece);
    const std::string device = device_.value_or("");
    // The start holds the capture only through `done`, which is let go on the main thread: the
    // capture never ends on the pool.
    auto work = [capture = capture.get(), format, device]() -> MicStarted {
        // A capture failure travels back as a value, so that it can be logged on the main thread.
        try {
            // The capture tries once more on a fresh engine by itself, saying so in its log.
            return MicStarted{capture->start(format, device), std::nullopt};
        } catch (const AudioCaptureFailure& failure) {
            return MicStarted{std::nullopt, failure};
        }
    };
    CallInput* target = &into;
    auto done = [self, capture, held, run, target](MicStarted started) {
        held->release();
        if (!self) return capture->stop();
        self->starting_ = false;
        // A stop or a replaced input makes this start stale, so its capture is ended here, never
        // having reached capture_. The target is compared before it is used, because it may be
        // gone by now.
        if (run != self->run_ || self->side_.input.get() != target) {
            capture->stop();
            // The wish is cleared before the new start, which uses the input and format of this
            // moment and not those of the stale one. After letGo() there is neither, so nothing
            // starts.
            const bool wanted = std::exchange(self->wanted_, false);
            if (wanted && self->side_.input && self->format_) self->start(*self->side_.input, *self->format_);
            return;
        }
        // Kept after a failed start too, so that the next stop() reaches it.
        self->capture_ = capture;
        if (started.stream) {
            target->feed(std::move(*started.stream));
            self->startedAt_ = self->hooks_.now();
        } else {
            self->startedAt_.reset();
            self->log(eventLine(CallSidesEvent::microphoneFailed, started.failure->description()));
        }
    };
    starting_ = true;
    if (services_.microphoneStartsInPlace) {
        done(work());
        return;
    }
    BlockingWork::run(nullptr, std::move(work), std::move(done));
}

// Raising the number also cancels a start still under way, whose capture is not in capture_ yet.
void CallSidesMicrophone::stop() {
    ++run_;
    if (capture_) capture_->stop();
}

// Null means only that removal is switched off. Without devices, or when the tap fails to open,
// the remover is still returned and the track still reads through it.
SpeakerEcho* CallSidesMicrophone::startEchoRemoval() {
    if (hooks_.defaults && !echoRemovalOn(*hooks_.defaults)) {
        log(eventLine(CallSidesEvent::echoOff));
        return nullptr;
    }
    auto echo = std::make_unique<SpeakerEcho>(services_.audioClock);
    echo_ = std::move(echo);
    if (services_.devices) {
        if (!speakers_) speakers_ = std::make_unique<SpeakersTap>(*services_.devices, services_.audioClock);
        startSpeakers(*echo_, CallSidesEvent::speakersTapFailed);
    }
    echoLoggedAt_ = hooks_.now();
    return echo_.get();
}

void CallSidesMicrophone::restartSpeakers() {
    if (speakers_ && echo_) startSpeakers(*echo_, CallSidesEvent::speakersTapRestartFailed);
}

void CallSidesMicrophone::startSpeakers(SpeakerEcho& echo, CallSidesEvent failed) {
    // The tap of the last remover ends first, so that one may go after it.
    stopSpeakers();
    // Read after stopSpeakers() has raised it, so that any later stop or restart outdates this
    // opening.
    const uint64_t run = speakersRun_;
    QPointer<CallSidesMicrophone> self(this);
    offSoundServer(
        services_.tapsStartInPlace, [devices = &speakers_->devices()] { return SpeakersTap::open(*devices); },
        [self, run, target = &echo, failed](SpeakersTap::Opened opened) {
            // A stop or a newer start came meanwhile: the opening ends here.
            if (!self || run != self->speakersRun_ || !self->speakers_ || self->echo_.get() != target) return;
            try {
                self->speakers_->start(*target, std::move(opened));
            } catch (const SpeakersTap::Failure& failure) {
                self->log(eventLine(failed, failure.what()));
            }
        });
}

// The number rises even without a tap, so an opening still waiting is dropped when it returns.
void CallSidesMicrophone::stopSpeakers() {
    ++speakersRun_;
    if (speakers_) speakers_->stop();
}

void CallSidesMicrophone::look(Date now) {
    // A start still waiting for the sound server is let be: the look comes again once it is back.
    if (side_.input && format_ && !starting_) {
        std::optional<std::string> device = services_.devices ? services_.devices->currentInputUID() : std::nullopt;
        if (device && device->empty()) device.reset();
        const bool changed = device != device_;
        // When the device changed and the sound stopped as well, the log names the change. start()
        // then remembers the new device, so one change is not seen twice.
        if (restart_.shouldRestart(now, startedAt_, side_.input->reading().lastBuffer, changed)) {
            log(eventLine(changed ? CallSidesEvent::microphoneChanged : CallSidesEvent::microphoneSilent));
            start(*side_.input, *format_);
        }
    }
    if (echo_) {
        const Date since = echoLoggedAt_.value_or(now);
        if (now.secondsSince(since) >= lineEvery) {
            echoLoggedAt_ = now;
            logEcho(*echo_);
        }
    }
}

void CallSidesMicrophone::logEcho(const SpeakerEcho& echo) {
    const auto tap = speakers_ ? speakers_->figures() : std::nullopt;
    log(echoLine(echo.report(), tap ? std::optional(std::pair{tap->callbacks, tap->peak}) : std::nullopt,
                 echo.unusable()));
    log(SpeakerEcho::gateLine(echo.gated()));
}

void CallSidesMicrophone::settleWhenQuiet(Date now) { side_.settleWhenQuiet(now, hooks_.log); }

bool CallSidesMicrophone::muted(Date now) const { return gate_ && mute_ && gate_->isMuted(now); }

bool CallSidesMicrophone::muteUnseen() const { return gate_ && mute_ && gate_->buttonUnseen(); }

CallChannelHealth::Side CallSidesMicrophone::health(const CallInput::Reading& reading,
                                                    std::optional<Date> spoken) const {
    return CallChannelHealth::Side{
        side_.since, CallChannelHealth::microphoneInput(reading.lastBuffer, reading.lastSound, startedAt_), spoken,
        reading.heardAnything};
}

// Input and format leave before the stop, so a start that returns later finds no match and begins
// nothing new. The input is closed last, after the capture feeding it has stopped. The mute
// watcher and the speakers' tap are not stopped here but in ended(), as the track may still be
// working through its last sound.
CallSidesMicrophone::LetGo CallSidesMicrophone::letGo() {
    LetGo let;
    let.echo = std::move(echo_);
    echoLoggedAt_.reset();
    let.input = std::move(side_.input);
    let.track = std::move(side_.track);
    side_.since.reset();
    startedAt_.reset();
    device_.reset();
    format_.reset();
    stop();
    if (speakers_) speakers_->endOtherSide();
    if (let.input) let.input->close();
    return let;
}

// The remover comes as an argument because letGo() has already moved it out of echo_.
void CallSidesMicrophone::ended(const SpeakerEcho* echo) {
    stopSpeakers();
    if (echo) logEcho(*echo);
    if (mute_) mute_->stop();
}

// A delay of 42.4 with strength 2.5, 7 estimates and 1 realignment begins "echo: delay 42 ms
// (clarity 2.5, 7 found, moved 1)". The tap and format parts are added only when given.
std::string CallSidesMicrophone::echoLine(const echo::EchoRemover::Report& report,
                                          std::optional<std::pair<uint64_t, float>> tap,
                                          const std::optional<std::string>& notCleaned) {
    std::string line = "echo: ";
    line += report.delayMilliseconds ? printed("delay %.0f ms", *report.delayMilliseconds) : "no delay found";
    char text[256];
    std::snprintf(text, sizeof text, " (clarity %.1f, %d found, moved %d)", double(report.strength), report.estimates,
                  report.realigned);
    line += text;
    std::snprintf(text, sizeof text, "; speakers played %.0fs of %.0fs, mic quieter by %.1f dB (filter %.1f)",
                  report.speakersSeconds, report.micSeconds, report.totalDB, report.filterDB);
    line += text;
    line += "; unmatched " + std::to_string(report.unmatchedBlocks) + "; filter wiped " + std::to_string(report.wipes) +
            ", passed " + std::to_string(report.passedThrough);
    if (tap) {
        std::snprintf(text, sizeof text, "; tap %llu buffers, peak %.3f", static_cast<unsigned long long>(tap->first),
                      double(tap->second));
        line += text;
    }
    if (notCleaned) line += "; not cleaned, format " + *notCleaned;
    return line;
}

}  // namespace corvane

#include "moc_CallSidesMicrophone.cpp"
