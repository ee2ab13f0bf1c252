#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "Foundation/Clock.hpp"

namespace corvane {

// One worker thread that runs tasks one at a time in the order they were posted: the form an
// actor takes here. Delayed tasks wait as deadlines on the executor's clock in the same queue (no
// thread per clock), and can be cancelled until they start. A timer whose deadline has passed
// runs before any task posted after that.
//
// A task that throws is logged under the executor's name as category, with the exception's
// message; the worker goes on with the next task.
class SerialExecutor final {
public:
    using Task = std::function<void()>;
    using TimePoint = Clock::TimePoint;
    using TimerId = uint64_t;

    // `name` names the worker thread and is the log category of its tasks' failures.
    explicit SerialExecutor(std::string name = "executor", std::shared_ptr<Clock> clock = Clock::steady());
    // From another thread: finishes the tasks already due, drops pending timers, joins the thread.
    // From one of its own tasks (the executor, or the object that owns it, is destroyed by its own
    // work): it cannot wait for itself, so it drops everything still queued (a submit's future
    // then reports a broken promise) and the worker ends after that task, holding nothing of the
    // destroyed object.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void post(Task task);

    // Runs `work` on the executor and hands its result (or exception) back through a future.
    template <class F>
    auto submit(F work) -> std::future<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        post([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    work();
                    promise->set_value();
                } else {
                    promise->set_value(work());
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return future;
    }

    // 0 once the executor has shut down (the task is dropped).
    TimerId postAt(TimePoint deadline, Task task);
    TimerId postAfter(double seconds, Task task);
    // True when the timer was removed before it ran.
    bool cancel(TimerId id);
    size_t pendingTimers() const;

    const std::shared_ptr<Clock>& clock() const;

    // True on the executor's own thread.
    bool isCurrent() const;

    // Stops taking work; tasks already queued still run. From another thread it waits until they
    // have; from one of its own tasks it returns at once. Called by the destructor.
    void shutdown();

private:
    // Everything the worker touches lives here, shared with it, so that a worker whose executor
    // was destroyed by one of its tasks still finds its queue when that task returns.
    struct State;
    static void run(const std::shared_ptr<State>& state);
    void abandonFromOwnTask();

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace corvane
