/*
 * Runs a body on its own thread and lets other threads end its waits early. One mutex and one
 * condition variable serve the stop flag, the wake callback and the end flag. The destructor asks
 * for the stop and joins, so the body must return once its waits report false.
 */
#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"

#include <pthread.h>

namespace corvane {

AudioWorker::AudioWorker(std::shared_ptr<Clock> clock, const char* name, std::function<void(AudioWorker&)> body)
    : clock_(std::move(clock)) {
    thread_ = std::thread([this, name, body = std::move(body)] {
        ::pthread_setname_np(::pthread_self(), name);
        body(*this);
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    });
}

AudioWorker::~AudioWorker() {
    requestStop();
    join();
}

void AudioWorker::requestStop() {
    std::function<void()> wake;
    {
        // The flag is atomic, yet it is set under the mutex: otherwise a waiter between its check
        // and its sleep could miss the notification.
        std::lock_guard lock(mutex_);
        stop_ = true;
        wake = wake_;
    }
    changed_.notify_all();
    // Called without the lock, so the callback may use this worker. Each further stop request
    // calls it again, the destructor's included.
    if (wake) wake();
}

void AudioWorker::onStop(std::function<void()> wake) {
    {
        std::lock_guard lock(mutex_);
        if (!stop_) {
            wake_ = std::move(wake);
            return;
        }
    }
    if (wake) wake();
}

bool AudioWorker::wait(double seconds) {
    std::unique_lock lock(mutex_);
    const auto deadline = clock_->now() + Clock::duration(seconds);
    while (!stop_ && clock_->now() < deadline) clock_->waitUntil(changed_, lock, deadline);
    return !stop_;
}

bool AudioWorker::waitForEnd(double seconds) {
    std::unique_lock lock(mutex_);
    const auto deadline = clock_->now() + Clock::duration(seconds);
    while (!ended_ && clock_->now() < deadline) clock_->waitUntil(changed_, lock, deadline);
    return ended_;
}

bool AudioWorker::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void AudioWorker::join() {
    // A thread cannot join itself, so a call from the body returns at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace corvane
