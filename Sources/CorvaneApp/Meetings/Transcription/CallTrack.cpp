/*
 * Transcribes one side of a call as the sound comes in and follows its language. A feeding thread
 * copies the input into a tee; each lane takes a tee output and feeds its analyzer on a thread of
 * its own, and results are posted back to the main thread, where the track's state lives. Several
 * listeners first race with their lines held; `decide` picks the winner, whose lines are then
 * sent. Later lines may start a challenge by another language, which `judge` confirms or refuses.
 * `begin` comes first, and `finish` or `abandon` ends the track for good.
 */
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"

#include <fmt/format.h>
#include <pthread.h>
#include <unicode/locid.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "CallNotes/MeetingWords.hpp"
#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrackEvents.hpp"
#include "Foundation/BackgroundWork.hpp"
#include "MeetingStore/MeetingFiles.hpp"

namespace corvane {

using CallLanguageFollow::Timed;

// The analyzer and the thread that feeds it its tee output. The analyzer is only touched under
// `mutex`, so that cancelling waits for a feed under way and no feed follows it.
struct LaneWork {
    // Guards `analyzer`, `cancelled` and `wanted`; the two atomics below are read without it.
    std::mutex mutex;
    std::shared_ptr<SpeechEngine> engine;  // outlives its analyzer
    std::unique_ptr<SpeechAnalyzer> analyzer;
    // Set once by `cancelAll`, which also takes the analyzer out, and never cleared. Whoever locks
    // the mutex must look at both before touching the analyzer.
    bool cancelled = false;
    // The modules last asked for: changes are applied off the main thread, each applying the latest,
    // so two changes in a row cannot land in the wrong order.
    std::vector<SpeechModule> wanted;
    // How often the track asked for the utterance under way to end; the feeding thread ends it once
    // all that was queued is fed.
    std::atomic<int64_t> endsAsked{0};
    // The analyzer's backlog when last asked, for a look that finds a feed under way.
    std::atomic<double> backlog{0};
    // The tee output the feeding thread waits on, woken when an end is asked.
    AnalyzerStream stream;
};

// One analyzer with its tee output, as the main thread sees it. Several takes can share a lane,
// each with a module of its own name. The part used by other threads is in `work`, which they hold
// themselves and which can therefore outlive the lane and the track.
struct CallTrack::Lane {
    std::shared_ptr<LaneWork> work;
    int64_t output = 0;
    std::vector<SpeechModule> modules;
    // A listed lane is in `lanes_`, and `finish` waits for it to end; lanes opened just for live
    // words are not listed.
    bool listed = false;
    bool finished = false;
};

// Shared by the track and its feeding thread, so the thread can still read the flags after the
// track has let go of them.
struct CallTrack::Feeding {
    std::atomic<bool> finishing{false};
    std::atomic<bool> stop{false};
    AnalyzerStream input;  // woken when `finishing` or `stop` is set
};

// A faster second listener for the same locale, used to show words before the take's own final
// line arrives. `said` holds its final words on the call's timeline and `guess` the text it may
// still change. What it hears is shown but never becomes a line of the transcript.
struct CallTrack::Quick {
    SpeechModule module;
    std::shared_ptr<Lane> lane;
    std::vector<Timed> said;
    std::string guess;
    std::optional<double> guessStart;
    bool pumping = true;
};

// One listener's part in the call: a racer, the winner, the shadow or a challenger. `held` keeps
// its lines while the race is open; after the decision they move to `heard`, the recent lines that
// the language following compares. `through` is the latest end of its final lines, and `recent`
// their last words, against which the quick words are checked off.
struct CallTrack::Take {
    CallLanguageFollow::Listener listener;
    SpeechModule module;
    std::shared_ptr<Lane> lane;
    // True while results are still expected. Once false, late results are ignored and `settled` no
    // longer waits for this take.
    bool pumping = true;
    CallLanguageFollow::Watch watch;
    std::vector<Line> heard;
    std::vector<Line> held;
    int64_t characters = 0;
    std::string guess;
    std::shared_ptr<Quick> quick;
    double through = -std::numeric_limits<double>::infinity();
    std::vector<Timed> recent;
    // Stretches its engine lost before the race was decided: the winner's are told at the decision.
    std::vector<MeetingUnheard> unheard;

    Take(CallLanguageFollow::Listener made, SpeechModule mod, std::shared_ptr<Lane> on)
        : listener(std::move(made)),
          module(std::move(mod)),
          lane(std::move(on)),
          watch(listener.code().value_or(listener.identifier)) {}
};

namespace {

// Samples that are already 16-bit are passed on without copying. Floats are scaled by 32768 and
// clamped: 0.5 becomes 16384, and 1.0, which would be 32768, becomes 32767. Input with neither
// gives an empty buffer, not null.
SpeechAnalyzer::Samples samplesOf(const AnalyzerInput& input) {
    if (auto ints = std::get_if<std::shared_ptr<const std::vector<int16_t>>>(&input.samples); ints && *ints)
        return *ints;
    auto out = std::make_shared<std::vector<int16_t>>();
    if (const float* values = input.floats()) {
        const auto count = static_cast<size_t>(input.frames) * input.format.channels;
        out->reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const double scaled = std::clamp(std::round(values[i] * 32768.0), -32768.0, 32767.0);
            out->push_back(static_cast<int16_t>(scaled));
        }
    }
    return out;
}

// Runs `call` on the main thread while `track` still exists.
template <class Call>
void onMain(const QPointer<CallTrack>& track, Call call) {
    // The check for the track is made when the call runs on the main thread, not when it is
    // posted, so a result on its way while the track is destroyed is dropped. Without an
    // application there is no event loop to post to, and the call is dropped too.
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [track, call = std::move(call)]() mutable {
            if (track) call(track.data());
        },
        Qt::QueuedConnection);
}

// The separator is added once there is text before it, so empty leading parts leave no separator
// behind.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : std::string(between)) + part;
    return out;
}

}  // namespace

CallTrack::CallTrack(MeetingSpeaker speaker, CallListeners listeners, std::function<bool(const std::string&)> canRead,
                     std::vector<std::string> vocabulary, std::function<void(const std::string&)> log,
                     std::function<void(const Event&)> onEvent, std::shared_ptr<SpeechEngine> engine,
                     TextLanguageReader reader, QObject* parent)
    : QObject(parent),
      speaker_(speaker),
      listeners_(std::move(listeners)),
      canRead_(std::move(canRead)),
      vocabulary_(std::move(vocabulary)),
      log_(std::move(log)),
      onEvent_(std::move(onEvent)),
      engine_(std::move(engine)),
      reader_(std::move(reader)),
      side_(toString(speaker)),
      tee_(std::make_shared<CallAudioTee>(kKeep)) {}

CallTrack::~CallTrack() {
    // Whatever still runs is stopped off this thread: a decoder's teardown may take a moment.
    ended_ = true;
    // Cleared first so that nobody is told of words while the track goes away. `close` gathers the
    // lanes, and their shared `LaneWork` keeps the analyzers alive until the background work has
    // cancelled them.
    onHearing_ = nullptr;
    cancelAll(close(), {});
}

bool CallTrack::hasQuick() const {
    for (const auto& take : liveTakes())
        if (take->quick) return true;
    return false;
}

// --- Lanes -------------------------------------------------------------------------------------

std::shared_ptr<CallTrack::Lane> CallTrack::open(std::optional<double> from, std::vector<SpeechModule> modules,
                                                 bool listed) {
    // Builds a lane in order: its tee output, its analyzer, then the thread that joins the two.
    // Without `from` no starting time is asked of the tee; with it, the lane is asked to start at
    // that time on the tee's own timeline, which does not include `offset_`.
    auto output = tee_->output(from);
    auto lane = std::make_shared<Lane>();
    lane->work = std::make_shared<LaneWork>();
    lane->work->engine = engine_;
    lane->work->stream = output.stream;
    lane->output = output.id;
    lane->modules = modules;
    lane->listed = listed;

    QPointer<CallTrack> self(this);
    // The handlers belong to the analyzer, which the lane owns through its work. A strong pointer
    // here would make the lane keep itself alive.
    std::weak_ptr<Lane> weak = lane;
    SpeechAnalyzer::Handlers handlers;
    handlers.result = [self, weak](const SpeechResult& result) {
        onMain(self, [weak, result](CallTrack* track) {
            if (auto lane = weak.lock()) track->onResult(lane, result);
        });
    };
    handlers.failed = [self, weak](const std::string& module, const std::string& error) {
        onMain(self, [weak, module, error](CallTrack* track) {
            if (auto lane = weak.lock()) track->onFailed(lane, module, error);
        });
    };
    handlers.finished = [self, weak] {
        onMain(self, [weak](CallTrack* track) {
            if (auto lane = weak.lock()) track->onFinished(lane);
        });
    };
    SpeechContext context;
    context.vocabulary = vocabulary_;
    // The track's address makes the group differ between two tracks of the same side, while the
    // lanes of one track share it.
    context.group = side_ + "@" + std::to_string(reinterpret_cast<uintptr_t>(this));
    lane->work->analyzer = engine_->analyze(std::move(modules), std::move(context), std::move(handlers));

    // The thread holds the work and not the lane or the track. It feeds whatever is queued, ends
    // the utterance when that was asked for and the queue is empty, and leaves when the stream has
    // ended or the lane was cancelled.
    BackgroundWork::start([work = lane->work] {
        ::pthread_setname_np(::pthread_self(), "call-lane");
        const AnalyzerStream& stream = work->stream;
        int64_t endsDone = 0;
        for (;;) {
            if (auto input = stream.pop()) {
                // Locked anew for each feed, so that `cancelAll` and `release` get their turn
                // between two buffers.
                std::lock_guard lock(work->mutex);
                if (work->cancelled || !work->analyzer) return;
                work->analyzer->feed(samplesOf(*input), input->start);
                continue;
            }
            if (stream.isFinished() && stream.size() == 0) break;
            // Nothing queued: a pause asked for falls behind everything the analyzer was fed.
            if (const int64_t asked = work->endsAsked.load(); asked != endsDone) {
                // Asks are counted, not queued: if `endsAsked` goes from 0 to 2 before the thread
                // looks, the utterance is ended once and both asks are met.
                endsDone = asked;
                std::lock_guard lock(work->mutex);
                if (work->cancelled || !work->analyzer) return;
                work->analyzer->endUtterance();
            }
        }
        // Reached when the input has ended and all of it was fed. The analyzer then works through
        // what it has and reports back through the `finished` handler.
        std::lock_guard lock(work->mutex);
        if (!work->cancelled && work->analyzer) work->analyzer->finishThroughEndOfInput();
    });
    if (listed) lanes_.push_back(lane);
    return lane;
}

// Takes one module off a lane. While others remain, the analyzer is told of the new set in the
// background, as taking the mutex here for that change could hold up the main thread. With the
// last module the lane leaves `lanes_`, so `settled` no longer waits for it, its tee output is
// dropped and its analyzer is cancelled.
void CallTrack::release(const std::shared_ptr<Lane>& lane, const std::string& module) {
    std::erase_if(lane->modules, [&](const SpeechModule& one) { return one.name == module; });
    if (!lane->modules.empty()) {
        {
            std::lock_guard lock(lane->work->mutex);
            lane->work->wanted = lane->modules;
        }
        BackgroundWork::start([work = lane->work] {
            std::lock_guard lock(work->mutex);
            // Two quick releases start two jobs; whichever runs first applies the latest set, and
            // the other finds nothing left to change.
            if (!work->cancelled && work->analyzer && work->analyzer->modules() != work->wanted)
                work->analyzer->setModules(work->wanted);
        });
        return;
    }
    std::erase(lanes_, lane);
    tee_->drop(lane->output);
    cancelAll({lane}, {});
}

// Stops the analyzers off the main thread, one after another, since taking each mutex may mean
// waiting for a feed. `after` is posted to the main thread once all of them are gone, and it is
// not run when there is no application.
void CallTrack::cancelAll(std::vector<std::shared_ptr<Lane>> lanes, std::function<void()> after) {
    std::vector<std::shared_ptr<LaneWork>> works;
    for (const auto& lane : lanes) works.push_back(lane->work);
    BackgroundWork::start([works = std::move(works), after = std::move(after)]() mutable {
        for (const auto& work : works) {
            std::unique_ptr<SpeechAnalyzer> gone;
            {
                std::lock_guard lock(work->mutex);
                work->cancelled = true;
                if (work->analyzer) work->analyzer->cancelAndFinishNow();
                // The analyzer is moved out under the lock but destroyed after it, so a slow
                // teardown does not keep the lane's thread waiting for the mutex.
                gone = std::move(work->analyzer);
            }
            gone.reset();
        }
        if (!after) return;
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(after), Qt::QueuedConnection);
    });
}

// --- Takes and quick takes ---------------------------------------------------------------------

std::vector<SpeechModule> CallTrack::quickModules(const std::vector<std::shared_ptr<Take>>& takes) const {
    // No quick modules are made when nobody listens for live words or the track is ending.
    // Dictation listeners are left out because `begin` and `challenge` ask them for partial
    // results directly. A listener "de_DE" gets a module named "de_DE live words"; `attachQuick`
    // finds it by that same text, so the two must change together.
    std::vector<SpeechModule> modules;
    if (!onHearing_ || ended_) return modules;
    for (const auto& take : takes) {
        if (take->listener.module != CallLanguageFollow::Module::speech) continue;
        SpeechModule quick = take->module;
        quick.name = take->listener.identifier + " live words";
        quick.volatileResults = true;
        quick.fastResults = true;
        modules.push_back(quick);
    }
    return modules;
}

void CallTrack::attachQuick(const std::vector<std::shared_ptr<Take>>& takes, const std::vector<SpeechModule>& modules,
                            const std::shared_ptr<Lane>& lane) {
    std::vector<std::string> names;
    for (const auto& take : takes)
        for (const auto& module : modules)
            if (module.name == take->listener.identifier + " live words") {
                auto quick = std::make_shared<Quick>();
                quick->module = module;
                quick->lane = lane;
                take->quick = quick;
                names.push_back(take->listener.identifier);
            }
    if (!names.empty()) log_(eventLine(CallTrackEvent::quickLiveWords, side_, joined(names, ", ")));
}

// Opens a separate, unlisted lane for the live words of takes that already run, so `finish` does
// not wait for it to end.
void CallTrack::quicken(const std::vector<std::shared_ptr<Take>>& takes, std::optional<double> from) {
    auto modules = quickModules(takes);
    if (modules.empty()) return;
    attachQuick(takes, modules, open(from, modules, false));
}

void CallTrack::stopQuick(Take& take) {
    if (!take.quick) return;
    // The quick part leaves the take before its module is released, so results still on their way
    // match nothing, and `unfinished` falls back to the take's own guess.
    auto quick = std::move(take.quick);
    quick->pumping = false;
    release(quick->lane, quick->module.name);
}

// Both modules must be released when they share a lane: the lane goes once its last module does,
// so leaving the quick one behind would keep the analyzer running.
void CallTrack::dropTake(const std::shared_ptr<Take>& take) {
    take->pumping = false;
    stopQuick(*take);
    release(take->lane, take->module.name);
}

// During `decide` the winner is still among the racers, and a challenger may be the shadow, so
// each take is added once. The list is a copy holding the takes, which lets callers drop a take
// while going through it.
std::vector<std::shared_ptr<CallTrack::Take>> CallTrack::liveTakes() const {
    auto live = racing_;
    for (const auto& take : {winner_, shadow_, challenge_ ? challenge_->take : nullptr})
        if (take && std::find(live.begin(), live.end(), take) == live.end()) live.push_back(take);
    return live;
}

bool CallTrack::isLive(const Take& take) const {
    for (const auto& one : liveTakes())
        if (one.get() == &take) return true;
    return false;
}

// Seconds of sound not yet transcribed: what waits in the tee plus the slowest lane's backlog. The
// lanes work side by side, so the largest counts and not the sum: 1.5 queued with lanes 2 and 4
// behind gives 5.5.
double CallTrack::behind() const {
    double most = 0;
    for (const auto& lane : allLanes()) {
        LaneWork& work = *lane->work;
        // The lock is only tried, because a feed may hold it for a while. When it is taken, the
        // last known backlog is used.
        std::unique_lock lock(work.mutex, std::try_to_lock);
        if (lock.owns_lock() && !work.cancelled && work.analyzer) work.backlog = work.analyzer->backlog();
        most = std::max(most, work.backlog.load());
    }
    return tee_->queuedSeconds() + most;
}

// --- Beginning ---------------------------------------------------------------------------------

void CallTrack::begin(std::vector<CallLanguageFollow::Listener> listeners, SpeechFormat format, double offset,
                      AnalyzerStream input) {
    // `offset` is where this track starts in the call. The tee and the analyzers count from zero,
    // and the offset is added to their times as results arrive: with an offset of 30, a word at
    // 2.5 is at 32.5 in the call.
    offset_ = offset;
    format_ = format;
    startedAt_ = std::chrono::steady_clock::now();
    std::vector<SpeechModule> modules;
    // Partial results are asked only of dictation listeners, and only when live words are wanted;
    // speech listeners get a quick module for that.
    for (const auto& listener : listeners)
        modules.push_back(
            CallListening::module(listener, onHearing_ && listener.module == CallLanguageFollow::Module::dictation));
    // The takes are made without a lane, since the lane needs the full list of modules and the
    // quick ones are derived from the takes.
    for (size_t i = 0; i < listeners.size(); ++i)
        racing_.push_back(std::make_shared<Take>(listeners[i], modules[i], nullptr));
    // The quick listeners ride in the main analyzer, after the listeners they follow: their guesses
    // then come from the same feed as the final lines and always before them, where a lane of their
    // own would race the main one and could show a sentence only after its line.
    const auto quick = quickModules(racing_);
    auto all = modules;
    all.insert(all.end(), quick.begin(), quick.end());
    std::shared_ptr<Lane> main;
    // With no listeners no lane is opened and no winner is ever chosen, but the sound still goes
    // through the tee.
    if (!all.empty()) main = open(std::nullopt, all, true);
    for (const auto& take : racing_) take->lane = main;
    attachQuick(racing_, quick, main);
    showing_ = racing_.empty() ? std::string() : racing_.front()->listener.identifier;

    feeding_ = std::make_shared<Feeding>();
    feeding_->input = input;
    BackgroundWork::start([feeding = feeding_, tee = tee_] {
        using namespace std::chrono_literals;
        ::pthread_setname_np(::pthread_self(), "call-tee");
        const AnalyzerStream& input = feeding->input;
        // While the call goes on the thread sleeps until sound comes. Once the track finishes, what
        // is still on its way (a buffer the mute gate holds, the echo remover's last block) has
        // 50 ms to come after what was queued.
        bool lastWait = false;
        // The loop ends in one of three ways: at once on `stop`, leaving what is queued; when the
        // input itself has finished; or, after `finishing`, when 50 ms pass without a new buffer.
        // A buffer that comes in that time is passed on and the wait starts again.
        while (!feeding->stop) {
            auto next = lastWait ? input.popFor(50ms) : input.pop();
            if (next) {
                tee->push(*next);
                continue;
            }
            if (input.isFinished()) break;
            if (feeding->finishing) {
                if (lastWait) break;
                lastWait = true;
            }
        }
        // Needed however the loop ended: the lanes' threads leave when their tee output ends, and
        // without that the analyzers would never be told to finish.
        tee->end();
    });

    // A lone listener has nobody to race, so it wins now and its lines are sent as they come
    // instead of being held.
    if (racing_.size() == 1) decide();
}

// --- Results -----------------------------------------------------------------------------------

void CallTrack::onResult(const std::shared_ptr<Lane>& lane, const SpeechResult& result) {
    // A result finds its take by lane and module name together, as one lane can carry several
    // modules. Results of a take that has been dropped match nothing and are ignored.
    if (closed_) return;
    for (const auto& take : liveTakes()) {
        if (take->quick && take->quick->lane == lane && take->quick->module.name == result.module) {
            auto& quick = *take->quick;
            if (!quick.pumping) return;
            if (result.isFinal) {
                // Final words move from the guess to `said`. A word without both times is skipped,
                // because it could not be checked off against the take's own words later.
                for (auto word : CallListening::runs(result.runs)) {
                    if (!word.start || !word.end) continue;
                    *word.start += offset_;
                    *word.end += offset_;
                    quick.said.push_back(std::move(word));
                }
                quick.guess.clear();
                quick.guessStart.reset();
            } else {
                quick.guess = result.text();
                quick.guessStart =
                    std::isfinite(result.rangeStart) ? std::optional(result.rangeStart + offset_) : std::nullopt;
            }
            trim(*take);
            showHearing();
            return;
        }
        if (take->lane == lane && take->module.name == result.module) {
            if (!take->pumping) return;
            // Asked before `isFinal`, so a lost utterance is recorded as unheard and never read as
            // a line.
            if (result.lost) {
                lost(take, result);
            } else if (result.isFinal) {
                // Dictation finals are cut into lines at pauses, while a speech result stays one
                // line.
                const bool cut = take->listener.module == CallLanguageFollow::Module::dictation;
                received(CallListening::lines(result.runs, result.rangeStart, result.rangeDuration, cut), take,
                         result.language);
            } else {
                take->guess = result.text();
                showHearing();
            }
            return;
        }
    }
}

// The engine lost an utterance (its decoder went while decoding it): the side's record says which
// stretch went unheard, once, from the take whose lines it keeps.
void CallTrack::lost(const std::shared_ptr<Take>& take, const SpeechResult& result) {
    // The guess belonged to the lost utterance and would otherwise stay on show. With an offset of
    // 10, a range start of 5 and a duration of 2, the stretch is 15 to 17. While the race is open
    // it waits in the take, as it matters only if that take wins; after the decision only the
    // winner's are sent.
    take->guess.clear();
    if (std::isfinite(result.rangeStart) && std::isfinite(result.rangeDuration)) {
        const double start = offset_ + result.rangeStart;
        const MeetingUnheard stretch{speaker_, start, start + std::max(0.0, result.rangeDuration)};
        if (!winner_)
            take->unheard.push_back(stretch);
        else if (take == winner_)
            send(stretch);
    }
    showHearing();
}

// The stretches a take lost before the decision that start by `until`, in the order they came.
void CallTrack::sendUnheard(Take& take, double until) {
    // `decide` calls this before each of the winner's held lines, with that line's start, so lost
    // stretches and lines go out in order of time. The due ones are copied and erased before
    // sending, so none is sent twice.
    auto& unheard = take.unheard;
    const auto due = std::stable_partition(unheard.begin(), unheard.end(),
                                           [&](const MeetingUnheard& stretch) { return stretch.start <= until; });
    const std::vector<MeetingUnheard> sent(unheard.begin(), due);
    unheard.erase(unheard.begin(), due);
    for (const auto& stretch : sent) send(stretch);
}

void CallTrack::onFailed(const std::shared_ptr<Lane>& lane, const std::string& module, const std::string& error) {
    if (closed_) return;
    for (const auto& take : liveTakes()) {
        // Losing the quick module costs only the early words; the take itself goes on.
        if (take->quick && take->quick->lane == lane && take->quick->module.name == module) {
            log_(eventLine(CallTrackEvent::liveWordsEnded, side_, take->listener.identifier, error));
            stopQuick(*take);
            showHearing();
            return;
        }
        if (take->lane == lane && take->module.name == module && take->pumping) {
            log_(eventLine(CallTrackEvent::trackEnded, side_, take->listener.identifier, error));
            // A failed take delivers nothing more; its module (and with the last one its lane and tee
            // output) goes, so that a dead analyzer's output does not grow for the rest of the call.
            take->pumping = false;
            stopQuick(*take);
            release(take->lane, take->module.name);
            showHearing();
            // The failed take may be the last one that `finish` was waiting for.
            if (settling_) settled(true);
            return;
        }
    }
}

// The end of an analyzer ends everything that rides on its lane. `settled` looks at both the
// lane's flag and the takes', so both are set before it is asked.
void CallTrack::onFinished(const std::shared_ptr<Lane>& lane) {
    lane->finished = true;
    for (const auto& take : liveTakes()) {
        if (take->lane == lane) take->pumping = false;
        if (take->quick && take->quick->lane == lane) take->quick->pumping = false;
    }
    if (settling_) settled(true);
}

// Takes in the lines of one final result. Before the decision they are held in the take; after it
// they are remembered for the language following, and the winner's are sent. Each call may settle
// the race or start, judge or end a challenge.
void CallTrack::received(const std::vector<CallListening::Heard>& heard, const std::shared_ptr<Take>& take,
                         const std::optional<std::string>& told) {
    if (closed_ || !isLive(*take)) return;
    take->guess.clear();
    // Done for all lines, also those that `kept` turns away below, so that quick words covering
    // the same sound are still checked off and do not stay on show.
    for (const auto& line : heard) {
        if (line.end) take->through = std::max(take->through, *line.end + offset_);
        for (auto word : line.words) {
            if (word.start) *word.start += offset_;
            if (word.end) *word.end += offset_;
            take->recent.push_back(std::move(word));
        }
    }
    trim(*take);
    for (const auto& one : heard) {
        auto kept = MeetingWords::kept(one.text, icu::Locale(take->listener.identifier.c_str()));
        if (!kept) continue;
        // A line without times is placed at the time passed since `begin`: at 12.4 seconds with no
        // offset it runs from 12.4 to 12.4. The `max` below keeps the end from coming before the
        // start.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
        const double end = one.end.value_or(elapsed);
        const double start = one.start.value_or(end);
        Line line;
        line.segment = MeetingSegment(speaker_, offset_ + start, std::max(offset_ + start, offset_ + end), *kept);
        line.weighted = one.weighted;
        line.scored = one.scored;
        // Word times are kept for the other side only.
        if (speaker_ == MeetingSpeaker::them) {
            for (auto word : one.words) {
                if (word.start) *word.start += offset_;
                if (word.end) *word.end += offset_;
                line.words.push_back(std::move(word));
            }
        }
        if (winner_) {
            // The language told by the engine counts when this computer has a listener for it;
            // otherwise the text itself is read.
            const auto read = told && listeners_.codes.count(*told) ? told : reading(*kept);
            line.language = read;
            // Copied out first, because the line is moved into `remember` before it is sent.
            const auto segment = line.segment;
            const auto words = line.words;
            remember(*take, std::move(line));
            if (take == winner_) {
                words_.insert(words_.end(), words.begin(), words.end());
                send(segment);
            } else if (take == shadow_ && !canRead_(winner_->listener.identifier) &&
                       canRead_(take->listener.identifier)) {
                send(MeetingShadowLine{segment, take->listener.identifier});
            }
        } else {
            take->characters += CallListening::characters(*kept);
            take->held.push_back(std::move(line));
        }
    }
    // Runs after all lines of the result are stored, so the decision sees the whole result. Once
    // `decide` has run, a review waits for the next result.
    if (!winner_ && raceIsDecided())
        decide();
    else if (winner_)
        review();
    showHearing();
}

// Keeps a sliding window: lines that start more than `kHeardSpan` before the newest one are
// dropped, and the watch is told the language of the new line, which may be none.
void CallTrack::remember(Take& take, Line line) {
    const double start = line.segment.start;
    const auto language = line.language;
    take.heard.push_back(std::move(line));
    auto first = std::find_if(take.heard.begin(), take.heard.end(),
                              [&](const Line& one) { return one.segment.start >= start - kHeardSpan; });
    take.heard.erase(take.heard.begin(), first);
    take.watch.add(language, start);
}

// Keeps at most `kRecentWords` of each list by dropping the oldest. Quick words that the take's
// own final words have caught up with are removed, and what is left is what `unfinished` shows.
void CallTrack::trim(Take& take) {
    if (take.recent.size() > kRecentWords)
        take.recent.erase(take.recent.begin(), take.recent.end() - static_cast<ptrdiff_t>(kRecentWords));
    if (!take.quick) return;
    auto& said = take.quick->said;
    std::erase_if(said, [&](const Timed& word) { return CallLive::isFinished(word, take.recent, take.through); });
    if (said.size() > kRecentWords) said.erase(said.begin(), said.end() - static_cast<ptrdiff_t>(kRecentWords));
}

void CallTrack::send(const Event& event) {
    if (onEvent_) onEvent_(event);
}

std::optional<std::string> CallTrack::reading(const std::string& text) const {
    if (!reader_) return std::nullopt;
    return CallLanguageFollow::language(text, listeners_.codes, reader_);
}

// --- The race ----------------------------------------------------------------------------------

std::optional<double> CallTrack::confidence(const std::vector<Line>& lines) const {
    // The weights already hold confidence times characters, so dividing by the characters gives
    // the mean: 10 characters at 0.9 and 30 at 0.5 give 24 / 40 = 0.6. Without a scored character
    // there is no mean, which is not the same as a mean of zero.
    double weighted = 0;
    int64_t scored = 0;
    for (const auto& line : lines) {
        weighted += line.weighted;
        scored += line.scored;
    }
    if (scored < 1) return std::nullopt;
    return weighted / static_cast<double>(scored);
}

std::vector<TranscriptRace::Candidate> CallTrack::candidates() const {
    std::vector<TranscriptRace::Candidate> out;
    for (const auto& take : racing_) {
        std::vector<std::string> texts;
        for (const auto& line : take->held) texts.push_back(line.segment.text);
        // A take without a score enters with 0, which `shownTake` later reads as not scored.
        out.push_back({take->listener.identifier, joined(texts, " "), confidence(take->held).value_or(0)});
    }
    return out;
}

CallLanguageFollow::Hearing CallTrack::hearing(const Take& take) const {
    CallLanguageFollow::Hearing made;
    made.module = take.listener.module;
    for (const auto& line : take.held) made.words += CallLanguageFollow::words(line.segment.text);
    made.confidence = confidence(take.held);
    return made;
}

std::string CallTrack::describe(const CallLanguageFollow::Hearing& hearing) {
    const auto shown = hearing.confidence ? fmt::format("{:.2f}", *hearing.confidence) : std::string("\u2013");
    return shown + " " + std::to_string(hearing.words) + "w";
}

// Racers of one kind are decided on a clear winner, or once any of them has `kDecideAfter`
// characters. In a mixed race, either all must have that many or one must reach
// `kMixedDecideAfter`, so a slower listener gets time to show its words.
bool CallTrack::raceIsDecided() const {
    if (racing_.empty()) return false;
    const auto kind = racing_.front()->listener.module;
    const bool oneKind =
        std::all_of(racing_.begin(), racing_.end(), [&](const auto& take) { return take->listener.module == kind; });
    if (oneKind) {
        if (TranscriptRace::clearWinner(candidates())) return true;
        return std::any_of(racing_.begin(), racing_.end(),
                           [](const auto& take) { return take->characters >= kDecideAfter; });
    }
    return std::all_of(racing_.begin(), racing_.end(),
                       [](const auto& take) { return take->characters >= kDecideAfter; }) ||
           std::any_of(racing_.begin(), racing_.end(),
                       [](const auto& take) { return take->characters >= kMixedDecideAfter; });
}

void CallTrack::decide() {
    // Does nothing the second time, so `begin`, `received`, `quietChecked` and `settled` can each
    // call it without asking whether the race is over.
    if (winner_ || racing_.empty()) return;
    const auto primary = racing_.front();
    std::shared_ptr<Take> chosen = primary;
    const bool allSpeech = std::all_of(racing_.begin(), racing_.end(), [](const auto& take) {
        return take->listener.module == CallLanguageFollow::Module::speech;
    });
    // Speech listeners are compared with each other by text and confidence. In other races the
    // first listener is the incumbent, and the first of the rest that is confirmed against it
    // takes its place; if none is, the first one stays.
    if (allSpeech) {
        if (auto best = TranscriptRace::winner(candidates(), primary->listener.identifier)) {
            for (const auto& take : racing_)
                if (take->listener.identifier == best->localeIdentifier) {
                    chosen = take;
                    break;
                }
        }
    } else {
        const auto incumbent = hearing(*primary);
        for (size_t i = 1; i < racing_.size(); ++i)
            if (CallLanguageFollow::confirms(hearing(*racing_[i]), incumbent)) {
                chosen = racing_[i];
                break;
            }
    }
    // Set before the held lines are gone through, since that loop tells the winner's lines from
    // the others by it.
    winner_ = chosen;
    since_ = offset_;
    languages_ = {chosen->listener.identifier};
    if (racing_.size() > 1) {
        std::vector<std::string> entries;
        for (const auto& take : racing_) entries.push_back(take->listener.identifier + " " + describe(hearing(*take)));
        log_(
            eventLine(CallTrackEvent::languageChosen, side_, chosen->listener.identifier, joined(entries, " \u00b7 ")));
    }
    // Sent ahead of the lines, so the receiver knows the language before the first of them.
    send(Listening{offset_, chosen->listener.identifier});
    // When notes cannot be written in the winner's language, the first other racer whose language
    // can be read stays on as the shadow, and its lines are sent alongside.
    const bool winnerReadable = canRead_(chosen->listener.identifier);
    if (!winnerReadable)
        for (const auto& take : racing_)
            if (take != chosen && canRead_(take->listener.identifier)) {
                shadow_ = take;
                break;
            }
    for (const auto& take : racing_) {
        for (auto& line : take->held) {
            // The language is read only now; while the race was open the held lines carried none.
            line.language = reading(line.segment.text);
            const auto segment = line.segment;
            const auto words = line.words;
            remember(*take, std::move(line));
            if (take == winner_) {
                words_.insert(words_.end(), words.begin(), words.end());
                sendUnheard(*take, segment.start);
                send(segment);
            } else if (take == shadow_ && !winnerReadable) {
                send(MeetingShadowLine{segment, take->listener.identifier});
            }
        }
        take->held.clear();
    }
    // Stretches lost after the last held line have no line to go before, so the rest is sent here.
    sendUnheard(*winner_, std::numeric_limits<double>::infinity());
    for (const auto& take : racing_)
        if (take != winner_ && take != shadow_) dropTake(take);
    // Only the winner's words are shown live, so the shadow keeps its final lines but not its
    // quick listener.
    if (shadow_) stopQuick(*shadow_);
    racing_.clear();
    showHearing();
}

// With a quick listener, the words come from what it has said and guessed beyond the take's final
// lines; without one, from the take's own guess.
std::string CallTrack::unfinished(const Take& take) const {
    if (!take.quick) return take.guess;
    return CallLive::unfinished(take.quick->said, take.quick->guess, take.quick->guessStart, take.recent, take.through);
}

std::shared_ptr<CallTrack::Take> CallTrack::shownTake() {
    if (racing_.empty()) return nullptr;
    if (racing_.size() == 1) return racing_.front();
    const auto all = candidates();
    const bool allSpeech = std::all_of(racing_.begin(), racing_.end(), [](const auto& take) {
        return take->listener.module == CallLanguageFollow::Module::speech;
    });
    // The comparison by confidence needs a score from every racer; one that has none yet would
    // count as the worst. Until all have one, the language of the text decides, and without a
    // reader the present choice stays.
    const bool allScored = std::all_of(all.begin(), all.end(), [](const auto& one) { return one.confidence > 0; });
    std::string choice;
    if (allSpeech && allScored) {
        choice = TranscriptRace::liveChoice(all, showing_);
    } else {
        std::vector<CallLanguageFollow::Lane> lanes;
        for (const auto& take : racing_) {
            std::vector<std::string> held;
            for (const auto& line : take->held) held.push_back(line.segment.text);
            lanes.push_back({take->listener.identifier, take->listener.code().value_or(take->listener.identifier),
                             CallLive::inProgress(held, unfinished(*take))});
        }
        choice = reader_ ? CallLanguageFollow::shown(lanes, showing_, reader_) : showing_;
    }
    // The choice is remembered and handed in again next time, so the shown language has a holder
    // to be beaten, and a log line is written only on a change.
    if (choice != showing_) {
        log_(eventLine(CallTrackEvent::liveWordsChoice, side_, choice));
        showing_ = choice;
    }
    for (const auto& take : racing_)
        if (take->listener.identifier == showing_) return take;
    return racing_.front();
}

void CallTrack::showHearing() {
    // After the input went quiet, the last of its words settling ends the settling.
    if (quieting_ && !stillHearing()) {
        quietChecked(false);
        return;
    }
    // Tells the listener what is being heard. Before the decision that is the held lines and the
    // running words of the take on show; afterwards just the winner's running words, as its lines
    // were already sent.
    if (!onHearing_) return;
    std::vector<MeetingSegment> held;
    std::string text;
    if (winner_) {
        text = unfinished(*winner_);
    } else if (auto shown = shownTake()) {
        for (const auto& line : shown->held) held.push_back(line.segment);
        text = unfinished(*shown);
    }
    // The same state is not told twice.
    if (text == lastHeard_ && held == lastHeld_) return;
    // While the track settles, the last words may still turn into lines; that nothing is heard any
    // more is told once, when it has settled.
    if (settling_ && text.empty() && held.empty()) return;
    lastHeard_ = text;
    lastHeld_ = held;
    onHearing_(held, text);
}

// --- Following the language -------------------------------------------------------------------

double CallTrack::now() const { return offset_ + tee_->latest(); }

// Falls back to the whole identifier when it has no code. Refusals and watches are keyed by this,
// so a take must be looked up by the same form it was stored under.
std::string CallTrack::codeOf(const Take& take) { return take.listener.code().value_or(take.listener.identifier); }

CallLanguageFollow::Hearing CallTrack::hearing(const Take& take, double from, double until) const {
    std::vector<CallLanguageFollow::Said> said;
    for (const auto& line : take.heard)
        said.push_back({line.segment.start, line.segment.end, CallLanguageFollow::words(line.segment.text),
                        line.weighted, line.scored});
    return CallLanguageFollow::hearing(said, take.listener.module, from, until);
}

namespace {

std::string kindWord(CallLanguageFollow::Module module) {
    return module == CallLanguageFollow::Module::dictation ? "dictation" : "speech";
}

std::vector<double> startsOf(const auto& lines) {
    std::vector<double> out;
    for (const auto& line : lines) out.push_back(line.segment.start);
    return out;
}

std::vector<std::pair<double, double>> spansOf(const auto& lines) {
    std::vector<std::pair<double, double>> out;
    for (const auto& line : lines) out.emplace_back(line.segment.start, line.segment.end);
    return out;
}

std::vector<std::pair<double, std::optional<std::string>>> readingsOf(const auto& lines) {
    std::vector<std::pair<double, std::optional<std::string>>> out;
    for (const auto& line : lines) out.emplace_back(line.segment.start, line.language);
    return out;
}

}  // namespace

// Looks after each result whether the language has changed. A challenge under way is judged first,
// and no second one starts beside it.
void CallTrack::review() {
    if (ended_ || !winner_) return;
    if (challenge_) {
        judge(false);
        return;
    }
    const auto winnerCode = codeOf(*winner_);
    if (shadow_) {
        const auto code = codeOf(*shadow_);
        // The shadow may challenge on either sign: the winner's watch points to the shadow's
        // language, or the shadow's own lines say so.
        if (refusals_.allows(code, now()) &&
            (winner_->watch.other() == code || CallLanguageFollow::shadowSaysBack(shadow_->watch, winnerCode))) {
            // The change is looked for in the shadow's own lines first and moved to fit the
            // winner's lines; failing that, the winner's watch is asked. If neither gives a
            // moment, nothing is refused and the next line asks again.
            std::optional<double> seam =
                CallLanguageFollow::seamFromOwnLines(readingsOf(shadow_->heard), winnerCode, since_);
            if (seam) seam = CallLanguageFollow::snap(*seam, spansOf(winner_->heard));
            if (!seam) seam = CallLanguageFollow::seam(winner_->watch, code, startsOf(shadow_->heard), now() - kKeep);
            if (!seam) return;
            log_(eventLine(CallTrackEvent::languageWatch, side_, code, std::to_string(winner_->watch.count(code)),
                           std::to_string(winner_->watch.lines().size()), shadow_->listener.identifier,
                           kindWord(shadow_->listener.module), kAlreadyListening));
            // The shadow has been listening all along, so it needs no new lane, and it may already
            // have enough lines to be judged at once.
            challenge_ = Challenge{shadow_, *seam, std::nullopt, std::nullopt};
            judge(false);
            return;
        }
    }
    const auto other = winner_->watch.other();
    if (!other || !refusals_.allows(*other, now()) || preparing_.count(*other)) return;
    const std::vector<std::string> near{winner_->listener.identifier,
                                        speechlocale::identifier(QLocale().name().toStdString())};
    // A variant near the winner's locale or the system's is preferred. A language without any
    // listener is refused, so that it is not looked up again with every line.
    if (auto listener = CallLanguageFollow::listener(*other, listeners_.speech, listeners_.dictation, near))
        follow(*other, *listener);
    else
        refusals_.refuse(*other, now());
}

void CallTrack::follow(const std::string& code, const CallLanguageFollow::Listener& listener) {
    // Preparing is a look at the model's files here (nothing is downloaded), so it is done in place.
    preparing_.insert(code);
    // A format means the model is ready. If there is none, the model is prepared and the format
    // asked for once more; the second answer decides, not the success of preparing alone.
    auto format = CallListening::format(*engine_, {listener});
    if (!format) {
        log_(eventLine(CallTrackEvent::downloadStarted, code));
        const auto began = std::chrono::steady_clock::now();
        if (!CallListening::prepare(*engine_, listener)) {
            log_(eventLine(CallTrackEvent::downloadFailed, code));
        } else if ((format = CallListening::format(*engine_, {listener}))) {
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            log_(eventLine(CallTrackEvent::downloadFinished, code, fmt::format("{:.0f}", took)));
        } else {
            log_(eventLine(CallTrackEvent::downloadFailed, code));
        }
    }
    preparing_.erase(code);
    // Asked again before anything is opened: the track must still be running, with a winner, no
    // challenge and enough lines in the other language.
    if (ended_ || challenge_ || !winner_ || winner_->watch.count(code) < CallLanguageFollow::Watch::enough) return;
    // The challenger will be fed from the same tee, whose sound is in the format the track began
    // with, so a listener needing another one cannot join.
    if (format && *format == format_) {
        challenge(listener, code);
        return;
    }
    if (format) log_(eventLine(CallTrackEvent::challengerNeedsFormat, side_, code));
    refusals_.refuse(code, now());
}

void CallTrack::challenge(const CallLanguageFollow::Listener& listener, const std::string& code) {
    // Sound older than this has left the tee, so a challenger cannot be given it.
    const double oldest = offset_ + tee_->oldest();
    const auto seam = CallLanguageFollow::seam(winner_->watch, code, startsOf(winner_->heard), oldest);
    if (!seam) {
        refusals_.refuse(code, now());
        return;
    }
    log_(eventLine(CallTrackEvent::languageWatch, side_, code, std::to_string(winner_->watch.count(code)),
                   std::to_string(winner_->watch.lines().size()), listener.identifier, kindWord(listener.module), ""));
    auto module = CallListening::module(
        listener, onHearing_ != nullptr && listener.module == CallLanguageFollow::Module::dictation);
    // When the challenger is to place the seam, it listens from further back, though not from
    // before the winner took over or the tee's oldest sound. With a seam at 70, a start at 0 and
    // oldest sound at 40, it begins at 40; otherwise at 70.
    const bool places = CallLanguageFollow::challengerPlacesTheSeam(listener.module, winner_->listener.module);
    const double from = places ? std::min(*seam, std::max(since_, oldest)) : *seam;
    // The call's time is turned back into the tee's. The lane is listed, so `finish` lets the
    // challenger end before it is judged.
    auto lane = open(from - offset_, {module}, true);
    auto take = std::make_shared<Take>(listener, module, lane);
    challenge_ = Challenge{take, *seam, places ? std::optional(from) : std::nullopt, std::nullopt};
}

// Decides a challenge in steps and may be called many times: place the seam, fix the stretch to
// compare, wait for the winner to cover it, then compare. Each step that cannot be settled yet
// returns and is tried again with the next line. With `final` nothing is waited for, so the
// challenge is over when this returns.
void CallTrack::judge(bool final) {
    if (!challenge_ || !winner_) return;
    auto& on = *challenge_;
    const auto& mine = *on.take;
    const auto& theirs = *winner_;
    bool placed = !on.placesFrom;
    if (on.placesFrom) {
        // The challenger's lines must have reached the estimated seam before they can correct it.
        const bool reached = mine.heard.empty() ? on.seam <= 0 : on.seam <= mine.heard.back().segment.end;
        if (final || reached) {
            if (auto own = CallLanguageFollow::seamFromOwnLines(readingsOf(mine.heard), codeOf(theirs), *on.placesFrom))
                on.seam = CallLanguageFollow::snap(*own, spansOf(theirs.heard));
            on.placesFrom.reset();
            placed = true;
        }
    }
    std::vector<const Line*> fromSeam;
    // Lines starting up to half a second early still count: for a seam at 70, one that starts at
    // 69.6 does.
    if (placed)
        for (const auto& line : mine.heard)
            if (line.segment.start >= on.seam - 0.5) fromSeam.push_back(&line);
    // The end of the stretch is fixed once, at the last line that brought enough characters, so
    // lines that come while waiting for the winner do not shift the comparison.
    if (!on.until) {
        int64_t characters = 0;
        for (const auto* line : fromSeam) characters += CallListening::characters(line->segment.text);
        if (!fromSeam.empty() && (characters >= CallLanguageFollow::compareAfter || final)) {
            on.until = fromSeam.back()->segment.end;
        } else if ((fromSeam.empty() && final) || now() - on.seam > CallLanguageFollow::giveUpAfter) {
            // `refuse` resets the challenge that `on` refers to, so nothing may touch it
            // afterwards.
            refuse(hearing(mine, on.seam, now()), std::nullopt);
            return;
        } else {
            return;
        }
    }
    const double until = *on.until;
    if (!final) {
        // The winner may not have finished its lines for the same stretch, and judging then would
        // count it short. It gets 30 seconds: for a stretch ending at 95, the wait is over at 125.
        const bool behind = theirs.heard.empty() ? until > 0 : theirs.heard.back().segment.end < until;
        if (behind && now() < until + 30) return;
    }
    const auto challenger = hearing(mine, on.seam, until);
    const auto incumbent = hearing(theirs, on.seam, until);
    if (CallLanguageFollow::confirms(challenger, incumbent))
        switchTo(challenger, incumbent);
    else
        refuse(challenger, incumbent);
}

// Without a hearing of the winner, the reason logged is that too little was heard in the time
// given.
void CallTrack::refuse(const CallLanguageFollow::Hearing& mine,
                       const std::optional<CallLanguageFollow::Hearing>& theirs) {
    // Held here because resetting the challenge lets go of it. The language is refused from now
    // on, and the take is dropped unless it is the shadow, which is still needed for its own
    // lines.
    auto take = challenge_->take;
    const auto reason = theirs ? (winner_ ? winner_->listener.identifier : std::string("?")) + " " + describe(*theirs)
                               : "too little in " + fmt::format("{:g}", CallLanguageFollow::giveUpAfter) + "s";
    log_(eventLine(CallTrackEvent::challengerRefused, side_, take->listener.identifier, describe(mine), reason));
    refusals_.refuse(codeOf(*take), now());
    challenge_.reset();
    if (take != shadow_) dropTake(take);
}

void CallTrack::switchTo(const CallLanguageFollow::Hearing& mine, const CallLanguageFollow::Hearing& theirs) {
    if (!winner_ || !challenge_) return;
    // Take, seam and old winner are copied first, as the members are replaced further down.
    const auto take = challenge_->take;
    const double seam = challenge_->seam;
    const auto old = winner_;
    std::vector<MeetingSegment> lines;
    // Words from the seam on came from the old winner and give way to the challenger's, with the
    // same half second of tolerance as in `judge`.
    std::erase_if(words_, [&](const Timed& word) { return word.start.value_or(0) >= seam - 0.5; });
    for (const auto& line : take->heard) {
        if (line.segment.start < seam - 0.5) continue;
        words_.insert(words_.end(), line.words.begin(), line.words.end());
        auto segment = line.segment;
        // A line that began just before the seam is trimmed to it: 69.7 to 72 with a seam at 70
        // becomes 70 to 72. The end is never left before the start.
        segment.start = std::max(segment.start, seam);
        segment.end = std::max(segment.end, segment.start);
        lines.push_back(segment);
    }
    const bool readable = canRead_(take->listener.identifier);
    // One take stays as the shadow so the call can turn back. That is the old winner, unless a new
    // challenger and the old winner are both unreadable for the notes and the present shadow is
    // readable; then that shadow stays.
    std::shared_ptr<Take> kept;
    if (take == shadow_ || readable || canRead_(old->listener.identifier))
        kept = old;
    else if (shadow_ && canRead_(shadow_->listener.identifier))
        kept = shadow_;
    else
        kept = old;
    for (const auto& one : {old, shadow_})
        if (one && one != kept && one != take) dropTake(one);
    stopQuick(*old);
    // The new winner needs a quick listener for its live words, unless it has one; it starts from
    // the newest sound, as the earlier sound is already covered.
    if (!take->quick) quicken({take}, tee_->latest());
    winner_ = take;
    shadow_ = kept;
    challenge_.reset();
    // Both watches start over at the seam, so lines from before it do not count towards another
    // switch.
    since_ = seam;
    take->watch.forget(seam);
    kept->watch.forget(seam);
    if (std::find(languages_.begin(), languages_.end(), take->listener.identifier) == languages_.end())
        languages_.push_back(take->listener.identifier);
    log_(eventLine(CallTrackEvent::challengerSwitched, side_, take->listener.identifier, describe(mine),
                   old->listener.identifier, describe(theirs), MeetingFiles::clock(seam)));
    std::optional<std::string> keptAs;
    // Named only when the new language cannot be read and the old one can, the case in which the
    // old take goes on sending shadow lines.
    if (!readable && canRead_(old->listener.identifier)) keptAs = old->listener.identifier;
    send(Switched{seam, take->listener.identifier, std::move(lines), keptAs});
    showHearing();
}

// --- Ending ------------------------------------------------------------------------------------

void CallTrack::finish(std::chrono::milliseconds within, std::function<void()> done) {
    // A second call does not wait for the settling: its `done` is queued to the event loop and the
    // first call's stays in place.
    if (closed_ || settling_) {
        if (done) QTimer::singleShot(0, this, std::move(done));
        return;
    }
    // From here no new challenge and no new quick listener starts, while results are still taken
    // in.
    ended_ = true;
    settling_ = true;
    within_ = within;
    finishedAt_ = clock_->now();
    finishDone_ = std::move(done);
    // The input may be live still: what it has queued is heard, then the lanes reach their end.
    if (feeding_) {
        feeding_->finishing = true;
        feeding_->input.wake();
    }
    // A negative limit sets no timer; then the lanes ending or `stopWaiting` ends the wait.
    if (within >= std::chrono::milliseconds(0))
        finishLimit_ = clock_->after(within.count() / 1000.0, [this] {
            if (settling_) settled(false);
        });
    // With no lanes open nothing would report back later, so the check is made once right away.
    settled(true);
}

// Ends the settling once. With `inTime` it returns until each listed lane has finished and no take
// expects results; without it, the limit or `stopWaiting` has cut the wait short and it goes on
// regardless.
void CallTrack::settled(bool inTime) {
    if (!settling_) return;
    if (inTime) {
        for (const auto& lane : lanes_)
            if (!lane->finished) return;
        for (const auto& take : liveTakes())
            if (take->pumping) return;
    }
    settling_ = false;
    if (!inTime) {
        // Logs the limit when there was one, else the time really waited, in whole seconds.
        const double waited = within_ >= std::chrono::milliseconds(0)
                                  ? within_.count() / 1000.0
                                  : std::round(clock_->now().secondsSince(finishedAt_));
        log_(eventLine(CallTrackEvent::finishTimedOut, side_, fmt::format("{:g}", waited)));
        for (const auto& take : liveTakes()) take->pumping = false;
    }
    // The order matters: lines still held are decided on and sent, then a challenge gets its last
    // judgement, and only then does `close` clear the takes that both need.
    decide();
    if (challenge_) judge(true);
    // Copied because `close` clears the member, and the listener is still to be told that nothing
    // is heard any more.
    auto hearing = onHearing_;
    cancelAll(close(), {});
    // The words being heard end with the track: whoever shows them is told once that nothing is.
    if (hearing) hearing({}, {});
    if (auto done = std::move(finishDone_)) done();
}

void CallTrack::stopWaiting() {
    if (settling_) settled(false);
}

// For a pause in the input while the track goes on: the lanes are asked to end the utterance under
// way, so that running words become lines without waiting for more sound.
void CallTrack::settleHeard(std::chrono::milliseconds within) {
    if (closed_ || ended_) return;
    // Each call gets its own number, so an earlier call's timer does nothing: after a second call
    // the first timer holds 1, finds 2 and returns.
    const int64_t spell = ++quiet_;
    quieting_ = true;
    for (const auto& lane : allLanes()) {
        // Counted before the wake, so the woken thread finds the ask.
        ++lane->work->endsAsked;
        lane->work->stream.wake();
    }
    quietLimit_ = clock_->after(within.count() / 1000.0, [this, spell, within] {
        if (spell != quiet_ || !quieting_ || closed_ || ended_) return;
        if (stillHearing())
            log_(eventLine(CallTrackEvent::settlingTimedOut, side_, fmt::format("{:g}", within.count() / 1000.0)));
        quietChecked(true);
    });
    quietChecked(false);
}

// `lanes_` holds the listed lanes; those opened for live words alone are found through their
// takes.
std::vector<std::shared_ptr<CallTrack::Lane>> CallTrack::allLanes() const {
    std::vector<std::shared_ptr<Lane>> all = lanes_;
    auto add = [&](const std::shared_ptr<Lane>& lane) {
        if (lane && std::find(all.begin(), all.end(), lane) == all.end()) all.push_back(lane);
    };
    for (const auto& take : liveTakes()) {
        add(take->lane);
        if (take->quick) add(take->quick->lane);
    }
    return all;
}

bool CallTrack::stillHearing() const {
    for (const auto& take : liveTakes())
        if (take->pumping && !unfinished(*take).empty()) return true;
    return false;
}

// Once no listener hears words any more (or the limit let them go), the lines a race holds are
// decided on and the hearing shows what is left.
void CallTrack::quietChecked(bool letGo) {
    // Called on each change of the hearing and by the timer. While words are still running it
    // returns, unless `letGo` is set; then the running words are thrown away so that nothing stays
    // on show.
    if (!quieting_ || closed_ || ended_) return;
    if (stillHearing()) {
        if (!letGo) return;
        for (const auto& take : liveTakes()) {
            take->guess.clear();
            if (take->quick) {
                take->quick->guess.clear();
                take->quick->guessStart.reset();
                take->quick->said.clear();
            }
        }
    }
    // Cleared before `showHearing`, which would otherwise call back into this method.
    quieting_ = false;
    const bool held = std::any_of(racing_.begin(), racing_.end(), [](const auto& take) { return !take->held.empty(); });
    if (!winner_ && held) decide();
    showHearing();
}

// Unlike `finish`, nothing is decided or judged: lines still held are not sent. `done` runs on the
// main thread after the analyzers have been cancelled.
void CallTrack::abandon(std::function<void()> done) {
    ended_ = true;
    settling_ = false;
    for (const auto& take : liveTakes()) take->pumping = false;
    auto lanes = close();
    QPointer<CallTrack> self(this);
    cancelAll(std::move(lanes), [self, done = std::move(done)] {
        if (done) done();
    });
}

// Empties the track and returns its lanes without cancelling them, which is left to the caller
// through `cancelAll`. The lanes are gathered before the takes are reset, since the unlisted ones
// can be reached only through them.
std::vector<std::shared_ptr<CallTrack::Lane>> CallTrack::close() {
    std::vector<std::shared_ptr<Lane>> all = lanes_;
    for (const auto& take : liveTakes())
        if (take->quick) {
            take->quick->pumping = false;
            if (std::find(all.begin(), all.end(), take->quick->lane) == all.end()) all.push_back(take->quick->lane);
            take->quick.reset();
        }
    for (const auto& take : liveTakes())
        if (std::find(all.begin(), all.end(), take->lane) == all.end() && take->lane) all.push_back(take->lane);
    if (feeding_) {
        // The flag is set before the wake, or the feeding thread could look, find nothing and go
        // back to sleep.
        feeding_->stop = true;
        feeding_->input.wake();
    }
    feeding_.reset();
    tee_->end();
    if (challenge_ && challenge_->take->lane && std::find(all.begin(), all.end(), challenge_->take->lane) == all.end())
        all.push_back(challenge_->take->lane);
    challenge_.reset();
    racing_.clear();
    winner_.reset();
    shadow_.reset();
    lanes_.clear();
    // From now on results, failures and further calls to `finish` find the track closed; it cannot
    // be used again.
    closed_ = true;
    onHearing_ = nullptr;
    return all;
}

}  // namespace corvane

#include "moc_CallTrack.cpp"
