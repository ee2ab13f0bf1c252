/*
 * Runs posted tasks on one owned thread: post() queues them under the mutex and signals, and
 * loop() takes them one by one until it is told to stop and the queue is empty.
 */
#include "Platform/Accessibility/AccessibilityThread.hpp"

#include <pthread.h>

namespace corvane {

AccessibilityThread::AccessibilityThread(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { loop(); });
}

AccessibilityThread::~AccessibilityThread() {
    {
        std::lock_guard lock(mutex_);
        // Changed under the mutex, so the loop cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

AccessibilityThread& AccessibilityThread::shared() {
    // Never destroyed: elements released while the program exits still find their thread.
    static auto* thread = new AccessibilityThread("corvane-atspi");
    return *thread;
}

void AccessibilityThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void AccessibilityThread::loop() {
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, so a task may itself call post() without a deadlock.
        task();
    }
}

}  // namespace corvane
