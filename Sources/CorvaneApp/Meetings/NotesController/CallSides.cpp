#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"

#include <fmt/format.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

#include "CorvaneApp/Meetings/CallAudio/OutputWake.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// Waits for a future without holding up the main thread: looks again every 20 ms while `context`
// lives, then hands the value on there.
template <class T>
void whenReady(QObject* context, std::shared_ptr<std::future<T>> future, std::function<void(T)> then) {
    if (future->wait_for(std::chrono::seconds(0)) == std::future_status::ready) return then(future->get());
    QTimer::singleShot(20, context, [context, future, then = std::move(then)]() mutable {
        whenReady<T>(context, std::move(future), std::move(then));
    });
}

AnalyzerFormat analyzerFormat(const SpeechFormat& format) {
    return AnalyzerFormat{static_cast<double>(format.rate), static_cast<unsigned>(std::max(format.channels, 1)),
                          AnalyzerFormat::Sample::float32};
}

}  // namespace

CallSides::CallSides(Hooks hooks, Services services, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), services_(std::move(services)) {
    if (!services_.audioClock) services_.audioClock = Clock::steady();
    if (!services_.makeMicrophone && services_.devices)
        services_.makeMicrophone = [devices = services_.devices] { return devices->microphone(); };
    if (!services_.makeMicrophone) services_.makeMicrophone = makePulseMicrophoneEngine;
}

CallSides::~CallSides() {
    themRetry_.reset();
    voicesLooking_.reset();
    if (voices_) voices_->cancel();
    stopMicrophone();
    ++themRun_;
    if (tap_) tap_->stop();
    stopSpeakers();
    if (mine_) mine_->close();
    if (theirs_) theirs_->close();
    if (awake_ && services_.holds.release) services_.holds.release(*awake_);
}

CallNotesController::Sides CallSides::sides() {
    QPointer<CallSides> self(this);
    CallNotesController::Sides made;
    made.room = [self](const CallSpeech& speech, double offset) {
        if (self) self->room(speech, offset);
    };
    made.call = [self](const OngoingCall& call, const CallSpeech& speech, double offset,
                       CallNotesController::Done done) {
        if (!self) return done();
        self->call(call, speech, offset, std::move(done));
    };
    made.stop = [self](bool keeping, std::function<void(CallNotesController::SidesStopped)> done) {
        if (!self) return done({});
        self->stop(keeping, std::move(done));
    };
    made.look = [self](const OngoingCall& call, Date now) -> CallNotesController::Spoken {
        if (!self) return {};
        return self->look(call, now);
    };
    return made;
}

void CallSides::log(const std::string& line) const {
    if (hooks_.log) hooks_.log(line);
}

Date CallSides::now() const { return hooks_.now ? hooks_.now() : Date::now(); }

const std::optional<MeetingRecord>& CallSides::record() const {
    static const std::optional<MeetingRecord> none;
    return hooks_.record ? *hooks_.record : none;
}

void CallSides::setSplittingVoices(bool splitting) {
    splittingVoices_ = splitting;
    if (hooks_.setSplittingVoices) hooks_.setSplittingVoices(splitting);
}

std::vector<std::string> CallSides::knownWords(const DefaultsStore& settings) {
    std::vector<std::string> words;
    if (auto known = settings.value("meetings.knownWords"); known && known->is_array())
        for (const auto& word : *known) {
            if (words.size() == knownWordsKept) break;
            if (word.is_string()) words.push_back(word.get<std::string>());
        }
    return words;
}

bool CallSides::echoRemovalOn(const DefaultsStore& settings) {
    const auto stored = settings.value("meetings.echoRemoval");
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

std::unique_ptr<CallTrack> CallSides::makeTrack(MeetingSpeaker speaker, const CallSpeech& speech) {
    const std::vector<std::string> vocabulary =
        hooks_.defaults ? knownWords(*hooks_.defaults) : std::vector<std::string>{};
    auto track = std::make_unique<CallTrack>(
        speaker, speech.listeners, CallNotesWriter::canRead, vocabulary,
        [log = hooks_.log](const std::string& line) {
            if (log) log(line);
        },
        [heard = hooks_.heard, speaker](const CallTrack::Event& event) {
            if (heard) heard(event, speaker);
        },
        services_.engine, services_.reader);
    track->setOnHearing(
        [hearing = hooks_.hearing, speaker](const std::vector<MeetingSegment>& held, const std::string& text) {
            if (hearing) hearing(held, text, speaker);
        });
    return track;
}

// ---- Starting the sides ----

void CallSides::room(const CallSpeech& speech, double offset) {
    const AnalyzerFormat format = analyzerFormat(speech.format);
    sidesLoggedAt_ = now();
    mine_ = std::make_unique<CallInput>(services_.audioClock);
    mineSince_ = now();
    micFormat_ = format;
    micRestart_ = MicRestart{};
    startMicrophone(*mine_, format);
    them_ = makeTrack(MeetingSpeaker::them, speech);
    them_->begin(speech.picked, speech.format, offset, mine_->output());
    holdAwake();
    listenForVoices(*them_, offset);
}

void CallSides::call(const OngoingCall& call, const CallSpeech& speech, double offset, CallNotesController::Done done) {
    sidesLoggedAt_ = now();
    const AnalyzerFormat format = analyzerFormat(speech.format);
    if (!mute_ && services_.makeMute) mute_ = services_.makeMute([this](const std::string& line) { log(line); });
    if (mute_) {
        mute_->start(call);
        gate_ = mute_->gate();
    } else {
        gate_ = std::make_shared<CallMuteGate>(services_.audioClock);
    }
    std::shared_ptr<CallMuteGate> gate = gate_;
    mine_ = std::make_unique<CallInput>(services_.audioClock, [gate](Date at) { return gate->isMuted(at); });
    mineSince_ = now();
    micFormat_ = format;
    micRestart_ = MicRestart{};
    startMicrophone(*mine_, format);
    me_ = makeTrack(MeetingSpeaker::me, speech);
    // The echo is taken out first and the muted stretches silenced after.
    SpeakerEcho* echo = startEchoRemoval();
    AnalyzerStream mine = echo ? echo->cleaning(mine_->output()) : mine_->output();
    me_->begin(speech.picked, speech.format, offset, gate->silencing(std::move(mine)));
    theirs_ = std::make_unique<CallInput>(services_.audioClock);
    theirsSince_.reset();
    theirsAskedSince_.reset();
    tapWatch_.emplace(CallTapWatch::isSilentBetweenWords(call.appId));
    callTapStartedAt_.reset();
    theirFormat_ = format;
    speech_ = speech;
    if (!services_.devices) {
        startThem(call, speech, 0);
        return done();
    }
    // A Bluetooth output asleep would swallow the first second of the call's sound.
    auto woken = std::make_shared<std::future<std::string>>(OutputWake::wakeIfBluetooth(*services_.devices));
    QPointer<CallSides> self(this);
    whenReady<std::string>(this, woken, [self, call, speech, done = std::move(done)](std::string line) {
        if (!self) return done();
        if (!line.empty()) self->log(line);
        // The person stopped while the output woke.
        if (self->theirs_ && self->recording()) self->startThem(call, speech, 0);
        done();
    });
}

namespace {

// What a start of the microphone came back with.
struct MicStarted {
    std::optional<AnalyzerInputStream> stream;
    std::optional<AudioCaptureFailure> failure;
};

// Calls of the capture's loop that come while its start runs on the pool wait on the main thread
// until the start is back: until then the capture belongs to the start alone.
struct HeldCalls {
    bool starting = true;
    std::vector<std::function<void()>> held;
    void release() {
        starting = false;
        auto calls = std::move(held);
        held.clear();
        for (auto& call : calls) call();
    }
};

}  // namespace

void CallSides::startMicrophone(CallInput& into, const AnalyzerFormat& format) {
    // A start still waiting for the sound server is not joined by another; one that a stop made
    // stale is followed by a new start once it is back.
    if (micStarting_) {
        micWanted_ = micStartingRun_ != micRun_;
        return;
    }
    micDevice_ = services_.devices ? services_.devices->currentInputUID() : std::nullopt;
    if (micDevice_ && micDevice_->empty()) micDevice_.reset();
    stopMicrophone();
    const uint64_t run = micRun_;
    micStartingRun_ = run;
    QPointer<CallSides> self(this);
    auto held = std::make_shared<HeldCalls>();
    AudioCapture::Loop loop = AudioCapture::Loop::qt();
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
        if (!log) return;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return log("mic: " + line);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, log, line] {
                if (self) log("mic: " + line);
            },
            Qt::QueuedConnection);
    };
    auto capture = std::make_shared<AudioCapture>(services_.makeMicrophone, std::move(mainThreadLog), 1.0, loop);
    const std::string device = micDevice_.value_or("");
    // The start holds the capture only through `done`, which is let go on the main thread: the
    // capture never ends on the pool.
    auto work = [capture = capture.get(), format, device]() -> MicStarted {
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
        self->micStarting_ = false;
        if (run != self->micRun_ || self->mine_.get() != target) {
            capture->stop();
            const bool wanted = std::exchange(self->micWanted_, false);
            if (wanted && self->mine_ && self->micFormat_) self->startMicrophone(*self->mine_, *self->micFormat_);
            return;
        }
        self->mic_ = capture;
        if (started.stream) {
            target->feed(std::move(*started.stream));
            self->micStartedAt_ = self->now();
        } else {
            self->micStartedAt_.reset();
            self->log("mic FAILED: " + started.failure->description());
        }
    };
    micStarting_ = true;
    if (services_.microphoneStartsInPlace) {
        done(work());
        return;
    }
    BlockingWork::run(nullptr, std::move(work), std::move(done));
}

void CallSides::stopMicrophone() {
    ++micRun_;
    if (mic_) mic_->stop();
}

void CallSides::startThem(const OngoingCall& call, const CallSpeech& speech, int64_t attempt) {
    themRetry_.reset();
    if (!recording() || !theirs_ || !theirFormat_) return;
    if (!services_.devices) return;
    if (!tap_) {
        tap_ = std::make_unique<CallAudioTap>(
            *services_.devices, services_.audioClock,
            [log = hooks_.log](const std::string& line) {
                if (log) log(line);
            },
            services_.ownAppId);
        if (!services_.tapsStartInPlace)
            tap_->setOffload([](std::function<std::function<void()>()> work) {
                BlockingWork::run(nullptr, std::move(work), [](std::function<void()> then) { then(); });
            });
    }
    if (!theirsAskedSince_) theirsAskedSince_ = now();
    const std::vector<CallAudioProcess> processes =
        services_.audioProcesses ? services_.audioProcesses(call.appId) : std::vector<CallAudioProcess>{};
    const uint64_t run = ++themRun_;
    QPointer<CallSides> self(this);
    offSoundServer([devices = services_.devices, processes] { return CallAudioTap::hear(*devices, processes); },
                   [self, run, call, speech, attempt, processes](std::vector<CallAudioTap::Heard> heard) {
                       // Dropped when a stop or a newer start came meanwhile: its listenings end here.
                       if (!self || run != self->themRun_ || !self->tap_) return;
                       self->tapHeard(call, speech, attempt, processes, std::move(heard));
                   });
}

void CallSides::tapHeard(const OngoingCall& call, const CallSpeech& speech, int64_t attempt,
                         const std::vector<CallAudioProcess>& processes, std::vector<CallAudioTap::Heard> heard) {
    if (!recording() || !theirs_ || !theirFormat_) return;
    AnalyzerStream stream;
    try {
        stream = tap_->start(call.appId, processes, *theirFormat_, std::move(heard));
    } catch (const CallAudioTap::Failure& failure) {
        log("call tap attempt " + std::to_string(attempt + 1) + ": " + failure.what());
        if (attempt < lastAttempt && hooks_.clock) {
            QPointer<CallSides> self(this);
            themRetry_ = hooks_.clock->after(retryEvery, [self, call, speech, attempt] {
                if (!self || !self->themRetry_) return;
                self->themRetry_.reset();
                self->startThem(call, speech, attempt + 1);
            });
        }
        return;
    }
    theirs_->feed(std::move(stream));
    const Date at = now();
    if (!theirsSince_) theirsSince_ = at;
    callTapStartedAt_ = at;
    if (them_) return;
    const double offset = record() ? std::max(0.0, at.secondsSince(record()->startedAt)) : 0;
    them_ = makeTrack(MeetingSpeaker::them, speech);
    them_->begin(speech.picked, speech.format, offset, theirs_->output());
    listenForVoices(*them_, offset);
}

SpeakerEcho* CallSides::startEchoRemoval() {
    if (hooks_.defaults && !echoRemovalOn(*hooks_.defaults)) {
        log("echo: off");
        return nullptr;
    }
    auto echo = std::make_unique<SpeakerEcho>(services_.audioClock);
    echo_ = std::move(echo);
    if (services_.devices) {
        if (!speakers_) speakers_ = std::make_unique<SpeakersTap>(*services_.devices, services_.audioClock);
        startSpeakers(*echo_, "echo: speakers tap FAILED: ");
    }
    echoLoggedAt_ = now();
    return echo_.get();
}

void CallSides::startSpeakers(SpeakerEcho& echo, const std::string& failed) {
    // The tap of the last remover ends first, so that one may go after it.
    stopSpeakers();
    const uint64_t run = speakersRun_;
    QPointer<CallSides> self(this);
    offSoundServer([devices = &speakers_->devices()] { return SpeakersTap::open(*devices); },
                   [self, run, target = &echo, failed](SpeakersTap::Opened opened) {
                       // A stop or a newer start came meanwhile: the opening ends here.
                       if (!self || run != self->speakersRun_ || !self->speakers_ || self->echo_.get() != target)
                           return;
                       try {
                           self->speakers_->start(*target, std::move(opened));
                       } catch (const SpeakersTap::Failure& failure) {
                           self->log(failed + failure.what());
                       }
                   });
}

void CallSides::stopSpeakers() {
    ++speakersRun_;
    if (speakers_) speakers_->stop();
}

void CallSides::holdAwake() {
    if (awake_) return;
    if (!services_.holds.create) return log("awake: FAILED (1)");
    const auto [code, id] = services_.holds.create(KeepAwakeHolds::Kind::systemSleep, awakeName);
    if (code != 0) return log("awake: FAILED (" + std::to_string(code) + ")");
    awake_ = id;
    log("awake: held");
}

// ---- Stopping ----

// What a stop takes over from the call: its inputs, tracks, voices listener and echo removal, kept
// until both tracks settled and the listener's report came or the track limit passed.
struct CallSides::Stopping {
    std::unique_ptr<CallInput> mine, theirs;
    std::unique_ptr<CallTrack> me, them;
    std::unique_ptr<CallVoiceListener> voices;
    std::unique_ptr<SpeakerEcho> echo;
    int settling = 0;
    bool keeping = false;
    // The track limit on the controller's clock, first for the tracks, then for the voices report.
    std::unique_ptr<IslandClock::Task> bound;
    bool reported = false;
    std::function<void(CallNotesController::SidesStopped)> done;
};

void CallSides::stop(bool keeping, std::function<void(CallNotesController::SidesStopped)> done) {
    themRetry_.reset();
    ++themRun_;
    voicesLooking_.reset();
    voicesAsking_ = false;
    const std::shared_ptr<Stopping> stopping = letGo(keeping, std::move(done));

    QPointer<CallSides> self(this);
    auto settled = [self, stopping] {
        if (--stopping->settling > 0) return;
        stopping->bound.reset();
        if (self) self->endCaptures(*stopping);
        handOver(self, stopping);
    };
    const auto within = std::chrono::milliseconds(static_cast<int64_t>(trackLimit * 1000));
    stopping->settling = 1;
    for (CallTrack* track : {stopping->me.get(), stopping->them.get()})
        if (track) {
            ++stopping->settling;
            track->finish(within, settled);
        }
    // The limit counts on the controller's clock too, so that a track whose lanes never end lets the
    // finish go on however the track's own timer runs.
    if (stopping->settling > 1) {
        std::weak_ptr<Stopping> weak = stopping;
        stopping->bound = after(trackLimit, [weak] {
            const auto held = weak.lock();
            if (!held) return;
            held->bound.reset();
            // Each track still settling ends now and calls `settled`; the last one hands on.
            for (CallTrack* track : {held->me.get(), held->them.get()})
                if (track) track->stopWaiting();
        });
    }
    settled();
}

std::shared_ptr<CallSides::Stopping> CallSides::letGo(bool keeping,
                                                      std::function<void(CallNotesController::SidesStopped)> done) {
    auto stopping = std::make_shared<Stopping>();
    stopping->keeping = keeping;
    stopping->done = std::move(done);
    stopping->echo = std::move(echo_);
    echoLoggedAt_.reset();
    stopping->mine = std::move(mine_);
    stopping->theirs = std::move(theirs_);
    stopping->me = std::move(me_);
    stopping->them = std::move(them_);
    stopping->voices = std::move(voices_);
    mineSince_.reset();
    theirsSince_.reset();
    theirsAskedSince_.reset();
    callTapStartedAt_.reset();
    theirFormat_.reset();
    micStartedAt_.reset();
    micDevice_.reset();
    micFormat_.reset();
    speech_.reset();
    tapWatch_.reset();
    if (awake_) {
        if (services_.holds.release) services_.holds.release(*awake_);
        awake_.reset();
        log("awake: released");
    }
    stopMicrophone();
    if (tap_) tap_->stop();
    if (speakers_) speakers_->endOtherSide();
    if (stopping->mine) stopping->mine->close();
    if (stopping->theirs) stopping->theirs->close();
    return stopping;
}

void CallSides::endCaptures(const Stopping& stopping) {
    stopSpeakers();
    if (stopping.echo) {
        const auto tap = speakers_ ? speakers_->figures() : std::nullopt;
        log(echoLine(stopping.echo->report(), tap ? std::optional(std::pair{tap->callbacks, tap->peak}) : std::nullopt,
                     stopping.echo->unusable()));
        log(SpeakerEcho::gateLine(stopping.echo->gated()));
    }
    if (mute_) mute_->stop();
    setSplittingVoices(false);
}

void CallSides::handOver(QPointer<CallSides> self, const std::shared_ptr<Stopping>& stopping) {
    CallNotesController::SidesStopped stopped;
    for (const CallTrack* track : {stopping->me.get(), stopping->them.get()})
        if (track)
            stopped.languages.insert(stopped.languages.end(), track->languages().begin(), track->languages().end());
    if (stopping->them) stopped.themWords = stopping->them->words();
    auto hand = [stopping](CallNotesController::SidesStopped result) {
        stopping->bound.reset();
        auto done = std::move(stopping->done);
        // The tracks go after the call that finished them has returned. The listener goes once
        // its report came: until then its executor may still be at work.
        QTimer::singleShot(0, [stopping] {
            stopping->me.reset();
            stopping->them.reset();
            // The call's sound buffers and voices went with them: what the C library keeps of
            // them goes back to the system, off this thread, as it may take a moment.
            QThreadPool::globalInstance()->start([] { ::malloc_trim(0); });
        });
        if (done) done(std::move(result));
    };
    if (!stopping->voices) return hand(std::move(stopped));
    if (!stopping->keeping) stopping->voices->cancel();
    auto report = std::make_shared<std::future<CallVoiceListener::Report>>(stopping->voices->finish());
    // A slow listener must not hold up the next call: past the track limit it is called off and
    // a kept call's record keeps the voices numbered from the spans it gave while recording.
    if (self) {
        std::weak_ptr<Stopping> weak = stopping;
        stopping->bound = self->after(trackLimit, [self, weak, stopped, hand]() mutable {
            const auto held = weak.lock();
            if (!held || held->reported) return;
            held->reported = true;
            if (held->voices) held->voices->cancel();
            if (self && held->keeping) {
                self->log(fmt::format("voices: no report within {:g}s, numbered from the spans so far", trackLimit));
                self->numberVoicesFromSoFar(stopped.themWords);
            }
            hand(std::move(stopped));
        });
    }
    QObject* context = QCoreApplication::instance();
    whenReady<CallVoiceListener::Report>(context, report,
                                         [self, stopping, stopped, hand](CallVoiceListener::Report report) mutable {
                                             QTimer::singleShot(0, [stopping] { stopping->voices.reset(); });
                                             if (stopping->reported) return;
                                             stopping->reported = true;
                                             if (stopping->keeping) {
                                                 if (self) self->numberVoices(report, stopped.themWords);
                                                 stopped.voices = std::move(report);
                                             }
                                             hand(std::move(stopped));
                                         });
}

std::unique_ptr<IslandClock::Task> CallSides::after(double seconds, std::function<void()> then) {
    if (hooks_.clock) return hooks_.clock->after(seconds, std::move(then));
    if (!ownClock_) ownClock_ = IslandClock::eventLoop(this);
    return ownClock_->after(seconds, std::move(then));
}

}  // namespace corvane

#include "moc_CallSides.cpp"
