#include <glib.h>
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Audio/AppMix.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Audio/ListeningConnection.hpp"
#include "Platform/Audio/MicrophoneEngine.hpp"

namespace corvane {

std::optional<float> levelOfChannels(const std::vector<uint32_t>& channelVolumes) {
    if (channelVolumes.empty()) return std::nullopt;
    const uint32_t loudest = *std::max_element(channelVolumes.begin(), channelVolumes.end());
    return std::min(1.0f, static_cast<float>(loudest) / static_cast<float>(AudioDevices::kNormalVolume));
}

std::vector<uint32_t> channelsAtLevel(const std::vector<uint32_t>& channelVolumes, float level) {
    if (!std::isfinite(level)) level = 1;
    level = std::clamp(level, 0.0f, 1.0f);
    const auto target = static_cast<uint32_t>(std::lround(static_cast<double>(level) * AudioDevices::kNormalVolume));
    const uint32_t loudest =
        channelVolumes.empty() ? 0 : *std::max_element(channelVolumes.begin(), channelVolumes.end());
    std::vector<uint32_t> scaled;
    scaled.reserve(channelVolumes.size());
    for (uint32_t volume : channelVolumes)
        scaled.push_back(loudest == 0 ? target
                                      : static_cast<uint32_t>(std::lround(static_cast<double>(volume) * target /
                                                                          static_cast<double>(loudest))));
    return scaled;
}

namespace {

std::string text(const char* value) { return value ? value : ""; }

std::string property(pa_proplist* list, const char* key) { return list ? text(pa_proplist_gets(list, key)) : ""; }

std::vector<uint32_t> channelsOf(const pa_cvolume& volume) {
    return std::vector<uint32_t>(volume.values, volume.values + volume.channels);
}

pa_cvolume cvolumeOf(const std::vector<uint32_t>& channels) {
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = static_cast<uint8_t>(std::min<size_t>(channels.size(), PA_CHANNELS_MAX));
    for (size_t i = 0; i < volume.channels; ++i) volume.values[i] = channels[i];
    return volume;
}

struct Sink {
    uint32_t index = 0;
    std::string name;
    std::string description;
    std::string driver;
    std::string api;
    std::string bus;
    std::string formFactor;
    std::string activePort;
    uint32_t ownerModule = PA_INVALID_INDEX;
    std::vector<uint32_t> volume;
    bool mute = false;
};

struct Source {
    uint32_t index = 0;
    std::string name;
    std::string description;
    bool isMonitor = false;
    int channels = 0;
};

struct Recording {
    RecordingStream stream;
    uint32_t source = PA_INVALID_INDEX;
};

std::optional<pid_t> pidProperty(pa_proplist* list, const char* key) {
    const std::string value = property(list, key);
    if (value.empty()) return std::nullopt;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (!end || *end != '\0' || number <= 0) return std::nullopt;
    return static_cast<pid_t>(number);
}

struct Module {
    std::string name;
    std::string argument;
};

struct Input {
    AudioStream stream;
    uint32_t sink = PA_INVALID_INDEX;
    std::optional<pid_t> checkedPid;  // the stream's pid when it checks out
};

// How a sink is attached, from what the server tells of it.
AudioOutputDevice::Transport transportOf(const Sink& sink) {
    using T = AudioOutputDevice::Transport;
    const auto has = [](const std::string& value, const char* fragment) {
        return value.find(fragment) != std::string::npos;
    };
    if (sink.api == "bluez" || sink.api == "bluez5" || sink.bus == "bluetooth") return T::bluetooth;
    std::string port = sink.activePort;
    std::transform(port.begin(), port.end(), port.begin(), [](unsigned char c) { return std::tolower(c); });
    if (has(port, "hdmi")) return T::hdmi;
    if (has(port, "displayport") || has(port, "-dp")) return T::displayPort;
    if (sink.formFactor == "internal") return T::builtIn;
    if (sink.bus == "usb") return T::usb;
    if (sink.bus == "pci") return T::pci;
    if (sink.bus == "firewire") return T::fireWire;
    if (sink.bus == "thunderbolt") return T::thunderbolt;
    if (has(sink.driver, "null-sink")) return T::virtual_;
    if (has(sink.driver, "combine-sink")) return T::aggregate;
    if (has(sink.driver, "raop")) return T::airPlay;
    return T::unknown;
}

// The value of `key=` in a module's argument text.
std::optional<std::string> argument(const std::string& arguments, const std::string& key) {
    size_t at = 0;
    while (at < arguments.size()) {
        while (at < arguments.size() && arguments[at] == ' ') ++at;
        const size_t equals = arguments.find('=', at);
        if (equals == std::string::npos) return std::nullopt;
        const std::string name = arguments.substr(at, equals - at);
        size_t end = equals + 1;
        std::string value;
        if (end < arguments.size() && (arguments[end] == '"' || arguments[end] == '\'')) {
            const char quote = arguments[end];
            const size_t close = arguments.find(quote, end + 1);
            value = arguments.substr(end + 1, close == std::string::npos ? std::string::npos : close - end - 1);
            end = close == std::string::npos ? arguments.size() : close + 1;
        } else {
            const size_t space = arguments.find(' ', end);
            value = arguments.substr(end, space == std::string::npos ? std::string::npos : space - end);
            end = space == std::string::npos ? arguments.size() : space;
        }
        if (name == key) return value;
        at = end;
    }
    return std::nullopt;
}

// Hands each piece a record stream holds now to `reader`, dropping it after: `samples` is null
// for a hole, with no count.
template <typename Reader>
void readEachPiece(pa_stream* stream, const Reader& reader) {
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        reader(static_cast<const float*>(data), data ? bytes / sizeof(float) : 0);
        pa_stream_drop(stream);
    }
}

// The rate a receiver hears `input` at: its own wish, else the input's, else 48 kHz.
uint32_t recordingRate(const AudioDevices::SampleReceiver& receiver, const ListeningConnection::Output& input) {
    return receiver.wantedRate() > 0 ? static_cast<uint32_t>(receiver.wantedRate())
           : input.rate > 0          ? input.rate
                                     : 48000;
}

// The bytes of `seconds` of one channel of floats at `rate`: a record stream's fragment.
uint32_t pieceBytes(uint32_t rate, double seconds) {
    return static_cast<uint32_t>(std::max(1.0, std::round(rate * seconds))) * 4;
}

// A mono record stream that hears one playing stream alone on its output's monitor: the server
// sends only that stream's sound into it and goes on playing the stream as before. It ends when
// the stream moves to another output. Both listenings below are one of these with their own reader.
class MonitorRecord {
public:
    // On the listening thread, for every piece read: `samples` is null for a hole, with no count.
    using Reader = std::function<void(const float* samples, size_t count)>;

    MonitorRecord(std::shared_ptr<ListeningConnection> connection, Reader reader)
        : connection_(std::move(connection)), reader_(std::move(reader)) {}
    MonitorRecord(const MonitorRecord&) = delete;
    MonitorRecord& operator=(const MonitorRecord&) = delete;

    // Locked, so that no read runs while the stream goes and none follows.
    ~MonitorRecord() {
        std::lock_guard guard(*connection_);
        if (readerId_) connection_->removeReader(*readerId_);
        if (!stream_) return;
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) != PA_STREAM_UNCONNECTED) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    ListeningConnection& connection() { return *connection_; }
    pa_stream* stream() const { return stream_; }

    // The stream, at `rate` samples a second, given the one it hears. Called with the lock held.
    bool create(const char* name, uint32_t rate, uint32_t streamIndex) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate, 1};
        stream_ = pa_stream_new(connection_->context(), name, &format, nullptr);
        return stream_ && pa_stream_set_monitor_stream(stream_, streamIndex) >= 0;
    }
    // A stream that records a whole input. Called with the lock held.
    bool create(const char* name, uint32_t rate) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate, 1};
        stream_ = pa_stream_new(connection_->context(), name, &format, nullptr);
        return stream_ != nullptr;
    }

    // Connects to `monitor` and waits until the server has set the stream up: a volume change of
    // the stream made after this makes the output play it again at once, so the first read does
    // not wait for the output's next (possibly seconds-long) round. False when the server refused
    // the connection; whether the stream came up is `isReady()`. Called with the lock held.
    // `wait` is how long its sound may wait on the server before it is read (0: the pace).
    bool connect(const std::string& monitor, uint32_t rate, double piece, double wait = 0) {
        if (!readerId_)
            readerId_ = connection_->addReader(std::chrono::milliseconds(std::lround(std::max(0.0, wait) * 1000)));
        pa_stream_set_read_callback(stream_, &MonitorRecord::read, this);
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* connection) { ListeningConnection::signalOf(connection); },
            connection_.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        // A read every `piece` seconds (50 ms for the wave, as often as it takes the bands): a
        // shorter one only wakes us more.
        attributes.fragsize = pieceBytes(rate, piece);
        if (pa_stream_connect_record(stream_, monitor.c_str(), &attributes,
                                     static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY)) <
            0)
            return false;
        while (pa_stream_get_state(stream_) == PA_STREAM_CREATING) connection_->wait();
        return true;
    }
    bool isReady() const { return pa_stream_get_state(stream_) == PA_STREAM_READY; }

private:
    static void read(pa_stream* stream, size_t, void* userdata) {
        readEachPiece(stream, static_cast<MonitorRecord*>(userdata)->reader_);
    }

    std::shared_ptr<ListeningConnection> connection_;
    Reader reader_;
    pa_stream* stream_ = nullptr;
    std::optional<int> readerId_;  // as the connection counts its readers
};

// The level of one stream, low in rate: one read is one noted cycle; a hole counts as nothing heard.
class StreamMonitor final : public AudioDevices::Monitor {
public:
    StreamMonitor(std::shared_ptr<ListeningConnection> connection, std::shared_ptr<RenderState> state)
        : record_(std::move(connection), [state = std::move(state)](const float* samples, size_t count) {
              state->noteRead(samples, count, true);
          }) {}

    bool start(uint32_t streamIndex) {
        std::lock_guard guard(record_.connection());
        const auto output = record_.connection().outputOf(streamIndex);
        if (!output) return false;
        constexpr uint32_t kRate = 8000;
        if (!record_.create("Corvane level", kRate, streamIndex)) return false;
        return record_.connect(output->monitor, kRate, 0.05) && record_.isReady();
    }

private:
    MonitorRecord record_;
};

// The start both hearings share: a mono record stream on `input` (a monitor, or a whole input) at
// its rate, or 48 kHz when the server names none, hearing only stream `streamIndex` when given;
// the receiver is told the rate before the stream connects. Called with the lock held.
AudioDevices::Hearing startRecording(MonitorRecord& record, AudioDevices::SampleReceiver& receiver, const char* name,
                                     const ListeningConnection::Output& input, std::optional<uint32_t> streamIndex) {
    AudioDevices::Hearing hearing;
    pa_context* context = record.connection().context();
    const uint32_t rate = recordingRate(receiver, input);
    const bool created = streamIndex ? record.create(name, rate, *streamIndex) : record.create(name, rate);
    if (!created) {
        hearing.failedStep = "pa_stream_connect_record";
        hearing.error = pa_context_errno(context);
        return hearing;
    }
    receiver.prepare(rate);
    if (!record.connect(input.monitor, rate, receiver.piece(), receiver.readWait())) {
        hearing.failedStep = "pa_stream_connect_record";
        hearing.error = pa_context_errno(context);
        return hearing;
    }
    if (!record.isReady()) {
        hearing.failedStep = "stream";
        hearing.error = pa_context_errno(context);
        return hearing;
    }
    const pa_sample_spec* actual = pa_stream_get_sample_spec(record.stream());
    hearing.rate = actual && actual->rate > 0 ? actual->rate : rate;
    hearing.outputIndex = input.index;
    return hearing;
}

// The sound of one stream at its output's rate: every piece read goes to the receiver; a hole is
// skipped.
class StreamHearing final : public AudioDevices::Monitor {
public:
    StreamHearing(std::shared_ptr<ListeningConnection> connection, AudioDevices::SampleReceiver& receiver)
        : receiver_(receiver), record_(std::move(connection), [this](const float* samples, size_t count) {
              if (samples) receiver_.receive(samples, count, 1);
          }) {}

    AudioDevices::Hearing start(uint32_t streamIndex) {
        std::lock_guard guard(record_.connection());
        const auto output = record_.connection().outputOf(streamIndex);
        if (!output) {
            AudioDevices::Hearing hearing;
            hearing.failedStep = "pa_stream_connect_record";
            hearing.error = PA_ERR_NOENTITY;
            return hearing;
        }
        return startRecording(record_, receiver_, "Corvane wave", *output, streamIndex);
    }

private:
    AudioDevices::SampleReceiver& receiver_;
    MonitorRecord record_;
};

// A whole input recorded at its own rate: every piece goes to the receiver with the monotonic time
// just after its last sample, the read's time less what the stream still holds back.
class SourceRecording final : public AudioDevices::Monitor {
public:
    SourceRecording(std::shared_ptr<ListeningConnection> connection, AudioDevices::SampleReceiver& receiver)
        : receiver_(receiver), record_(std::move(connection), [this](const float* samples, size_t count) {
              if (!samples) return;
              timespec now{};
              clock_gettime(CLOCK_MONOTONIC, &now);
              double heardAt = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
              pa_usec_t latency = 0;
              int negative = 0;
              if (pa_stream_get_latency(record_.stream(), &latency, &negative) == 0)
                  heardAt += (negative ? 1.0 : -1.0) * static_cast<double>(latency) / 1e6;
              receiver_.receiveAt(samples, count, 1, heardAt);
          }) {}

    AudioDevices::Hearing start(const std::string& source) {
        std::lock_guard guard(record_.connection());
        const auto input = record_.connection().source(source);
        if (!input) {
            AudioDevices::Hearing hearing;
            hearing.failedStep = "pa_context_get_source_info_by_name";
            hearing.error = PA_ERR_NOENTITY;
            return hearing;
        }
        AudioDevices::Hearing hearing = startRecording(record_, receiver_, "Corvane recording", *input, std::nullopt);
        if (hearing.failedStep.empty()) hearing.sourceName = input->monitor;
        return hearing;
    }

private:
    AudioDevices::SampleReceiver& receiver_;
    MonitorRecord record_;
};

// One stream heard on a connection and loop of its own that no thread runs (see hearPolled): the
// opening runs the loop until the stream is up, on the opener's thread; from then on only take()
// runs it, never waiting, on the owner's.
class PolledStreamHearing final : public AudioDevices::PolledMonitor {
public:
    explicit PolledStreamHearing(AudioDevices::SampleReceiver& receiver) : receiver_(receiver) {}
    PolledStreamHearing(const PolledStreamHearing&) = delete;
    PolledStreamHearing& operator=(const PolledStreamHearing&) = delete;
    ~PolledStreamHearing() override {
        if (stream_) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }

    AudioDevices::Hearing open(uint32_t streamIndex) {
        AudioDevices::Hearing hearing;
        const auto failed = [](const char* step, int error) {
            AudioDevices::Hearing hearing;
            hearing.failedStep = step;
            hearing.error = error;
            return hearing;
        };
        loop_ = pa_mainloop_new();
        if (!loop_) return failed("pa_context_connect", PA_ERR_INTERNAL);
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "Corvane wave");
        if (!context_) return failed("pa_context_connect", PA_ERR_INTERNAL);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return failed("pa_context_connect", pa_context_errno(context_));
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
                return failed("pa_context_connect", pa_context_errno(context_));
        }
        // The output the stream plays into now, and that output's monitor, asked of the server.
        ListeningConnection::Output output;
        finish(pa_context_get_sink_input_info(
            context_, streamIndex,
            [](pa_context*, const pa_sink_input_info* info, int, void* userdata) {
                if (info) static_cast<ListeningConnection::Output*>(userdata)->index = info->sink;
            },
            &output));
        if (output.index == PA_INVALID_INDEX) return failed("pa_stream_connect_record", PA_ERR_NOENTITY);
        finish(pa_context_get_sink_info_by_index(
            context_, output.index,
            [](pa_context*, const pa_sink_info* info, int, void* userdata) {
                auto* found = static_cast<ListeningConnection::Output*>(userdata);
                if (!info || !info->monitor_source_name) return;
                found->monitor = info->monitor_source_name;
                found->rate = info->sample_spec.rate;
            },
            &output));
        if (output.monitor.empty()) return failed("pa_stream_connect_record", PA_ERR_NOENTITY);

        const uint32_t rate = recordingRate(receiver_, output);
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate, 1};
        stream_ = pa_stream_new(context_, "Corvane wave", &format, nullptr);
        if (!stream_ || pa_stream_set_monitor_stream(stream_, streamIndex) < 0)
            return failed("pa_stream_connect_record", pa_context_errno(context_));
        receiver_.prepare(rate);
        pa_stream_set_read_callback(stream_, &PolledStreamHearing::read, this);
        pa_buffer_attr attributes{};
        const uint32_t piece = pieceBytes(rate, receiver_.piece());
        attributes.fragsize = piece;
        // Between two takes the server keeps the newest few pieces and drops what is older: the
        // reader looks at the newest sound only, and a held-up owner leaves no pile behind.
        attributes.maxlength = piece * kPiecesKept;
        if (pa_stream_connect_record(stream_, output.monitor.c_str(), &attributes,
                                     static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY)) <
            0)
            return failed("pa_stream_connect_record", pa_context_errno(context_));
        while (pa_stream_get_state(stream_) == PA_STREAM_CREATING)
            if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
        if (pa_stream_get_state(stream_) != PA_STREAM_READY) return failed("stream", pa_context_errno(context_));
        const pa_sample_spec* actual = pa_stream_get_sample_spec(stream_);
        hearing.rate = actual && actual->rate > 0 ? actual->rate : rate;
        hearing.outputIndex = output.index;
        return hearing;
    }

    bool take() override {
        if (!stream_) return false;
        // A turn of the loop dispatches what is ready now, and a socket gives one packet a turn:
        // turns follow until one finds nothing.
        for (int turn = 0; turn < kMostTurns; ++turn)
            if (pa_mainloop_iterate(loop_, 0, nullptr) <= 0) break;
        return pa_context_get_state(context_) == PA_CONTEXT_READY && pa_stream_get_state(stream_) == PA_STREAM_READY;
    }

private:
    static constexpr uint32_t kPiecesKept = 4;
    static constexpr int kMostTurns = 64;

    // Runs the loop until the server has answered `operation`, or the connection went.
    void finish(pa_operation* operation) {
        if (!operation) return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
        pa_operation_unref(operation);
    }

    static void read(pa_stream* stream, size_t, void* userdata) {
        auto& receiver = static_cast<PolledStreamHearing*>(userdata)->receiver_;
        // A hole is skipped.
        readEachPiece(stream, [&receiver](const float* samples, size_t count) {
            if (samples) receiver.receive(samples, count, 1);
        });
    }

    AudioDevices::SampleReceiver& receiver_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};

// Silence played into the default output until the server has played it; the stream is ended on
// every path. Runs on the caller's thread, waiting on the listening connection's loop.
AudioDevices::Playback playSilenceOn(ListeningConnection& connection, double seconds) {
    AudioDevices::Playback result;
    std::lock_guard guard(connection);
    pa_context* context = connection.context();
    constexpr uint32_t kRate = 48000;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 1};
    pa_stream* stream = pa_stream_new(context, "Corvane wake", &format, nullptr);
    if (!stream) return {"pa_stream_connect_playback", pa_context_errno(context)};
    pa_stream_set_state_callback(
        stream, [](pa_stream*, void* self) { ListeningConnection::signalOf(self); }, &connection);
    const auto end = [&] {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    };
    if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
        result = {"pa_stream_connect_playback", pa_context_errno(context)};
        end();
        return result;
    }
    while (pa_stream_get_state(stream) == PA_STREAM_CREATING) connection.wait();
    if (pa_stream_get_state(stream) != PA_STREAM_READY) {
        result = {"stream", pa_context_errno(context)};
        end();
        return result;
    }
    const std::vector<float> zeros(static_cast<size_t>(std::max(0.0, seconds) * kRate), 0.0F);
    if (!zeros.empty() &&
        pa_stream_write(stream, zeros.data(), zeros.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        result = {"pa_stream_write", pa_context_errno(context)};
        end();
        return result;
    }
    struct Drained {
        ListeningConnection* connection;
        int success = -1;
    } drained{&connection};
    pa_operation* operation = pa_stream_drain(
        stream,
        [](pa_stream*, int success, void* userdata) {
            auto* d = static_cast<Drained*>(userdata);
            d->success = success;
            d->connection->signal();
        },
        &drained);
    if (!operation) {
        result = {"pa_stream_drain", pa_context_errno(context)};
        end();
        return result;
    }
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        connection.wait();
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (drained.success != 1) result = {"pa_stream_drain", pa_context_errno(context)};
    end();
    return result;
}

// The longest the microphone's start waits for a listening connection: a silent server must not
// hold the main thread.
constexpr std::chrono::milliseconds kMicrophoneAnswerLimit{2000};
// The longest the listening connection made ahead, at the first copy, waits for the server; its
// thread is joined when the devices go, so it must end.
constexpr std::chrono::milliseconds kAheadAnswerLimit{2000};

// The listening connection as the devices hold it: shared with the thread that makes it ahead, so
// that thread never reaches the devices themselves.
struct ListeningSlot {
    std::mutex mutex;
    std::shared_ptr<ListeningConnection> connection;

    // The connection, made anew when there is none or the server dropped it; one made now waits at
    // most `limit` for the server when given. The making waits outside the lock: a caller that
    // finds a usable connection never waits behind one still being made, and of two made at once
    // the first one kept wins.
    std::shared_ptr<ListeningConnection> get(std::optional<std::chrono::milliseconds> limit) {
        {
            std::lock_guard guard(mutex);
            if (connection && connection->usable()) return connection;
        }
        auto made = std::make_shared<ListeningConnection>(limit);
        std::lock_guard guard(mutex);
        if (connection && connection->usable()) return connection;
        connection = made;
        return made;
    }
};

class PulseAudioDevices final : public AudioDevices {
public:
    PulseAudioDevices() {
        loop_ = pa_glib_mainloop_new(nullptr);
        connect();
    }

    ~PulseAudioDevices() override {
        if (retry_) pa_glib_mainloop_get_api(loop_)->time_free(retry_);
        *alive_ = false;
        dropContext();
        if (ahead_.joinable()) ahead_.join();
        std::lock_guard guard(monitors_->mutex);
        monitors_->connection.reset();
        pa_glib_mainloop_free(loop_);
    }

    bool isReady() const override { return ready_; }

    std::vector<AudioOutputDevice> outputs() const override {
        std::vector<AudioOutputDevice> list;
        for (const auto& [index, sink] : sinks_) {
            if (sink.name.empty() || AudioOutputDevice::isInternalUID(sink.name)) continue;
            list.push_back({sink.name, sink.description, transportOf(sink)});
        }
        return list;
    }

    std::vector<AudioInputDevice> inputs() const override {
        std::vector<AudioInputDevice> list;
        for (const auto& [index, source] : sources_)
            if (!source.isMonitor && !source.name.empty() && source.channels > 0)
                list.push_back({source.name, source.description, source.channels});
        return list;
    }

    std::optional<std::string> currentOutputUID() const override {
        if (const Sink* sink = defaultSink()) return sink->name;
        return std::nullopt;
    }

    std::optional<std::string> currentInputUID() const override {
        if (defaultSourceName_.empty()) return std::nullopt;
        return defaultSourceName_;
    }

    bool canMuteOutput() const override { return defaultSink() != nullptr; }

    std::optional<float> outputVolume() const override {
        const Sink* sink = defaultSink();
        return sink ? levelOfChannels(sink->volume) : std::nullopt;
    }

    bool isOutputMuted() const override {
        const Sink* sink = defaultSink();
        return sink && sink->mute;
    }

    void setOutputVolume(float level, Done done) override {
        const Sink* sink = defaultSink();
        if (!sink || !usable()) return failLater(std::move(done));
        const pa_cvolume volume = cvolumeOf(channelsAtLevel(sink->volume, level));
        track(pa_context_set_sink_volume_by_index(context_, sink->index, &volume, &PulseAudioDevices::succeeded,
                                                  answer(std::move(done))));
    }

    void setOutputMuted(bool muted, Done done) override {
        const Sink* sink = defaultSink();
        if (!sink || !usable()) return failLater(std::move(done));
        track(pa_context_set_sink_mute_by_index(context_, sink->index, muted ? 1 : 0, &PulseAudioDevices::succeeded,
                                                answer(std::move(done))));
    }

    void setDefaultOutput(const std::string& uid, Done done) override {
        const bool known =
            std::any_of(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.second.name == uid; });
        if (!known || !usable()) return failLater(std::move(done));
        // Taken into the copy as soon as the server agrees, ahead of its change event, so that a
        // reading right after the answer sees the new default.
        std::weak_ptr<bool> alive = alive_;
        Done adopt = [this, alive, uid, done = std::move(done)](bool ok) {
            if (ok && !alive.expired() && defaultSinkName_ != uid) {
                defaultSinkName_ = uid;
                tell(changeListeners_);
                tell(volumeListeners_);
            }
            if (done) done(ok);
        };
        track(pa_context_set_default_sink(context_, uid.c_str(), &PulseAudioDevices::succeeded,
                                          answer(std::move(adopt))));
    }

    std::vector<std::string> realOutputs(const std::string& uid) const override { return realOutputs(uid, 0); }

    std::vector<AudioStream> streams() const override {
        std::vector<AudioStream> list;
        for (const auto& [index, input] : inputs_) {
            AudioStream stream = input.stream;
            if (auto sink = sinks_.find(input.sink); sink != sinks_.end()) stream.outputUID = sink->second.name;
            list.push_back(std::move(stream));
        }
        return list;
    }

    std::optional<pid_t> checkedProcess(uint32_t streamIndex) const override {
        const auto input = inputs_.find(streamIndex);
        return input == inputs_.end() ? std::nullopt : input->second.checkedPid;
    }

    std::vector<RecordingStream> recordingStreams() const override {
        std::vector<RecordingStream> list;
        for (const auto& [index, recording] : recordings_) {
            RecordingStream stream = recording.stream;
            // The source is looked up at each reading: a stream moved to another input, or an
            // input that came after the stream, is seen as it is now.
            if (auto source = sources_.find(recording.source); source != sources_.end()) {
                stream.sourceName = source->second.name;
                stream.sourceIsMonitor = source->second.isMonitor;
            }
            list.push_back(std::move(stream));
        }
        return list;
    }

    ListenerId observeRecordingStreams(std::function<void()> handler) override {
        return add(recordingListeners_, std::move(handler));
    }

    void setStreamVolume(uint32_t index, const std::vector<uint32_t>& channelVolumes, Done done) override {
        if (!usable() || channelVolumes.empty()) return failLater(std::move(done));
        const pa_cvolume volume = cvolumeOf(channelVolumes);
        if (!pa_cvolume_valid(&volume)) return failLater(std::move(done));
        // The copy takes the new volume at once: a hold that is put back and made again in one go
        // reads the stream's volume as it will be, not as the server last reported it. The
        // server's change event follows; a refused write is corrected by reading the stream again.
        if (auto input = inputs_.find(index); input != inputs_.end())
            input->second.stream.channelVolumes = channelVolumes;
        // Until the server answers, a reading it sent before it took the write would put the old
        // volume back into the copy; such readings keep the copy's volume.
        ++pendingVolumes_[index];
        std::weak_ptr<bool> alive = alive_;
        Done check = [this, alive, index, done = std::move(done)](bool ok) {
            if (!alive.expired()) {
                if (auto pending = pendingVolumes_.find(index);
                    pending != pendingVolumes_.end() && --pending->second <= 0)
                    pendingVolumes_.erase(pending);
                if (!ok && usable())
                    track(pa_context_get_sink_input_info(context_, index, &PulseAudioDevices::inputInfo, this));
            }
            if (done) done(ok);
        };
        track(pa_context_set_sink_input_volume(context_, index, &volume, &PulseAudioDevices::succeeded,
                                               answer(std::move(check))));
    }

    void settle(std::chrono::milliseconds limit) override {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (*outstanding_ > 0 && usable() && std::chrono::steady_clock::now() < end)
            if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }

    ListenerId observeChanges(std::function<void()> handler) override {
        return add(changeListeners_, std::move(handler));
    }
    ListenerId observeVolumes(std::function<void()> handler) override {
        return add(volumeListeners_, std::move(handler));
    }
    ListenerId observeStreams(std::function<void()> handler) override {
        return add(streamListeners_, std::move(handler));
    }
    void removeListener(ListenerId id) override {
        changeListeners_.erase(id);
        volumeListeners_.erase(id);
        streamListeners_.erase(id);
        recordingListeners_.erase(id);
    }

    // Asks the server itself whether the stream is still there, not the main thread's copy: the
    // openings run on the pool.
    std::unique_ptr<Monitor> monitor(uint32_t streamIndex, std::shared_ptr<RenderState> state) override {
        const auto connection = listening();
        if (!connection->usable()) return nullptr;
        auto monitor = std::make_unique<StreamMonitor>(connection, std::move(state));
        if (!monitor->start(streamIndex)) return nullptr;
        return monitor;
    }

    Hearing hear(uint32_t streamIndex, SampleReceiver& receiver) override {
        Hearing hearing;
        hearing.failedStep = "pa_stream_connect_record";
        hearing.error = PA_ERR_CONNECTIONREFUSED;
        const auto connection = listening();
        if (!connection->usable()) return hearing;
        auto listening = std::make_unique<StreamHearing>(connection, receiver);
        hearing = listening->start(streamIndex);
        if (hearing.failedStep.empty()) hearing.handle = std::move(listening);
        return hearing;
    }

    Hearing hearPolled(uint32_t streamIndex, SampleReceiver& receiver) override {
        auto listening = std::make_unique<PolledStreamHearing>(receiver);
        Hearing hearing = listening->open(streamIndex);
        if (!hearing.failedStep.empty()) return hearing;
        hearing.polled = listening.get();
        hearing.handle = std::move(listening);
        return hearing;
    }

    Hearing record(const std::string& source, SampleReceiver& receiver) override {
        Hearing hearing;
        hearing.failedStep = "pa_stream_connect_record";
        hearing.error = PA_ERR_CONNECTIONREFUSED;
        const auto connection = listening();
        if (!connection->usable()) return hearing;
        auto recording = std::make_unique<SourceRecording>(connection, receiver);
        hearing = recording->start(source);
        if (hearing.failedStep.empty()) hearing.handle = std::move(recording);
        return hearing;
    }

    std::unique_ptr<MicrophoneEngine> microphone() override {
        // Asked at the engine's open(), which may run on a worker thread: the listening connection
        // as it is then, made anew when it went away.
        return microphoneOn([this, alive = std::weak_ptr<bool>(alive_)]() -> std::shared_ptr<ListeningConnection> {
            const auto living = alive.lock();
            if (!living || !*living) return std::make_shared<ListeningConnection>(kMicrophoneAnswerLimit);
            return listening(kMicrophoneAnswerLimit);
        });
    }

    Playback playSilence(double seconds) override {
        // Its own connection: the caller is a worker thread, and the listening one belongs to
        // the main thread's calls.
        ListeningConnection connection;
        if (!connection.usable()) return {"pa_context_connect", PA_ERR_CONNECTIONREFUSED};
        return playSilenceOn(connection, seconds);
    }

private:
    using Listeners = std::map<ListenerId, std::function<void()>>;

    struct Answer {
        std::shared_ptr<bool> alive;
        Done done;
        std::shared_ptr<int> outstanding;
    };

    // The listening connection, made anew when the server dropped it; one made now waits at most
    // `limit` for the server when given. The openings of streams and the microphone's start ask
    // for it from the pool; in place, the caller waits.
    std::shared_ptr<ListeningConnection> listening(std::optional<std::chrono::milliseconds> limit = std::nullopt) {
        return monitors_->get(limit);
    }

    // Makes the listening connection on a thread of its own; the main thread only starts it. A
    // making still under way is left to finish; one that comes back after another connection was
    // kept is dropped there.
    void listenAhead() {
        if (aheadRunning_->load()) return;
        if (ahead_.joinable()) ahead_.join();
        aheadRunning_->store(true);
        ahead_ = std::thread([slot = monitors_, running = aheadRunning_] {
            pthread_setname_np(pthread_self(), "listen-ahead");
            slot->get(kAheadAnswerLimit);
            running->store(false);
        });
    }

    const Sink* defaultSink() const {
        for (const auto& [index, sink] : sinks_)
            if (sink.name == defaultSinkName_) return &sink;
        return nullptr;
    }

    std::vector<std::string> realOutputs(const std::string& uid, int depth) const {
        const Sink* found = nullptr;
        for (const auto& [index, sink] : sinks_)
            if (sink.name == uid) found = &sink;
        if (depth > 3 || !found || found->driver.find("combine-sink") == std::string::npos) return {uid};
        std::vector<std::string> slaves;
        if (auto module = modules_.find(found->ownerModule); module != modules_.end()) {
            if (auto list = argument(module->second.argument, "slaves"); list && !list->empty()) {
                size_t at = 0;
                while (at <= list->size()) {
                    const size_t comma = list->find(',', at);
                    std::string name = list->substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                    if (!name.empty()) slaves.push_back(name);
                    if (comma == std::string::npos) break;
                    at = comma + 1;
                }
            } else {
                // A combined output without a list plays into every other output.
                for (const auto& [index, sink] : sinks_)
                    if (sink.name != uid && sink.driver.find("combine-sink") == std::string::npos &&
                        !AudioOutputDevice::isInternalUID(sink.name))
                        slaves.push_back(sink.name);
            }
        }
        if (slaves.empty()) return {uid};
        std::vector<std::string> outputs;
        for (const auto& slave : slaves)
            for (auto& output : realOutputs(slave, depth + 1)) outputs.push_back(std::move(output));
        return outputs;
    }

    bool usable() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

    // Answers a write that could not go out, later on the main thread as a real answer would.
    void failLater(Done done) {
        if (!done) return;
        pa_mainloop_api* api = pa_glib_mainloop_get_api(loop_);
        api->defer_enable(api->defer_new(
                              api,
                              [](pa_mainloop_api* a, pa_defer_event* event, void* userdata) {
                                  a->defer_free(event);
                                  std::unique_ptr<Answer> answer(static_cast<Answer*>(userdata));
                                  if (*answer->alive) answer->done(false);
                              },
                              new Answer{alive_, std::move(done), nullptr}),
                          1);
    }

    // Every write carries its answer; the count of those not yet answered is what settle() waits for.
    Answer* answer(Done done) {
        ++*outstanding_;
        return new Answer{alive_, std::move(done), outstanding_};
    }

    static void succeeded(pa_context*, int success, void* userdata) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(userdata));
        --*answer->outstanding;
        if (answer->done && *answer->alive) answer->done(success != 0);
    }

    void track(pa_operation* operation) {
        if (operation) pa_operation_unref(operation);
    }

    ListenerId add(Listeners& listeners, std::function<void()> handler) {
        const ListenerId id = ++nextListener_;
        listeners.emplace(id, std::move(handler));
        return id;
    }

    void tell(const Listeners& listeners) {
        if (!ready_) return;
        const std::shared_ptr<bool> alive = alive_;
        const Listeners copy = listeners;
        for (const auto& [id, handler] : copy) {
            if (!*alive) return;
            handler();
        }
    }

    void connect() {
        pa_mainloop_api* api = pa_glib_mainloop_get_api(loop_);
        context_ = pa_context_new(api, "Corvane");
        if (!context_) return;
        pa_context_set_state_callback(context_, &PulseAudioDevices::stateChanged, this);
        pa_context_set_subscribe_callback(context_, &PulseAudioDevices::event, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) retryLater();
    }

    void dropContext() {
        if (!context_) return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    // The server went away or never answered: forget its state and try again in a few seconds.
    void retryLater() {
        const bool hadState = ready_;
        dropContext();
        sinks_.clear();
        sources_.clear();
        inputs_.clear();
        recordings_.clear();
        pendingVolumes_.clear();
        modules_.clear();
        defaultSinkName_.clear();
        defaultSourceName_.clear();
        if (hadState) {
            tell(changeListeners_);
            tell(volumeListeners_);
            tell(streamListeners_);
            tell(recordingListeners_);
        }
        ready_ = false;
        if (retry_) return;
        pa_mainloop_api* api = pa_glib_mainloop_get_api(loop_);
        timeval when{};
        gettimeofday(&when, nullptr);
        when.tv_sec += 5;
        retry_ = api->time_new(
            api, &when,
            [](pa_mainloop_api* a, pa_time_event* event, const timeval*, void* userdata) {
                auto* self = static_cast<PulseAudioDevices*>(userdata);
                a->time_free(event);
                self->retry_ = nullptr;
                self->connect();
            },
            this);
    }

    static void stateChanged(pa_context* context, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            const auto mask = static_cast<pa_subscription_mask_t>(
                PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK_INPUT |
                PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_MODULE);
            self->track(pa_context_subscribe(context, mask, nullptr, nullptr));
            self->fillAll();
        } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            self->retryLater();
        }
    }

    // The first copy: every list once; ready when all six have answered.
    void fillAll() {
        pendingLists_ = 6;
        track(pa_context_get_server_info(context_, &PulseAudioDevices::serverInfo, this));
        track(pa_context_get_module_info_list(context_, &PulseAudioDevices::moduleInfo, this));
        track(pa_context_get_sink_info_list(context_, &PulseAudioDevices::sinkInfo, this));
        track(pa_context_get_source_info_list(context_, &PulseAudioDevices::sourceInfo, this));
        track(pa_context_get_sink_input_info_list(context_, &PulseAudioDevices::inputInfo, this));
        track(pa_context_get_source_output_info_list(context_, &PulseAudioDevices::recordingInfo, this));
    }

    void listDone() {
        if (ready_ || pendingLists_ <= 0) return;
        if (--pendingLists_ > 0) return;
        ready_ = true;
        // The listening connection is made now rather than at the first hold, whose first read
        // would otherwise wait for it: on a thread of its own, since a server that stalls after
        // the lists must not hold the main thread.
        listenAhead();
        tell(changeListeners_);
        tell(volumeListeners_);
        tell(streamListeners_);
        tell(recordingListeners_);
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        const std::string name = info ? text(info->default_sink_name) : "";
        const bool changed = name != self->defaultSinkName_;
        self->defaultSinkName_ = name;
        self->defaultSourceName_ = info ? text(info->default_source_name) : "";
        if (!self->ready_) return self->listDone();
        if (changed) {
            self->tell(self->changeListeners_);
            self->tell(self->volumeListeners_);
        }
    }

    static void moduleInfo(pa_context*, const pa_module_info* info, int eol, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        if (eol) return self->listDone();
        if (!info) return;
        self->modules_[info->index] = Module{text(info->name), text(info->argument)};
        if (self->ready_) self->tell(self->changeListeners_);
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        if (eol) return self->listDone();
        if (!info) return;
        Sink sink;
        sink.index = info->index;
        sink.name = text(info->name);
        sink.description = text(info->description);
        sink.driver = text(info->driver);
        sink.api = property(info->proplist, "device.api");
        sink.bus = property(info->proplist, "device.bus");
        sink.formFactor = property(info->proplist, "device.form_factor");
        if (info->active_port) sink.activePort = text(info->active_port->name);
        sink.ownerModule = info->owner_module;
        sink.volume = channelsOf(info->volume);
        sink.mute = info->mute != 0;
        auto previous = self->sinks_.find(sink.index);
        const bool isNew = previous == self->sinks_.end();
        const bool listChanged = isNew || previous->second.name != sink.name ||
                                 previous->second.description != sink.description ||
                                 transportOf(previous->second) != transportOf(sink);
        const bool levelChanged = isNew || previous->second.volume != sink.volume || previous->second.mute != sink.mute;
        self->sinks_[sink.index] = std::move(sink);
        if (!self->ready_) return;
        if (listChanged) self->tell(self->changeListeners_);
        if (levelChanged) self->tell(self->volumeListeners_);
    }

    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        if (eol) return self->listDone();
        if (!info) return;
        self->sources_[info->index] = Source{info->index, text(info->name), text(info->description),
                                             info->monitor_of_sink != PA_INVALID_INDEX, info->channel_map.channels};
        if (self->ready_) {
            self->tell(self->changeListeners_);
            if (self->recordingsOn(info->index)) self->tell(self->recordingListeners_);
        }
    }

    bool recordingsOn(uint32_t source) const {
        return std::any_of(recordings_.begin(), recordings_.end(),
                           [&](const auto& each) { return each.second.source == source; });
    }

    static void recordingInfo(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        if (eol) return self->listDone();
        if (!info) return;
        Recording recording;
        recording.source = info->source;
        recording.stream.index = info->index;
        // What a client says of itself is not believed: only a pid the server verified, or one
        // that checks out against the process table, names the stream's process.
        recording.stream.pid =
            checkedStreamProcess(pidProperty(info->proplist, "pipewire.sec.pid"),
                                 pidProperty(info->proplist, PA_PROP_APPLICATION_PROCESS_ID),
                                 property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY), ::getuid());
        recording.stream.corked = info->corked != 0;
        auto previous = self->recordings_.find(info->index);
        const bool changed = previous == self->recordings_.end() || previous->second.stream != recording.stream ||
                             previous->second.source != recording.source;
        self->recordings_[info->index] = std::move(recording);
        if (self->ready_ && changed) self->tell(self->recordingListeners_);
    }

    static void inputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        if (eol) return self->listDone();
        if (!info) return;
        Input input;
        input.sink = info->sink;
        input.stream.index = info->index;
        const std::string pid = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (!pid.empty()) {
            char* end = nullptr;
            const long value = std::strtol(pid.c_str(), &end, 10);
            if (end && *end == '\0' && value > 0) input.stream.pid = static_cast<pid_t>(value);
        }
        input.checkedPid =
            checkedStreamProcess(pidProperty(info->proplist, "pipewire.sec.pid"), input.stream.pid,
                                 property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY), ::getuid());
        const std::string id = property(info->proplist, PA_PROP_APPLICATION_ID);
        if (!id.empty()) input.stream.appId = id;
        input.stream.appName = property(info->proplist, PA_PROP_APPLICATION_NAME);
        input.stream.runningOutput = info->corked == 0;
        input.stream.channelVolumes = channelsOf(info->volume);
        if (self->pendingVolumes_.contains(info->index))
            if (auto known = self->inputs_.find(info->index); known != self->inputs_.end())
                input.stream.channelVolumes = known->second.stream.channelVolumes;
        self->inputs_[info->index] = std::move(input);
        if (self->ready_) self->tell(self->streamListeners_);
    }

    static void event(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata) {
        auto* self = static_cast<PulseAudioDevices*>(userdata);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
        switch (facility) {
            case PA_SUBSCRIPTION_EVENT_SERVER:
                self->track(pa_context_get_server_info(context, &PulseAudioDevices::serverInfo, self));
                break;
            case PA_SUBSCRIPTION_EVENT_SINK:
                if (!removed) {
                    self->track(pa_context_get_sink_info_by_index(context, index, &PulseAudioDevices::sinkInfo, self));
                } else if (self->sinks_.erase(index)) {
                    self->tell(self->changeListeners_);
                    self->tell(self->volumeListeners_);
                }
                break;
            case PA_SUBSCRIPTION_EVENT_SOURCE:
                if (!removed)
                    self->track(
                        pa_context_get_source_info_by_index(context, index, &PulseAudioDevices::sourceInfo, self));
                else if (self->sources_.erase(index))
                    self->tell(self->changeListeners_);
                break;
            case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
                if (!removed)
                    self->track(pa_context_get_sink_input_info(context, index, &PulseAudioDevices::inputInfo, self));
                else if (self->inputs_.erase(index))
                    self->tell(self->streamListeners_);
                break;
            case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
                if (!removed)
                    self->track(
                        pa_context_get_source_output_info(context, index, &PulseAudioDevices::recordingInfo, self));
                else if (self->recordings_.erase(index))
                    self->tell(self->recordingListeners_);
                break;
            case PA_SUBSCRIPTION_EVENT_MODULE:
                if (!removed)
                    self->track(pa_context_get_module_info(context, index, &PulseAudioDevices::moduleInfo, self));
                else
                    self->modules_.erase(index);
                break;
            default:
                break;
        }
    }

    pa_glib_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<int> outstanding_ = std::make_shared<int>(0);
    bool ready_ = false;
    int pendingLists_ = 0;
    std::string defaultSinkName_;
    std::string defaultSourceName_;
    std::map<uint32_t, Sink> sinks_;
    std::map<uint32_t, Source> sources_;
    std::map<uint32_t, Input> inputs_;
    std::map<uint32_t, Module> modules_;
    std::map<uint32_t, Recording> recordings_;
    std::map<uint32_t, int> pendingVolumes_;  // volume writes per stream not yet answered
    Listeners changeListeners_;
    Listeners volumeListeners_;
    Listeners streamListeners_;
    Listeners recordingListeners_;
    ListenerId nextListener_ = 0;
    std::shared_ptr<ListeningSlot> monitors_ = std::make_shared<ListeningSlot>();
    std::thread ahead_;
    std::shared_ptr<std::atomic<bool>> aheadRunning_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

AudioDevices::Hearing AudioListening::record(const std::string&, SampleReceiver&) {
    Hearing hearing;
    hearing.failedStep = "pa_stream_connect_record";
    hearing.error = PA_ERR_NOTSUPPORTED;
    return hearing;
}

std::unique_ptr<MicrophoneEngine> AudioListening::microphone() { return makePulseMicrophoneEngine(); }

AudioDevices::Playback AudioOutputs::playSilence(double) { return {"pa_stream_connect_playback", PA_ERR_NOTSUPPORTED}; }

AudioDevices::Hearing AudioListening::hear(uint32_t, SampleReceiver&) {
    Hearing hearing;
    hearing.failedStep = "pa_stream_connect_record";
    hearing.error = PA_ERR_NOTSUPPORTED;
    return hearing;
}

std::unique_ptr<AudioDevices> AudioDevices::pulseAudio() { return std::make_unique<PulseAudioDevices>(); }

uint32_t AudioOutputs::volumeAtLevel(double level) {
    if (!std::isfinite(level)) level = 0;
    return static_cast<uint32_t>(std::lround(std::clamp(level, 0.0, 1.0) * PA_VOLUME_NORM));
}

}  // namespace corvane
