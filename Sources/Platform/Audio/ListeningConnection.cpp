#include "Platform/Audio/ListeningConnection.hpp"

#include <pulse/error.h>
#include <pulse/introspect.h>

#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

ListeningConnection::ListeningConnection(std::optional<std::chrono::milliseconds> limit) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Corvane levels");
    if (!context_) return;
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* self) { pa_threaded_mainloop_signal(static_cast<ListeningConnection*>(self)->loop_, 0); },
        this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    if (pa_threaded_mainloop_start(loop_) < 0) return;
    started_ = true;
    const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds(0));
    pa_threaded_mainloop_lock(loop_);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            ready_ = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) break;
        if (!limit) {
            pa_threaded_mainloop_wait(loop_);
            continue;
        }
        // With a limit, looks again every few milliseconds, letting the loop's thread run between.
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut_ = true;
            break;
        }
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(loop_);
    }
    pa_threaded_mainloop_unlock(loop_);
}

ListeningConnection::~ListeningConnection() {
    if (started_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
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
        pa_threaded_mainloop* loop;
        Output output;
    } query{loop_, {}};
    auto wait = [&](pa_operation* operation) {
        if (!operation) return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(operation);
    };
    wait(pa_context_get_sink_input_info(
        context_, streamIndex,
        [](pa_context*, const pa_sink_input_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info) q->output.index = info->sink;
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (query.output.index == PA_INVALID_INDEX) return std::nullopt;
    wait(pa_context_get_sink_info_by_index(
        context_, query.output.index,
        [](pa_context*, const pa_sink_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info && info->monitor_source_name) {
                q->output.monitor = info->monitor_source_name;
                q->output.rate = info->sample_spec.rate;
            }
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (query.output.monitor.empty()) return std::nullopt;
    return query.output;
}

std::optional<ListeningConnection::Output> ListeningConnection::source(const std::string& name) {
    struct Query {
        pa_threaded_mainloop* loop;
        Output output;
    } query{loop_, {}};
    pa_operation* operation = pa_context_get_source_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_source_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info && info->name) {
                q->output.index = info->index;
                q->output.monitor = info->name;
                q->output.rate = info->sample_spec.rate;
            }
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query);
    if (!operation) return std::nullopt;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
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
        [](pa_context*, int, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
    if (!operation) return id;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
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
