#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Foundation/Date.hpp"

class QObject;

namespace corvane {

// The island's time: the current date and single-shot wake-ups on the main thread. The app uses the
// wall clock and the event loop; tests advance a clock by hand.
class IslandClock {
public:
    // A pending wake-up. Dropping the handle or calling cancel() keeps the callback from running.
    class Task {
    public:
        explicit Task(std::shared_ptr<bool> cancelled, std::function<void()> disarm = {})
            : cancelled_(std::move(cancelled)), disarm_(std::move(disarm)) {}
        ~Task() { cancel(); }
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;
        void cancel() {
            *cancelled_ = true;
            if (auto disarm = std::exchange(disarm_, {})) disarm();
        }

    private:
        std::shared_ptr<bool> cancelled_;
        std::function<void()> disarm_;
    };

    virtual ~IslandClock() = default;
    virtual Date now() const = 0;
    // Runs `callback` once after `seconds` unless the returned task is cancelled or gone first.
    std::unique_ptr<Task> after(double seconds, std::function<void()> callback);
    // Runs `tick` once a frame, from a frame from now until the returned task is cancelled or gone.
    // The app ticks on the beat its animations step by, so a tick comes between two frames and
    // never while one is being painted; this default ticks every `frame` seconds.
    virtual std::unique_ptr<Task> everyFrame(std::function<void()> tick);
    static constexpr double frame = 0.016;

    // The wall clock with Qt timers owned by `context`: a callback never outlives it.
    static std::unique_ptr<IslandClock> eventLoop(QObject* context);

protected:
    virtual void schedule(double seconds, std::function<void()> callback) = 0;
    // As schedule(), returning what takes the wake-up back, so that a cancelled one does not wake the
    // thread for nothing; by default nothing is taken back and the cancelled callback is skipped.
    virtual std::function<void()> scheduleDisarmable(double seconds, std::function<void()> callback) {
        schedule(seconds, std::move(callback));
        return {};
    }
};

}  // namespace corvane
