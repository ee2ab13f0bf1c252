/*
 * Turns one audio stream into spans of who spoke when, and measures the work. A push on the stream
 * calls schedule(), which queues step(); each step takes one element, converts it, feeds the
 * diarizer and queues the next. Spans come from the tracker's frames or, when the diarizer answers
 * with stretches, from those. Both ways of stopping meet in ended(), which lets go of the stream
 * and answers the waiting finish() calls through report(). The shared State is touched only by
 * tasks on the executor, so it has no lock; only the hook used by pushing threads has one.
 */
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>

#include "CorvaneApp/Meetings/Voices/VoiceEvents.hpp"
#include "CorvaneDiarizer/PlainVoices.hpp"

namespace corvane {

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// Rethrows the stored exception to get at its type, since an exception_ptr can't be read directly.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// The plain voice feature: stretches of speech clustered anew as the stream grows.
class PlainDiarizing final : public CallVoiceListener::Diarizing {
public:
    void appendAudio(std::span<const float> samples) override { voices_.append(samples); }
    std::vector<DiarizerChunkResult> processBufferedAudio() override { return {}; }
    // The chunk list is empty because the result of this diarizer is read through segments() after
    // finishing.
    std::vector<DiarizerChunkResult> finishStream() override {
        voices_.finish();
        return {};
    }
    std::optional<std::vector<DiarizerSegment>> segments() override { return voices_.segments(); }

private:
    PlainVoices voices_;
};

}  // namespace

// Reached from the stream's pushing threads, which may push after the listener has gone: they find
// no owner then.
struct CallVoiceListenerHook {
    // Held for the whole of a push callback, so the destructor can't clear the owner while that
    // callback is still using it.
    std::mutex mutex;
    CallVoiceListener* owner = nullptr;
};

struct CallVoiceListener::State {
    std::unique_ptr<Diarizing> diarizer;
    std::optional<CallVoices::Tracker> tracker;
    // The spans of a diarizer that answers with stretches, taken when it finished.
    std::optional<std::vector<DiarizerSegment>> lastSegments;
    int64_t samples = 0;
    double computeSeconds = 0;
    double loadSeconds = 0;
    // Once set, report() skips the diarizer's last step but still gives the spans the tracker
    // holds.
    std::optional<std::string> stopped;
    std::optional<AnalyzerStream> stream;
    std::optional<RateConverter> converter;
    std::shared_ptr<CallVoiceListenerHook> hook;
    bool started = false;
    bool listening = false;  // between start and the end of the stream (or a stop)
    bool finished = false;
    // One promise for each finish() called while listening; ended() answers them all.
    std::vector<std::shared_ptr<std::promise<Report>>> waiting;
};

CallVoiceListener::CallVoiceListener(double offset, Log log) : CallVoiceListener(offset, standardLoader(log), log) {}

CallVoiceListener::CallVoiceListener(double offset, Loader loader, Log log)
    : offset_(offset),
      loader_(std::move(loader)),
      log_(std::move(log)),
      state_(std::make_shared<State>()),
      executor_("voices") {}

// Asking for the hook through the executor lets a start() queued earlier store it first.
CallVoiceListener::~CallVoiceListener() {
    // The hook is cut first, so that no push schedules work on an executor that is going.
    std::shared_ptr<CallVoiceListenerHook> hook = executor_.submit([state = state_] { return state->hook; }).get();
    if (hook) {
        std::lock_guard lock(hook->mutex);
        hook->owner = nullptr;
    }
    executor_.shutdown();
}

CallVoiceListener::Loader CallVoiceListener::standardLoader(Log log) {
    return [log]() -> std::unique_ptr<Diarizing> {
        if (log) log(eventLine(VoiceEvent::plainFeature));
        return std::make_unique<PlainDiarizing>();
    };
}

void CallVoiceListener::start(AnalyzerStream stream) {
    auto hook = std::make_shared<CallVoiceListenerHook>();
    hook->owner = this;
    executor_.post([this, stream, hook] {
        State& state = *state_;
        // A second start, or one after cancel(), does nothing and leaves its stream untouched.
        if (state.started || cancelled_) return;
        state.started = true;
        state.listening = true;
        state.stream = stream;
        state.hook = hook;
        load();
        // A failed load has already run ended(), so no callback may be set on the stream after it.
        if (!state.listening) return;
        std::weak_ptr<CallVoiceListenerHook> weak = hook;
        // The callback holds the hook weakly and never the listener itself, so a stream that
        // outlives the listener doesn't reach freed memory.
        stream.setOnPush([weak] {
            auto strong = weak.lock();
            if (!strong) return;
            std::lock_guard lock(strong->mutex);
            if (strong->owner) strong->owner->schedule();
        });
        // Elements pushed before the callback was set announced themselves to nobody, so the first
        // step is queued by hand.
        schedule();
    });
}

void CallVoiceListener::load() {
    State& state = *state_;
    auto begun = Steady::now();
    try {
        state.diarizer = loader_();
    } catch (...) {
        state.stopped = "load: " + describe(std::current_exception());
    }
    if (!state.diarizer) {
        if (!state.stopped) state.stopped = "load: no diarizer";
        ended();
        return;
    }
    state.loadSeconds = secondsSince(begun);
}

void CallVoiceListener::schedule() {
    // Many pushes share one queued step: only the caller that turns the flag from false to true
    // posts it.
    if (scheduled_.exchange(true)) return;
    executor_.post([this] { step(); });
}

void CallVoiceListener::step() {
    // Cleared before the stream is read. Cleared afterwards, a push landing between the empty read
    // and the clearing would queue nothing, and its element would lie unread.
    scheduled_ = false;
    State& state = *state_;
    if (!state.listening || !state.stream) return;
    if (cancelled_ || !state.diarizer) {
        ended();
        return;
    }
    auto element = state.stream->tryPop();
    if (!element) {
        // An empty stream that isn't finished just ends this step; the next push queues another.
        if (state.stream->isFinished()) ended();
        return;
    }
    // The first element fixes the origin for the whole stream: with an offset of 12 s and a start
    // of 0.5 s it is 12.5 s. A start that is missing or not finite counts as 0.
    if (!state.tracker) {
        double start = element->start.value_or(0);
        if (!std::isfinite(start)) start = 0;
        state.tracker.emplace(start + offset_, kFrameSeconds, kThreshold, kShortestSpan);
    }
    std::vector<float> samples = mono16k(*element, state.converter);
    if (!samples.empty()) {
        state.samples += static_cast<int64_t>(samples.size());
        auto begun = Steady::now();
        try {
            state.diarizer->appendAudio(samples);
            auto results = state.diarizer->processBufferedAudio();
            state.computeSeconds += secondsSince(begun);
            handOn(results);
        } catch (...) {
            state.stopped = "step: " + describe(std::current_exception());
            // The diarizer is dropped after a throw and not called again, while the tracker keeps
            // the frames it already has.
            state.diarizer.reset();
            ended();
            return;
        }
    }
    // The next element is its own task, so that what was asked meanwhile runs first.
    schedule();
}

void CallVoiceListener::handOn(const std::vector<DiarizerChunkResult>& results) {
    State& state = *state_;
    if (!state.tracker) return;
    for (const auto& chunk : results) state.tracker->add(chunk.probabilities, chunk.frameCount, chunk.numSpeakers);
}

// Moves stretches from stream time to the call's time line. With an origin of 12.5 s, a stretch
// from 1.0 to 3.0 s becomes 13.5 to 15.5 s, and one of 0.1 s is left out as shorter than
// kShortestSpan.
std::vector<CallVoices::Span> CallVoiceListener::spansOf(const std::vector<DiarizerSegment>& segments) const {
    const double origin = state_->tracker ? state_->tracker->origin() : offset_;
    std::vector<CallVoices::Span> spans;
    for (const DiarizerSegment& segment : segments) {
        if (static_cast<double>(segment.endSeconds - segment.startSeconds) < kShortestSpan) continue;
        spans.push_back({segment.speakerIndex, origin + segment.startSeconds, origin + segment.endSeconds});
    }
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return spans;
}

void CallVoiceListener::ended() {
    State& state = *state_;
    // Cleared before the promises are answered, so a finish() that runs later answers directly
    // instead of joining a list nobody empties again.
    state.listening = false;
    if (state.stream) {
        state.stream->setOnPush({});
        // Nothing more is read here: the producer's later pushes are dropped instead of held.
        state.stream->cancel();
    }
    auto waiting = std::move(state.waiting);
    state.waiting.clear();
    for (auto& promise : waiting) promise->set_value(report());
}

// The closing work runs once; later calls build the same report again from what State keeps.
CallVoiceListener::Report CallVoiceListener::report() {
    State& state = *state_;
    if (!state.finished) {
        state.finished = true;
        if (state.diarizer && !state.stopped) {
            auto begun = Steady::now();
            try {
                auto results = state.diarizer->finishStream();
                // Read before the diarizer is let go below, as nothing else holds the stretches.
                state.lastSegments = state.diarizer->segments();
                state.computeSeconds += secondsSince(begun);
                handOn(results);
            } catch (...) {
                state.stopped = "last step: " + describe(std::current_exception());
            }
        }
        if (state.tracker) state.tracker->finish();
        state.diarizer.reset();
    }
    Report report;
    if (state.tracker) report.spans = state.lastSegments ? spansOf(*state.lastSegments) : state.tracker->spans();
    // Counted in converted samples: 48000 of them at 16000 a second are 3 s.
    report.audioSeconds = static_cast<double>(state.samples) / kRate;
    report.computeSeconds = state.computeSeconds;
    report.loadSeconds = state.loadSeconds;
    report.stopped = state.stopped;
    return report;
}

// Stretches are preferred, reaching as far as the audio fed in: an origin of 12.5 s and 32000
// samples give 14.5 s. Without stretches the tracker's frames answer, and without frames there is
// no value.
std::future<std::optional<CallVoiceListener::SoFar>> CallVoiceListener::soFar() {
    return executor_.submit([this]() -> std::optional<SoFar> {
        State& state = *state_;
        if (state.tracker && state.diarizer && state.samples > 0) {
            std::optional<std::vector<DiarizerSegment>> segments;
            try {
                segments = state.diarizer->segments();
            } catch (...) {
                // A diarizer that cannot answer now answers with its frames, as one without stretches.
            }
            if (segments)
                return SoFar{spansOf(*segments), state.tracker->origin() + static_cast<double>(state.samples) / kRate};
        }
        if (!state.tracker || state.tracker->frames() == 0) return std::nullopt;
        auto now = state.tracker->soFar();
        return SoFar{now.spans, now.through};
    });
}

std::future<CallVoiceListener::Report> CallVoiceListener::finish() {
    // Shared, because the promise may outlive this task in the waiting list.
    auto promise = std::make_shared<std::promise<Report>>();
    auto future = promise->get_future();
    executor_.post([this, promise] {
        State& state = *state_;
        if (state.listening) {
            state.waiting.push_back(promise);
            return;
        }
        promise->set_value(report());
    });
    return future;
}

void CallVoiceListener::cancel() {
    // Set before the task is posted, so a step already in the queue sees it and ends without
    // feeding the diarizer more audio.
    cancelled_ = true;
    executor_.post([this] {
        State& state = *state_;
        state.diarizer.reset();
        // Goes before ended(), so that finish() calls answered there get no spans either.
        state.tracker.reset();
        if (state.listening) ended();
    });
}

std::vector<float> CallVoiceListener::mono16k(const AnalyzerInput& input, std::optional<RateConverter>& converter) {
    if (input.frames <= 0 || input.format.channels == 0) return {};
    std::vector<float> first = input.firstChannel();
    if (first.empty()) return {};
    double rate = input.format.rate;
    if (rate == kRate) return first;
    // Written as a negation so that a NaN rate is refused too.
    if (!(rate > 0) || !std::isfinite(rate)) return {};
    // The converter is kept from one buffer to the next, and a new one is made only when the input
    // rate changes.
    if (!converter || converter->from() != rate) converter.emplace(rate, kRate);
    if (!converter->usable()) {
        converter.reset();
        return {};
    }
    return converter->convert(first);
}

}  // namespace corvane
