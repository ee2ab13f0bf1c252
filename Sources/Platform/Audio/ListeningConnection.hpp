#pragma once

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

// The sound server's listening connection: its own thread runs the server's events, so a busy main
// thread never makes a stream overflow. The streams' monitors and hearings, the recordings of
// inputs and the microphone all run on one of these. Inside the audio layer only.
class ListeningConnection {
public:
    // Connects to the server named by the environment and waits until it is ready or refused, or
    // at most `limit` when given: a server that never answers must not hold the caller.
    explicit ListeningConnection(std::optional<std::chrono::milliseconds> limit = std::nullopt);
    ~ListeningConnection();
    ListeningConnection(const ListeningConnection&) = delete;
    ListeningConnection& operator=(const ListeningConnection&) = delete;

    bool usable();
    // The server's words for why the connection is not usable.
    std::string failure();

    // An output or input as the server tells it: its index, the name of what a record stream
    // connects to (an output's monitor, or the input itself) and its rate.
    struct Output {
        uint32_t index = PA_INVALID_INDEX;
        std::string monitor;
        uint32_t rate = 0;
    };
    // The output a stream plays into now, asked of the server itself (the main connection's copy
    // may not have heard of a move yet). Called with the lock held.
    std::optional<Output> outputOf(uint32_t streamIndex);
    // An input by name (the server resolves "@DEFAULT_MONITOR@" and the like): its own name in
    // `monitor` and its rate. Called with the lock held.
    std::optional<Output> source(const std::string& name);

    // The server's changes of its defaults and of its inputs, handed to `watcher` on the listening
    // thread with the lock held, until unwatch(). Called with the lock held.
    using Watcher = std::function<void(pa_subscription_event_type_t type, uint32_t index)>;
    int watch(Watcher watcher);
    void unwatch(int id);

    pa_threaded_mainloop* loop() const { return loop_; }
    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    pa_context* context() const { return context_; }

private:
    static void changed(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool started_ = false;
    bool ready_ = false;
    bool timedOut_ = false;
    bool subscribed_ = false;
    int nextWatcher_ = 0;
    std::map<int, Watcher> watchers_;
};

class MicrophoneEngine;

// Where a microphone engine records: asked once, at the engine's open(), on the main thread.
using MicrophoneConnection = std::function<std::shared_ptr<ListeningConnection>()>;
// The microphone engine on the listening connection `connect` gives.
std::unique_ptr<MicrophoneEngine> microphoneOn(MicrophoneConnection connect);

}  // namespace corvane
