#include "Foundation/SerialExecutor.hpp"

#include <pthread.h>

namespace corvane {

SerialExecutor::SerialExecutor(std::string name) {
    thread_ = std::thread([this, name = std::move(name)] {
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        run();
    });
    std::lock_guard lock(mutex_);
    threadId_ = thread_.get_id();
}

SerialExecutor::~SerialExecutor() { shutdown(); }

void SerialExecutor::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        if (std::this_thread::get_id() == thread_.get_id())
            thread_.detach();  // shut down from its own task: the loop ends after this task
        else
            thread_.join();
    }
}

void SerialExecutor::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        ready_.push_back(std::move(task));
    }
    wake_.notify_one();
}

SerialExecutor::TimerId SerialExecutor::postAt(Clock::time_point deadline, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return 0;
        id = nextTimer_++;
        timers_.emplace(id, std::make_pair(deadline, std::move(task)));
        deadlines_.emplace(deadline, id);
    }
    wake_.notify_one();
    return id;
}

SerialExecutor::TimerId SerialExecutor::postAfter(double seconds, Task task) {
    auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    return postAt(Clock::now() + delay, std::move(task));
}

bool SerialExecutor::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    auto range = deadlines_.equal_range(it->second.first);
    for (auto d = range.first; d != range.second; ++d) {
        if (d->second == id) {
            deadlines_.erase(d);
            break;
        }
    }
    timers_.erase(it);
    return true;
}

size_t SerialExecutor::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

bool SerialExecutor::isCurrent() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == threadId_;
}

void SerialExecutor::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Move every timer that is due into the ready queue, in deadline order.
        auto now = Clock::now();
        while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
            auto id = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            auto it = timers_.find(id);
            if (it != timers_.end()) {
                ready_.push_back(std::move(it->second.second));
                timers_.erase(it);
            }
        }
        if (!ready_.empty()) {
            auto task = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            try {
                task();
            } catch (...) {
                // A task's failure is its own; the executor goes on.
            }
            lock.lock();
            continue;
        }
        if (stopping_) return;
        if (deadlines_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: cancel() may erase the node while the lock is released during the wait.
            const Clock::time_point next = deadlines_.begin()->first;
            wake_.wait_until(lock, next);
        }
    }
}

}  // namespace corvane
