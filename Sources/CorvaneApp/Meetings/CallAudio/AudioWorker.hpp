#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Foundation/Clock.hpp"

namespace corvane {

// A worker thread that stops on request: its body waits only through wait(), which reads the
// given clock and returns early (false) once a stop was asked for.
class AudioWorker {
public:
    AudioWorker(std::shared_ptr<Clock> clock, std::function<void(AudioWorker&)> body)
        : AudioWorker(std::move(clock), "call-audio", std::move(body)) {}
    // `name` is the thread's, as tools that list threads show it (at most 15 bytes).
    AudioWorker(std::shared_ptr<Clock> clock, const char* name, std::function<void(AudioWorker&)> body);
    ~AudioWorker();  // asks it to stop and joins it
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    void requestStop();
    bool stopRequested() const { return stop_.load(); }
    // Called (on the stopping thread) when a stop is asked for, or at once when one was already:
    // a body that sleeps on a stream until sound comes wakes that stream here, rather than looking
    // at the stop on a clock.
    void onStop(std::function<void()> wake);
    // Waits `seconds` on the clock; false when a stop was asked for (before or meanwhile).
    bool wait(double seconds);
    // Waits until the body has returned, at most `seconds` on the clock; whether it has.
    bool waitForEnd(double seconds);
    bool ended() const;
    void join();

private:
    std::shared_ptr<Clock> clock_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    std::function<void()> wake_;
    std::thread thread_;
};

}  // namespace corvane
