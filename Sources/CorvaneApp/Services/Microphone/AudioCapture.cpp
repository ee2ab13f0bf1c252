/*
 * Drives one microphone engine through start, capture and stop, and turns its errors into one kind
 * of failure. Sound goes from the engine's tap into a Pipeline, which measures and converts it,
 * and on into the stream that start() returned. Control runs on the main thread: start() makes up
 * to two attempts, and a failed one is undone by abandonStart(), which also puts a new engine in
 * place. A running engine that has gone bad is only marked stale and is replaced in stop(). Engine
 * and start numbers let queued notices and timers recognise that they belong to an earlier engine
 * or run.
 */
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "CorvaneApp/Services/Microphone/MicrophoneEvents.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The smallest buffer asked of the engine; setPiece() can only make it larger.
constexpr uint32_t kFramesPerBuffer = 4096;

std::string hertz(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", rate);
    return text;
}

}  // namespace

// text_ is built from the other three members, so it has to stay declared after them. It is stored
// because what() returns a pointer that must outlive the call.
AudioCaptureFailure::AudioCaptureFailure(Kind kind, std::string detail, std::string second)
    : kind_(kind), detail_(std::move(detail)), second_(std::move(second)), text_(description()) {}

std::string AudioCaptureFailure::description() const {
    switch (kind_) {
        case Kind::noConverter:
            return l10n::tr("Can't convert microphone audio (%@ → %@).", {detail_, second_});
        case Kind::engineFailed:
        case Kind::noMicrophone:
            return l10n::tr("The microphone couldn't start — %@", {detail_});
        case Kind::unusableFormat:
            return l10n::tr("The microphone couldn't start — the input device offers no audio (%@).", {detail_});
        case Kind::raised:
            return l10n::tr("The microphone couldn't start — the sound server refused. Try again.");
    }
    return {};
}

// Lets late main-thread work find out that the capture is gone.
struct AudioCapture::Alive {
    // Null once the capture is destroyed. Queued work holds this object weakly and checks both the
    // lock and this pointer before it touches the capture.
    AudioCapture* owner;
};

AudioCapture::Loop AudioCapture::Loop::qt() {
    Loop loop;
    loop.post = [](std::function<void()> work) {
        // Queued even when called on the main thread, so the work never runs inside the caller.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    loop.after = [](int milliseconds, std::function<void()> work) {
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
    };
    loop.now = [] {
        // The steady clock keeps the settle wait unaffected by changes to the system time.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return loop;
}

AudioCapture::AudioCapture(MakeEngine makeEngine, Log log, double settleCeiling, Loop loop)
    : makeEngine_(std::move(makeEngine)),
      log_(std::move(log)),
      settleCeiling_(settleCeiling),
      loop_(std::move(loop)),
      alive_(std::make_shared<Alive>(Alive{this})) {
    // The engine is made in the body because watch() needs loop_ and alive_ to be set.
    engine_ = makeEngine_();
    watch();
}

AudioCapture::~AudioCapture() {
    alive_->owner = nullptr;
    if (engine_) engine_->setConfigurationHandler({});
}

std::optional<std::string> AudioCapture::unusable(double rate, unsigned channels) {
    if (rate > 0 && channels >= 1) return std::nullopt;
    return hertz(rate) + " Hz, " + std::to_string(channels) + " channels";
}

// Runs one engine step under a label. Engine errors and capture failures pass through unchanged
// for attempt() to sort; anything else is logged with the label and becomes a failure of kind
// raised.
template <class Body>
auto AudioCapture::guarded(const char* label, Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const MicrophoneEngineError&) {
        throw;
    } catch (const AudioCaptureFailure&) {
        throw;
    } catch (const std::exception& error) {
        log_(eventLine(MicrophoneEvent::raisedException, label, error.what()));
        throw AudioCaptureFailure(AudioCaptureFailure::Kind::raised, "exception", error.what());
    } catch (...) {
        log_(eventLine(MicrophoneEvent::raisedException, label, ""));
        throw AudioCaptureFailure(AudioCaptureFailure::Kind::raised, "exception");
    }
}

AnalyzerInputStream AudioCapture::start(const AnalyzerFormat& format, const std::string& source) {
    stop();
    try {
        // A failed attempt has already cleaned up and replaced the engine, so the second one
        // begins afresh. Its failure is not caught here and reaches the caller.
        return attempt(format, source);
    } catch (const AudioCaptureFailure&) {
        log_(eventLine(MicrophoneEvent::retrying));
    }
    return attempt(format, source);
}

// Makes one complete try. The source is chosen before the formats are read, so they describe that
// input, and both are checked before a converter or tap is built on them. Every standard exception
// is undone by abandonStart() and leaves as an AudioCaptureFailure.
AnalyzerInputStream AudioCapture::attempt(const AnalyzerFormat& format, const std::string& source) {
    try {
        guarded("inputNode", [&] { engine_->open(); });
        guarded("audioUnit", [&] { engine_->chooseSource(source); });
        const MicrophoneFormat hardware = guarded("inputFormat", [&] { return engine_->hardwareFormat(); });
        const MicrophoneFormat tap = guarded("outputFormat", [&] { return engine_->tapFormat(); });
        log_(eventLine(MicrophoneEvent::tapFormat, hertz(tap.rate), std::to_string(tap.channels), hertz(hardware.rate),
                       std::to_string(hardware.channels), source.empty() ? std::string("default") : source));
        if (auto reason = unusable(hardware.rate, hardware.channels))
            throw AudioCaptureFailure(AudioCaptureFailure::Kind::unusableFormat, *reason);
        if (auto reason = unusable(tap.rate, tap.channels))
            throw AudioCaptureFailure(AudioCaptureFailure::Kind::unusableFormat, *reason);
        std::shared_ptr<Pipeline> pipeline = guarded("converter", [&] { return Pipeline::make(tap, format); });
        if (!pipeline) {
            throw AudioCaptureFailure(AudioCaptureFailure::Kind::noConverter,
                                      hertz(tap.rate) + " Hz, " + std::to_string(tap.channels) + " ch, float32",
                                      format.description());
        }
        AnalyzerInputStream stream;
        // Kept so that stop() and abandonStart() can finish the stream the caller is reading.
        continuation_ = stream;
        pipeline_ = pipeline;
        // The tap holds its own pipeline and stream, so it serves the run it was installed for.
        // A piece asked for is longer than the short buffers, never shorter.
        const auto frames = std::max(kFramesPerBuffer, static_cast<uint32_t>(std::lround(tap.rate * piece_)));
        // With a tap at 48000 Hz, a piece of 0.5 s asks for 24000 frames and a read wait of 0.25
        // s. A piece of 0.05 s would be 2400 frames and is raised to 4096.
        guarded("installTap", [&] {
            engine_->setReadWait(piece_ > 0 ? piece_ / 2 : 0);
            engine_->installTap(frames,
                                [pipeline, stream](const float* samples, std::size_t frames, unsigned channels) {
                                    // Observed before converting, so the level counts buffers for
                                    // which the converter yields nothing.
                                    pipeline->observe(samples, frames, channels);
                                    if (auto input = pipeline->convert(samples, frames, channels))
                                        stream.push(std::move(*input));
                                });
        });
        // Set only after the tap is in and before the engine starts: a failed install leaves no
        // tap to remove, while a failed start does.
        tapped_ = true;
        guarded("start", [&] { engine_->start(); });
        isRunning_ = true;
        startedAt_ = loop_.now();
        ++starts_;
        return stream;
    } catch (const AudioCaptureFailure& failure) {
        abandonStart(failure.description());
        throw;
    } catch (const MicrophoneMissing& missing) {
        abandonStart(missing.what());
        throw AudioCaptureFailure(AudioCaptureFailure::Kind::noMicrophone, missing.what());
    } catch (const std::exception& error) {
        abandonStart(error.what());
        throw AudioCaptureFailure(AudioCaptureFailure::Kind::engineFailed, error.what());
    }
}

// Undoes a start from whatever step it reached. The tap goes first, then the engine stops, then
// the stream is finished so that its reader does not wait on a dead run.
void AudioCapture::abandonStart(const std::string& error) {
    log_(eventLine(MicrophoneEvent::startAbandoned, error));
    removeTap();
    try {
        engine_->stop();
    } catch (...) {
        // The engine is replaced below whatever it did.
    }
    if (continuation_) continuation_->finish();
    continuation_.reset();
    pipeline_.reset();
    isRunning_ = false;
    startedAt_.reset();
    replaceEngine();
}

void AudioCapture::removeTap() {
    if (!tapped_) return;
    // Cleared before the call, so a removal that throws is not tried again on this engine.
    tapped_ = false;
    try {
        guarded("removeTap", [&] { engine_->removeTap(); });
    } catch (...) {
        // The error ends here; the mark makes stop() replace the engine, and abandonStart()
        // replaces it anyway.
        engineIsStale_ = true;
    }
}

// Does nothing when no run or stream is left, so repeated calls are harmless. pipeline_ is kept,
// so the levels of the finished run can still be read until the next start.
void AudioCapture::stop() {
    if (!isRunning_ && !continuation_) return;
    removeTap();
    if (isRunning_) {
        try {
            guarded("stop", [&] { engine_->stop(); });
        } catch (...) {
            engineIsStale_ = true;
        }
        isRunning_ = false;
        startedAt_.reset();
        log_(eventLine(MicrophoneEvent::stopped));
    }
    if (continuation_) continuation_->finish();
    continuation_.reset();
    if (engineIsStale_) replaceEngine();
}

void AudioCapture::replaceEngine() {
    // The old engine is freed: nothing of it is used again, and its handler is cut first.
    if (engine_) engine_->setConfigurationHandler({});
    // The new engine is made before the assignment frees the old one, so both exist for a moment.
    engine_ = makeEngine_();
    watch();
    engineIsStale_ = false;
}

// Must follow every new engine. The handler captures a copy of the post function, a weak handle
// and the engine's number, never the capture itself, and the real work happens later on the main
// thread.
void AudioCapture::watch() {
    ++engineNumber_;
    const int number = engineNumber_;
    std::weak_ptr<Alive> alive = alive_;
    auto post = loop_.post;
    engine_->setConfigurationHandler([alive, post, number] {
        post([alive, number] {
            auto owner = alive.lock();
            if (owner && owner->owner) owner->owner->configurationChanged(number);
        });
    });
}

void AudioCapture::configurationChanged(int number) {
    // A notice may still be queued when its engine is replaced: one from engine 3 is dropped once
    // engine 4 is in place.
    if (number != engineNumber_) return;
    if (isRunning_) {
        if (engine_->isRunning()) {
            log_(eventLine(MicrophoneEvent::changedMidHoldKeptRunning));
        } else {
            log_(eventLine(MicrophoneEvent::changedMidHoldStopped));
            // Replacing now would cut off the run in progress, so the engine is only marked and
            // stop() replaces it.
            engineIsStale_ = true;
        }
        return;
    }
    log_(eventLine(MicrophoneEvent::changedIdleReplaced));
    replaceEngine();
}

void AudioCapture::stopWhenSettled(std::function<void()> done) {
    // With no run, or with a buffer already delivered, there is nothing to wait for and the stop
    // happens at once.
    if (!isRunning_ || !startedAt_ || (pipeline_ && pipeline_->delivered())) {
        stop();
        if (done) done();
        return;
    }
    settlePoll(starts_, std::move(done));
}

// Checks every 10 ms whether the run may stop. startedAt_ must be set; both callers test it first.
void AudioCapture::settlePoll(int run, std::function<void()> done) {
    const bool delivered = pipeline_ && pipeline_->delivered();
    const double now = loop_.now();
    if (MicrophoneSettle::mayStop(*startedAt_, delivered, now, settleCeiling_)) {
        const auto waited = static_cast<long long>((now - *startedAt_) * 1000);
        log_(eventLine(delivered ? MicrophoneEvent::settledFirstBuffer : MicrophoneEvent::settledAtCeiling,
                       std::to_string(waited)));
        stop();
        if (done) done();
        return;
    }
    std::weak_ptr<Alive> alive = alive_;
    loop_.after(10, [alive, run, done = std::move(done)]() mutable {
        auto owner = alive.lock();
        // When the capture itself is gone, the wait ends without calling done.
        if (!owner || !owner->owner) return;
        AudioCapture& self = *owner->owner;
        // Another stop or start came during the wait. The run number tells a newer run apart,
        // which must not be stopped by this older request, so only done is called.
        if (!self.isRunning_ || self.starts_ != run || !self.startedAt_) {
            if (done) done();
            return;
        }
        self.settlePoll(run, std::move(done));
    });
}

// Zero before the first start and after an abandoned one, when no pipeline exists.
float AudioCapture::peakLevel() const { return pipeline_ ? pipeline_->peakLevel() : 0.0F; }

float AudioCapture::takeRecentLevel() { return pipeline_ ? pipeline_->takeRecentLevel() : 0.0F; }

}  // namespace corvane
