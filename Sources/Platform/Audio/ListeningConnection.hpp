#pragma once

#include <poll.h>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/subscribe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvane {

// The sound server's listening connection: its own thread runs the server's events, so a busy main
// thread never makes a stream overflow. The streams' monitors and hearings, the recordings of
// inputs and the microphone all run on one of these. Inside the audio layer only.
//
// The server hands a record stream what its input posts, which for an output played by a call
// application asking for low latency is a few milliseconds a time. Reading each piece as it comes
// would wake the thread well over a hundred times a second through a call; instead the thread
// waits at least `pace` between its waits for the server, and reads what came meanwhile at once.
// A thread that takes the lock, or waits for an answer, has the loop run at once. Readers whose
// sound nobody awaits (a call's, heard in long pieces) may let it wait longer: while every reader
// of the connection is such, the pace is the shortest of their waits.
class ListeningConnection {
public:
    static constexpr std::chrono::milliseconds pace{25};
    // The longest a reader's sound waits on the server, whatever the reader asks.
    static constexpr std::chrono::milliseconds slowestPace{200};
    // The listening thread's name, as the system lists it.
    static constexpr const char* threadName = "sound-listen";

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

    // A reader of the connection from now on, whose sound may wait `wait` before it is read (the
    // pace when shorter, or `slowestPace` when longer); an id for removeReader(). Any thread.
    int addReader(std::chrono::milliseconds wait);
    void removeReader(int id);
    // The pace the listening thread keeps now: `pace` with no reader, else the shortest wait.
    std::chrono::milliseconds currentPace();

    // The lock every use of the context and its streams holds; the listening thread holds it while
    // it runs the server's events. Recursive.
    void lock();
    void unlock();
    // With the lock held once, off the listening thread: lets the listening thread run until a
    // callback signals, or for no reason; callers look again at what they wait for.
    void wait();
    // On the listening thread: wakes every wait().
    void signal() { signalled_.notify_all(); }
    // A server callback's `userdata` of a connection, signalled.
    static void signalOf(void* connection) { static_cast<ListeningConnection*>(connection)->signal(); }
    pa_context* context() const { return context_; }

private:
    static void changed(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
    static int pollPaced(pollfd* fds, unsigned long count, int timeout, void* self);
    void run();
    bool onListeningThread() const { return std::this_thread::get_id() == listeningThread_.load(); }

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::thread thread_;
    std::atomic<std::thread::id> listeningThread_{};
    std::recursive_mutex mutex_;
    std::condition_variable_any signalled_;
    // The pace: how many times another thread took the lock, how many wait for an answer now, and
    // when the listening thread last came back from the server.
    std::mutex paceMutex_;
    std::condition_variable hurried_;
    uint64_t takings_ = 0;
    int waiting_ = 0;
    uint64_t takingsSeen_ = 0;
    std::chrono::steady_clock::time_point lastPoll_{};
    bool serverSlow_ = false;  // the server's last news came later than the pace (listening thread)
    int nextReader_ = 0;
    std::map<int, std::chrono::milliseconds> readers_;  // under paceMutex_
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
