#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"

#include <fmt/format.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

#include "CorvaneApp/Meetings/CallAudio/OutputWake.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// Waits for a future without holding up the main thread: looks again while `context` lives, soon at
// first (most answers come within tens of milliseconds) and then less often, up to five times a
// second, so that a slow answer does not wake the program fifty times a second; then hands the
// value on there.
template <class T>
void whenReady(QObject* context, std::shared_ptr<std::future<T>> future, std::function<void(T)> then, int waitMs = 20) {
    if (future->wait_for(std::chrono::seconds(0)) == std::future_status::ready) return then(future->get());
    QTimer::singleShot(waitMs, context, [context, future, then = std::move(then), waitMs]() mutable {
        whenReady<T>(context, std::move(future), std::move(then), std::min(waitMs * 2, 200));
    });
}

}  // namespace

CallSides::CallSides(Hooks hooks, Services services, QObject* parent)
    : QObject(parent),
      hooks_(std::move(hooks).completed()),
      services_(std::move(services).completed()),
      microphone_(hooks_, services_,
                  [this](MeetingSpeaker speaker, const CallSpeech& speech) { return makeTrack(speaker, speech); }),
      tap_(
          hooks_, services_,
          [this](MeetingSpeaker speaker, const CallSpeech& speech) { return makeTrack(speaker, speech); },
          [this](CallTrack& track, double offset) { voices_.listen(track, offset); }),
      voices_(hooks_, services_) {}

CallSides::~CallSides() {
    // The parts stop their own captures as they go: the voices listener, the call tap, then the
    // microphone and the speakers' tap.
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

CallTrack* CallSides::me() const {
    CallTrack* mine = microphone_.track();
    return mine && mine->speaker() == MeetingSpeaker::me ? mine : nullptr;
}

CallTrack* CallSides::them() const {
    if (CallTrack* theirs = tap_.track()) return theirs;
    CallTrack* mine = microphone_.track();
    return mine && mine->speaker() == MeetingSpeaker::them ? mine : nullptr;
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

std::unique_ptr<CallTrack> CallSides::makeTrack(MeetingSpeaker speaker, const CallSpeech& speech) {
    const std::vector<std::string> vocabulary =
        hooks_.defaults ? knownWords(*hooks_.defaults) : std::vector<std::string>{};
    auto track = std::make_unique<CallTrack>(
        speaker, speech.listeners, CallNotesWriter::canRead, vocabulary,
        [log = hooks_.log](const std::string& line) { log(line); },
        [heard = hooks_.heard, speaker](const CallTrack::Event& event) { heard(event, speaker); }, services_.engine,
        services_.reader);
    track->setOnHearing([hearing = hooks_.hearing, speaker](const std::vector<MeetingSegment>& held,
                                                            const std::string& text) { hearing(held, text, speaker); });
    return track;
}

// ---- Starting the sides ----

void CallSides::room(const CallSpeech& speech, double offset) {
    sidesLoggedAt_ = hooks_.now();
    CallTrack& track = microphone_.room(speech, offset);
    holdAwake();
    voices_.listen(track, offset);
}

void CallSides::call(const OngoingCall& call, const CallSpeech& speech, double offset, CallNotesController::Done done) {
    sidesLoggedAt_ = hooks_.now();
    microphone_.call(call, speech, offset);
    tap_.prepare(call, CallSideSound::formatOf(speech.format));
    if (!services_.devices) {
        tap_.start(call, speech, 0);
        return done();
    }
    // A Bluetooth output asleep would swallow the first second of the call's sound.
    auto woken = std::make_shared<std::future<std::string>>(OutputWake::wakeIfBluetooth(*services_.devices));
    QPointer<CallSides> self(this);
    whenReady<std::string>(this, woken, [self, call, speech, done = std::move(done)](std::string line) {
        if (!self) return done();
        if (!line.empty()) self->log(line);
        // The person stopped while the output woke.
        if (self->tap_.input() && self->hooks_.recording()) self->tap_.start(call, speech, 0);
        done();
    });
}

void CallSides::holdAwake() {
    if (awake_) return;
    if (!services_.holds.create) return log(eventLine(CallSidesEvent::awakeFailed, "1"));
    const auto [code, id] = services_.holds.create(KeepAwakeHolds::Kind::systemSleep, awakeName);
    if (code != 0) return log(eventLine(CallSidesEvent::awakeFailed, std::to_string(code)));
    awake_ = id;
    log(eventLine(CallSidesEvent::awakeHeld));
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
    stopping->voices = voices_.letGo();
    if (awake_) {
        if (services_.holds.release) services_.holds.release(*awake_);
        awake_.reset();
        log(eventLine(CallSidesEvent::awakeReleased));
    }
    CallSidesMicrophone::LetGo mine = microphone_.letGo();
    CallSidesTap::LetGo theirs = tap_.letGo();
    stopping->mine = std::move(mine.input);
    stopping->echo = std::move(mine.echo);
    // In the room the microphone's track is the other side's.
    if (mine.track && mine.track->speaker() == MeetingSpeaker::them)
        stopping->them = std::move(mine.track);
    else
        stopping->me = std::move(mine.track);
    stopping->theirs = std::move(theirs.input);
    if (theirs.track) stopping->them = std::move(theirs.track);
    return stopping;
}

void CallSides::endCaptures(const Stopping& stopping) {
    microphone_.ended(stopping.echo.get());
    voices_.ended();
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
                self->log(eventLine(CallSidesEvent::voicesNoReport, fmt::format("{:g}", trackLimit)));
                self->voices_.numberFromSoFar(stopped.themWords);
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
                                                 if (self) self->voices_.number(report, stopped.themWords);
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
