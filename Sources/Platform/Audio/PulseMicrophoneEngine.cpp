#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "Platform/Audio/ListeningConnection.hpp"
#include "Platform/Audio/MicrophoneEngine.hpp"

namespace corvane {

namespace {

// The longest a step waits for the server: a silent server must not hold the main thread.
constexpr auto kAnswerLimit = std::chrono::seconds(2);

// The microphone on a listening connection: the connection comes at open(), from the owner's
// listening connection or one of the engine's own.
class PulseMicrophoneEngine final : public MicrophoneEngine {
public:
    explicit PulseMicrophoneEngine(MicrophoneConnection connect) : connect_(std::move(connect)) {}

    ~PulseMicrophoneEngine() override {
        if (!connection_) return;
        Locked locked(*connection_);
        dropStream();
        if (watcher_) connection_->unwatch(*watcher_);
        // The connection outlives the engine: a question still out would answer into freed memory.
        for (pa_operation* operation : pending_) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
    }

    void setConfigurationHandler(std::function<void()> handler) override {
        if (!connection_) {
            handler_ = std::move(handler);
            return;
        }
        Locked locked(*connection_);
        handler_ = std::move(handler);
    }

    void open() override {
        if (connection_) return;
        std::shared_ptr<ListeningConnection> connection = connect_ ? connect_() : nullptr;
        if (!connection) throw MicrophoneEngineError("the sound server's loop could not be made");
        if (!connection->usable()) throw MicrophoneEngineError(connection->failure());
        connection_ = std::move(connection);
        Locked locked(*connection_);
        watcher_ =
            connection_->watch([this](pa_subscription_event_type_t event, uint32_t index) { changed(event, index); });
        readDefault();
    }

    void chooseSource(const std::string& source) override {
        Locked locked(opened());
        chosen_.clear();
        if (!source.empty() && lookUp(source)) {
            chosen_ = source;
            return;
        }
        // A name no input has: the default input, as the server names it now.
        readDefault();
        if (!lookUp(defaultSource_)) throw MicrophoneMissing("no microphone is connected");
    }

    MicrophoneFormat hardwareFormat() override {
        if (info_.isMonitor) throw MicrophoneMissing("no microphone is connected");
        return {info_.rate, info_.channels};
    }

    MicrophoneFormat tapFormat() override { return {info_.rate, info_.channels}; }

    void installTap(uint32_t framesPerBuffer, Tap tap) override {
        Locked locked(opened());
        dropStream();
        tap_ = std::move(tap);
        pa_sample_spec wanted{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(info_.rate),
                              static_cast<uint8_t>(info_.channels)};
        stream_ = pa_stream_new(connection_->context(), "Microphone", &wanted, nullptr);
        if (stream_ == nullptr) fail();
        pa_stream_set_state_callback(stream_, &PulseMicrophoneEngine::streamState, this);
        pa_stream_set_read_callback(stream_, &PulseMicrophoneEngine::readable, this);
        pa_stream_set_moved_callback(stream_, &PulseMicrophoneEngine::moved, this);
        attr_ = pa_buffer_attr{};
        attr_.maxlength = static_cast<uint32_t>(-1);
        attr_.fragsize = static_cast<uint32_t>(pa_frame_size(&wanted) * framesPerBuffer);
        framesPerBuffer_ = std::max<uint32_t>(framesPerBuffer, 1);
    }

    void setReadWait(double seconds) override { readWait_ = std::max(0.0, seconds); }

    void removeTap() override {
        if (!connection_) return;
        Locked locked(*connection_);
        dropStream();
    }

    void start() override {
        Locked locked(opened());
        if (stream_ == nullptr) throw MicrophoneEngineError("no stream to start");
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (!readerId_) readerId_ = connection_->addReader(std::chrono::milliseconds(std::lround(readWait_ * 1000)));
        if (pa_stream_connect_record(stream_, info_.name.c_str(), &attr_, flags) < 0) fail();
        const bool answered = waitFor([&] {
            const auto state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
        if (!answered) throw MicrophoneEngineError("the sound server did not answer");
        if (pa_stream_get_state(stream_) != PA_STREAM_READY) fail();
        running_ = true;
    }

    void stop() override {
        running_ = false;
        if (!connection_) return;
        Locked locked(*connection_);
        running_ = false;
        dropStream();
    }

    bool isRunning() const override { return running_.load(); }

private:
    struct Locked {
        explicit Locked(ListeningConnection& connection) : connection(connection) { connection.lock(); }
        ~Locked() { connection.unlock(); }
        ListeningConnection& connection;
    };

    // The connection, for a step that needs the server.
    ListeningConnection& opened() {
        if (!connection_) throw MicrophoneEngineError("the sound server did not answer");
        return *connection_;
    }

    struct SourceInfo {
        std::string name;
        uint32_t index = PA_INVALID_INDEX;
        double rate = 0;
        unsigned channels = 0;
        bool isMonitor = false;
        bool found = false;
    };

    [[noreturn]] void fail() { throw MicrophoneEngineError(pa_strerror(pa_context_errno(connection_->context()))); }

    // Waits with the loop locked, letting the loop's thread run between looks.
    template <class Done>
    bool waitFor(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            connection_->unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            connection_->lock();
        }
        return true;
    }

    void finishOperation(pa_operation* operation) {
        if (operation == nullptr) fail();
        const bool answered = waitFor([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        // An answer that comes after the wait gave up is not wanted: the engine may be gone by then.
        if (!answered) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        if (!answered) throw MicrophoneEngineError("the sound server did not answer");
    }

    bool lookUp(const std::string& name) {
        info_ = SourceInfo{};
        if (name.empty()) return false;
        finishOperation(pa_context_get_source_info_by_name(connection_->context(), name.c_str(),
                                                           &PulseMicrophoneEngine::source, this));
        return info_.found;
    }

    void readDefault() {
        finishOperation(pa_context_get_server_info(connection_->context(), &PulseMicrophoneEngine::server, this));
    }

    void dropStream() {
        if (readerId_) connection_->removeReader(*readerId_);
        readerId_.reset();
        if (stream_ == nullptr) return;
        handOverGathered();
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    // Drops the questions the server has answered; the rest stay for the destructor to cancel.
    void forgetAnswered() {
        std::erase_if(pending_, [](pa_operation* operation) {
            if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) return false;
            pa_operation_unref(operation);
            return true;
        });
    }

    void tell() {
        if (handler_) handler_();
    }

    static void server(pa_context*, const pa_server_info* info, void* opaque) {
        auto* self = static_cast<PulseMicrophoneEngine*>(opaque);
        if (info == nullptr) return;
        const std::string now = info->default_source_name ? info->default_source_name : "";
        const bool changed = self->knowsDefault_ && now != self->defaultSource_;
        self->defaultSource_ = now;
        self->knowsDefault_ = true;
        // Only a recording of the default input follows the default.
        if (changed && self->chosen_.empty() && self->stream_ != nullptr) self->tell();
    }

    static void source(pa_context*, const pa_source_info* info, int eol, void* opaque) {
        auto* self = static_cast<PulseMicrophoneEngine*>(opaque);
        if (eol != 0 || info == nullptr) return;
        self->info_.name = info->name;
        self->info_.index = info->index;
        self->info_.rate = info->sample_spec.rate;
        self->info_.channels = info->sample_spec.channels;
        self->info_.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
        self->info_.found = true;
    }

    // On the listening thread, with the lock held.
    void changed(pa_subscription_event_type_t event, uint32_t index) {
        auto* self = this;
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            forgetAnswered();
            if (auto* operation =
                    pa_context_get_server_info(connection_->context(), &PulseMicrophoneEngine::server, self))
                pending_.push_back(operation);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_REMOVE &&
                   index == self->info_.index) {
            // The input went away under the recording: the server ends its stream with it.
            self->running_ = false;
            self->tell();
        }
    }

    static void streamState(pa_stream* stream, void* opaque) {
        auto* self = static_cast<PulseMicrophoneEngine*>(opaque);
        const auto state = pa_stream_get_state(stream);
        if (!PA_STREAM_IS_GOOD(state) && self->running_) {
            self->running_ = false;
            self->tell();
        }
        self->connection_->signal();
    }

    static void moved(pa_stream*, void* opaque) { static_cast<PulseMicrophoneEngine*>(opaque)->tell(); }

    static void readable(pa_stream* stream, size_t, void* opaque) {
        auto* self = static_cast<PulseMicrophoneEngine*>(opaque);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            const unsigned channels = self->info_.channels;
            if (data != nullptr && self->tap_ && channels > 0)
                self->gather(static_cast<const float*>(data), bytes / (sizeof(float) * channels), channels);
            pa_stream_drop(stream);
        }
    }

    // The server hands over what its input posts, which for an input fed by a player asking for
    // low latency is a few milliseconds a time: every piece would wake each stage behind the tap.
    // So the tap gets the buffers it asked for, and what is gathered when the stream goes.
    void gather(const float* samples, std::size_t frames, unsigned channels) {
        if (gathered_.empty() && frames >= framesPerBuffer_) {
            tap_(samples, frames, channels);
            return;
        }
        gathered_.insert(gathered_.end(), samples, samples + frames * channels);
        if (gathered_.size() < std::size_t{framesPerBuffer_} * channels) return;
        tap_(gathered_.data(), gathered_.size() / channels, channels);
        gathered_.clear();
    }

    void handOverGathered() {
        const unsigned channels = info_.channels;
        if (!gathered_.empty() && tap_ && channels > 0) tap_(gathered_.data(), gathered_.size() / channels, channels);
        gathered_.clear();
    }

    MicrophoneConnection connect_;
    std::shared_ptr<ListeningConnection> connection_;
    std::optional<int> watcher_;
    // The questions asked from the listening thread, which no one waits on.
    std::vector<pa_operation*> pending_;
    pa_stream* stream_ = nullptr;
    pa_buffer_attr attr_{};
    uint32_t framesPerBuffer_ = 1;
    double readWait_ = 0;
    std::optional<int> readerId_;  // while a stream records, as the connection counts its readers
    std::vector<float> gathered_;  // the tap's next buffer, on the connection's thread
    std::function<void()> handler_;
    Tap tap_;
    SourceInfo info_;
    std::string chosen_;
    std::string defaultSource_;
    bool knowsDefault_ = false;
    std::atomic<bool> running_{false};
};

}  // namespace

std::unique_ptr<MicrophoneEngine> microphoneOn(MicrophoneConnection connect) {
    return std::make_unique<PulseMicrophoneEngine>(std::move(connect));
}

std::unique_ptr<MicrophoneEngine> makePulseMicrophoneEngine() {
    return microphoneOn([] { return std::make_shared<ListeningConnection>(kAnswerLimit); });
}

}  // namespace corvane
