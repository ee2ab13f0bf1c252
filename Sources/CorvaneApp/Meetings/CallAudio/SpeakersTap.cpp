/*
 * Records the default output's monitor and passes it on at 16 kHz. The server's reads land in the
 * Receiver's buffer; a drain worker empties it periodically, resamples the batch, gives it to the
 * echo remover as reference and copies it to a listener if there is one. open() does the waiting
 * on the server, and start() takes its result and launches the drain. The listener is shared under
 * its own mutex, while the receiver and rate are set before the drain starts and cleared after it
 * ends.
 */
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"

namespace corvane {

struct SpeakersTap::Receiver final : AudioListening::SampleReceiver {
    explicit Receiver(size_t capacity) : buffer(capacity) {}
    // The monitor was given a reference to this object, so it is let go while the buffer and
    // counters still exist.
    ~Receiver() override { handle.reset(); }
    void receive(const float* samples, std::size_t floats, unsigned channels) override {
        note(samples, floats);
        buffer.write(samples, floats, channels);
    }
    void receiveAt(const float* samples, std::size_t floats, unsigned channels, double heardAt) override {
        note(samples, floats);
        buffer.write(samples, floats, channels, heardAt);
    }
    // The drain takes the sound every 0.4 s and the echo removal waits for late speakers' sound:
    // shorter reads would only wake the server's thread more often.
    double piece() const override { return 0.2; }
    double readWait() const override { return 0.2; }
    // What the echo removal reads, resampled once by the server.
    double wantedRate() const override { return 16000; }
    // Counts each read, even one the buffer then drops, and scans all channels although only the
    // first is stored. The separate load and store of the peak rely on reads coming from one
    // thread at a time.
    void note(const float* samples, std::size_t floats) {
        float loudest = peak.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < floats; ++i) loudest = std::max(loudest, std::abs(samples[i]));
        peak.store(loudest, std::memory_order_relaxed);
        callbacks.fetch_add(1, std::memory_order_relaxed);
    }
    CaptureBuffer buffer;
    std::atomic<uint64_t> callbacks{0};
    std::atomic<float> peak{0};
    std::unique_ptr<AudioListening::Monitor> handle;
};

SpeakersTap::SpeakersTap(AudioListening& devices, std::shared_ptr<Clock> clock)
    : devices_(devices), clock_(std::move(clock)) {}

SpeakersTap::~SpeakersTap() { stop(); }

SpeakersTap::Opened SpeakersTap::open(AudioListening& devices) {
    Opened opened;
    // Room for 1,536,000 frames: 8 s at 192000 a second, or 96 s at the wanted 16000. The receiver
    // exists before record(), which needs it as the target.
    auto receiver = std::make_shared<Receiver>(static_cast<size_t>(192000 * 8));
    auto hearing = devices.record("@DEFAULT_MONITOR@", *receiver);
    if (!hearing.handle) {
        opened.failure = "The sound server refused to listen to the speakers (" +
                         std::string(hearing.failedStep == "stream" ? "start" : "stream") + " " +
                         std::to_string(hearing.error) + ").";
        return opened;
    }
    // From here the recording lives exactly as long as the receiver.
    receiver->handle = std::move(hearing.handle);
    opened.receiver = std::move(receiver);
    opened.sourceName = hearing.sourceName;
    opened.rate = hearing.rate;
    return opened;
}

void SpeakersTap::start(SpeakerEcho& echo, Opened opened) {
    stop();
    // Thrown after stop(), so a refused start leaves the tap stopped, not running on the old
    // source.
    if (!opened.receiver) throw Failure(opened.failure);
    receiver_ = std::move(opened.receiver);
    sourceName_ = opened.sourceName;
    rate_ = opened.rate;
    // Started last, because drain() reads receiver_ and rate_ without a lock. The echo is held by
    // reference and must outlive the worker.
    drain_ =
        std::make_unique<AudioWorker>(clock_, "speakers-tap", [this, &echo](AudioWorker& self) { drain(self, echo); });
}

void SpeakersTap::stop() {
    // The drain goes first, as its last pass still reads the receiver and may push to the listener
    // that endOtherSide() finishes.
    drain_.reset();
    receiver_.reset();
    endOtherSide();
    rate_ = 0;
}

std::optional<AnalyzerStream> SpeakersTap::otherSide(const AnalyzerFormat& format) {
    if (!receiver_ || !format.isSixteenKilohertzMono()) return std::nullopt;
    AnalyzerStream stream;
    std::optional<std::pair<AnalyzerStream, AnalyzerFormat>> before;
    {
        std::lock_guard lock(listenerMutex_);
        before = std::exchange(listener_, std::pair{stream, format});
    }
    // The earlier stream is finished outside the mutex, so the drain isn't held up by it.
    if (before) before->first.finish();
    return stream;
}

void SpeakersTap::endOtherSide() {
    std::optional<std::pair<AnalyzerStream, AnalyzerFormat>> before;
    {
        std::lock_guard lock(listenerMutex_);
        before = std::exchange(listener_, std::nullopt);
    }
    if (before) before->first.finish();
}

std::optional<SpeakersTap::Figures> SpeakersTap::figures() const {
    if (!receiver_) return std::nullopt;
    return Figures{receiver_->callbacks.load(std::memory_order_relaxed),
                   receiver_->peak.load(std::memory_order_relaxed)};
}

std::optional<Date> SpeakersTap::lastSpeech() const {
    const double bits = lastSpeechBits_.load(std::memory_order_relaxed);
    // Zero is the starting value and means no speech has been heard; otherwise the number is
    // seconds since 1970.
    if (bits == 0) return std::nullopt;
    return Date{bits};
}

void SpeakersTap::drain(AudioWorker& self, SpeakerEcho& echo) {
    // The server may deliver another rate than the one wanted, so the actual one is used. At 16000
    // the batch comes back unchanged.
    RateConverter converter(rate_, 16000);
    if (!converter.usable()) return;
    std::vector<float> batch;
    bool going = true;
    while (going) {
        // A stop makes this false but the pass still runs to its end, so sound buffered since the
        // last one is delivered.
        going = self.wait(kDrainEvery);
        const auto lastTime = receiver_->buffer.take(batch);
        if (batch.empty()) continue;
        const std::vector<float> reference = converter.convert(batch);
        if (reference.empty()) continue;
        // With no time from the server, the moment of draining stands in, on the same monotonic
        // clock the echo remover uses by default.
        const double at = lastTime ? *lastTime : SpeakerEcho::monotonicSeconds();
        const AnalyzerInput chunk = AnalyzerInput::fromFloats({16000, 1, AnalyzerFormat::Sample::float32}, reference);
        // A level of exactly 0.01 counts as speech. This is any sound at that level, as nothing
        // here tells voices from music.
        if (chunk.level() >= 0.01F) lastSpeechBits_.store(clock_->date().secondsSince1970, std::memory_order_relaxed);
        echo.addReference(reference, at);
        std::optional<std::pair<AnalyzerStream, AnalyzerFormat>> listener;
        {
            std::lock_guard lock(listenerMutex_);
            // Copied under the lock and used after it, so otherSide() never waits for a push.
            listener = listener_;
        }
        if (listener)
            if (auto made = SpeakerEcho::buffer(reference, listener->second)) listener->first.push(std::move(*made));
    }
}

}  // namespace corvane
