#include "Foundation/SerialExecutor.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>

#include "Foundation/Log.hpp"

namespace corvane {

struct SerialExecutor::State {
    State(std::string name, std::shared_ptr<Clock> clock) : name(std::move(name)), clock(std::move(clock)) {}

    // Moves every timer that is due into the ready queue, in deadline order. Called with `mutex` held.
    void collectDueTimers() {
        if (deadlines.empty()) return;
        auto now = clock->now();
        while (!deadlines.empty() && deadlines.begin()->first <= now) {
            auto id = deadlines.begin()->second;
            deadlines.erase(deadlines.begin());
            auto it = timers.find(id);
            if (it != timers.end()) {
                ready.push_back(std::move(it->second.second));
                timers.erase(it);
            }
        }
    }

    const std::string name;
    const std::shared_ptr<Clock> clock;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> ready;
    std::multimap<TimePoint, TimerId> deadlines;
    std::map<TimerId, std::pair<TimePoint, Task>> timers;
    TimerId nextTimer = 1;
    bool stopping = false;
    std::thread::id threadId;
};

SerialExecutor::SerialExecutor(std::string name, std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>(std::move(name), clock ? std::move(clock) : Clock::steady())) {
    // The worker holds the state itself, not the executor: see abandonFromOwnTask().
    thread_ = std::thread([state = state_] {
        ::pthread_setname_np(::pthread_self(), state->name.substr(0, 15).c_str());
        run(state);
    });
    std::lock_guard lock(state_->mutex);
    state_->threadId = thread_.get_id();
}

SerialExecutor::~SerialExecutor() {
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id())
        abandonFromOwnTask();
    else
        shutdown();
}

void SerialExecutor::shutdown() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // On its own thread the loop ends by itself once the running task returns and the queue is empty.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void SerialExecutor::abandonFromOwnTask() {
    // The tasks still queued belong to what is being destroyed right now (they capture it), so
    // none of them may run after this task returns.
    std::deque<Task> dropped;
    std::map<TimerId, std::pair<TimePoint, Task>> droppedTimers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->ready);
        droppedTimers.swap(state_->timers);
        state_->deadlines.clear();
    }
    thread_.detach();
    if (!dropped.empty() || !droppedTimers.empty())
        Log::category(state_->name)
            .notice("destroyed from its own task; dropped " + std::to_string(dropped.size()) + " task(s) and " +
                    std::to_string(droppedTimers.size()) + " timer(s)");
    // `dropped` and `droppedTimers` go here, outside the lock: a task's captures may post elsewhere.
}

void SerialExecutor::post(Task task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        // Timers already due keep their place ahead of this task, however late the worker wakes.
        state_->collectDueTimers();
        state_->ready.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

SerialExecutor::TimerId SerialExecutor::postAt(TimePoint deadline, Task task) {
    TimerId id;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return 0;
        id = state_->nextTimer++;
        state_->timers.emplace(id, std::make_pair(deadline, std::move(task)));
        state_->deadlines.emplace(deadline, id);
    }
    state_->wake.notify_one();
    return id;
}

SerialExecutor::TimerId SerialExecutor::postAfter(double seconds, Task task) {
    return postAt(state_->clock->now() + Clock::duration(seconds), std::move(task));
}

bool SerialExecutor::cancel(TimerId id) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->timers.find(id);
    if (it == state_->timers.end()) return false;
    auto range = state_->deadlines.equal_range(it->second.first);
    for (auto d = range.first; d != range.second; ++d) {
        if (d->second == id) {
            state_->deadlines.erase(d);
            break;
        }
    }
    state_->timers.erase(it);
    return true;
}

size_t SerialExecutor::pendingTimers() const {
    std::lock_guard lock(state_->mutex);
    return state_->timers.size();
}

const std::shared_ptr<Clock>& SerialExecutor::clock() const { return state_->clock; }

bool SerialExecutor::isCurrent() const {
    std::lock_guard lock(state_->mutex);
    return std::this_thread::get_id() == state_->threadId;
}

void SerialExecutor::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->collectDueTimers();
        if (!state->ready.empty()) {
            auto task = std::move(state->ready.front());
            state->ready.pop_front();
            lock.unlock();
            try {
                task();
            } catch (const std::exception& error) {
                Log::category(state->name).error(std::string("a task failed: ") + error.what());
            } catch (...) {
                Log::category(state->name).error("a task failed with an exception that is no std::exception");
            }
            // The task's captures go before the lock is taken again: their destructors may post.
            task = nullptr;
            lock.lock();
            continue;
        }
        if (state->stopping) return;
        if (state->deadlines.empty()) {
            state->wake.wait(lock);
        } else {
            // A copy: cancel() may erase the node while the lock is released during the wait.
            const TimePoint next = state->deadlines.begin()->first;
            state->clock->waitUntil(state->wake, lock, next);
        }
    }
}

}  // namespace corvane
