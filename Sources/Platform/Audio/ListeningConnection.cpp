#include "Platform/Audio/ListeningConnection.hpp"

#include <pthread.h>
#include <pulse/error.h>
#include <pulse/introspect.h>

#include <algorithm>
#include <vector>

namespace corvane {

ListeningConnection::ListeningConnection(std::optional<std::chrono::milliseconds> limit) {
    loop_ = pa_mainloop_new();
    if (!loop_) return;
    pa_mainloop_set_poll_func(loop_, &ListeningConnection::pollPaced, this);
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Corvane levels");
    if (!context_) return;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { signalOf(self); }, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    thread_ = std::thread([this] { run(); });
    started_ = true;
    const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds(0));
    lock();
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            ready_ = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) break;
        if (!limit) {
            wait();
            continue;
        }
        // With a limit, looks again every few milliseconds, letting the loop's thread run between.
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut_ = true;
            break;
        }
        unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lock();
    }
    unlock();
}

ListeningConnection::~ListeningConnection() {
    if (started_) {
        lock();
        pa_mainloop_quit(loop_, 0);
        unlock();
        thread_.join();
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
}

void ListeningConnection::run() {
    listeningThread_ = std::this_thread::get_id();
    pthread_setname_np(pthread_self(), threadName);
    std::lock_guard guard(mutex_);
    int result = 0;
    pa_mainloop_run(loop_, &result);
}

void ListeningConnection::lock() {
    if (!onListeningThread()) {
        {
            std::lock_guard guard(paceMutex_);
            ++takings_;
        }
        hurried_.notify_one();
    }
    mutex_.lock();
}

void ListeningConnection::unlock() { mutex_.unlock(); }

void ListeningConnection::wait() {
    {
        std::lock_guard guard(paceMutex_);
        ++waiting_;
    }
    hurried_.notify_one();
    signalled_.wait(mutex_);
    std::lock_guard guard(paceMutex_);
    --waiting_;
}

// The loop's wait for the server, with the lock let go meanwhile. What is ready is taken at once
// (the loop reads one packet of a socket a time); a wait that would sleep begins `pace` after the
// last one ended, or at once when another thread took the lock or waits for an answer since.
// A server that posts less often than the pace (the wave's level, a piece every 50 ms) would find
// the thread woken twice a piece, once for the pace and once for the piece: while the pieces come
// later than the pace, the thread waits for them alone.
int ListeningConnection::pollPaced(pollfd* fds, unsigned long count, int timeout, void* userdata) {
    auto* self = static_cast<ListeningConnection*>(userdata);
    int result = ::poll(fds, count, 0);
    if (result != 0 || timeout == 0) return result;
    self->mutex_.unlock();
    const auto now = std::chrono::steady_clock::now();
    const auto paced = self->currentPace();
    if (!self->serverSlow_) {
        auto due = self->lastPoll_ + paced;
        if (timeout > 0) due = std::min(due, now + std::chrono::milliseconds(timeout));
        std::unique_lock guard(self->paceMutex_);
        self->hurried_.wait_until(guard, due,
                                  [self] { return self->waiting_ > 0 || self->takings_ != self->takingsSeen_; });
        self->takingsSeen_ = self->takings_;
    }
    if (timeout > 0) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - now);
        timeout = std::max(0, timeout - static_cast<int>(waited.count()));
    }
    const auto asked = std::chrono::steady_clock::now();
    result = ::poll(fds, count, timeout);
    const auto polled = std::chrono::steady_clock::now();
    // Only what the server sent counts (a timer of the loop's own ends a wait on no news): it was
    // slow when the thread had to wait for it, and longer than the pace.
    if (result > 0)
        self->serverSlow_ = polled - asked > std::chrono::milliseconds(1) && polled - self->lastPoll_ >= paced;
    self->lastPoll_ = polled;
    self->mutex_.lock();
    return result;
}

int ListeningConnection::addReader(std::chrono::milliseconds wait) {
    std::lock_guard guard(paceMutex_);
    const int id = ++nextReader_;
    readers_.emplace(id, std::clamp(wait, pace, slowestPace));
    return id;
}

void ListeningConnection::removeReader(int id) {
    std::lock_guard guard(paceMutex_);
    readers_.erase(id);
}

std::chrono::milliseconds ListeningConnection::currentPace() {
    std::lock_guard guard(paceMutex_);
    if (readers_.empty()) return pace;
    auto shortest = slowestPace;
    for (const auto& [id, wait] : readers_) shortest = std::min(shortest, wait);
    return shortest;
}

bool ListeningConnection::usable() {
    if (!ready_) return false;
    std::lock_guard guard(*this);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

std::string ListeningConnection::failure() {
    if (!loop_) return "the sound server's loop could not be made";
    if (!context_) return "the sound server's connection could not be made";
    if (timedOut_) return "the sound server did not answer";
    std::lock_guard guard(*this);
    return pa_strerror(pa_context_errno(context_));
}

std::optional<ListeningConnection::Output> ListeningConnection::outputOf(uint32_t streamIndex) {
    struct Query {
        ListeningConnection* connection;
        Output output;
    } query{this, {}};
    auto finish = [&](pa_operation* operation) {
        if (!operation) return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
        pa_operation_unref(operation);
    };
    finish(pa_context_get_sink_input_info(
        context_, streamIndex,
        [](pa_context*, const pa_sink_input_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info) q->output.index = info->sink;
            q->connection->signal();
        },
        &query));
    if (query.output.index == PA_INVALID_INDEX) return std::nullopt;
    finish(pa_context_get_sink_info_by_index(
        context_, query.output.index,
        [](pa_context*, const pa_sink_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info && info->monitor_source_name) {
                q->output.monitor = info->monitor_source_name;
                q->output.rate = info->sample_spec.rate;
            }
            q->connection->signal();
        },
        &query));
    if (query.output.monitor.empty()) return std::nullopt;
    return query.output;
}

std::optional<ListeningConnection::Output> ListeningConnection::source(const std::string& name) {
    struct Query {
        ListeningConnection* connection;
        Output output;
    } query{this, {}};
    pa_operation* operation = pa_context_get_source_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_source_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info && info->name) {
                q->output.index = info->index;
                q->output.monitor = info->name;
                q->output.rate = info->sample_spec.rate;
            }
            q->connection->signal();
        },
        &query);
    if (!operation) return std::nullopt;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
    pa_operation_unref(operation);
    if (query.output.monitor.empty()) return std::nullopt;
    return query.output;
}

int ListeningConnection::watch(Watcher watcher) {
    const int id = ++nextWatcher_;
    watchers_.emplace(id, std::move(watcher));
    if (subscribed_ || !context_) return id;
    subscribed_ = true;
    pa_context_set_subscribe_callback(context_, &ListeningConnection::changed, this);
    pa_operation* operation = pa_context_subscribe(
        context_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE),
        [](pa_context*, int, void* self) { signalOf(self); }, this);
    if (!operation) return id;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
    pa_operation_unref(operation);
    return id;
}

void ListeningConnection::unwatch(int id) { watchers_.erase(id); }

void ListeningConnection::changed(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* userdata) {
    auto* self = static_cast<ListeningConnection*>(userdata);
    // A watcher may unwatch from its handler: each is looked up again before it is called.
    std::vector<int> ids;
    for (const auto& [id, watcher] : self->watchers_) ids.push_back(id);
    for (int id : ids)
        if (auto found = self->watchers_.find(id); found != self->watchers_.end()) {
            Watcher watcher = found->second;
            watcher(type, index);
        }
}

}  // namespace corvane
