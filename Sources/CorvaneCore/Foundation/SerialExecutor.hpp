#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <thread>
#include <type_traits>

namespace corvane {

// One worker thread that runs tasks one at a time in the order they were posted: the form an
// actor takes here. Delayed tasks wait as deadlines in the same queue (no thread per clock), and
// can be cancelled until they start.
class SerialExecutor final {
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;

    explicit SerialExecutor(std::string name = "executor");
    ~SerialExecutor();  // finishes the tasks already due, drops pending timers, joins the thread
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

    TimerId postAt(Clock::time_point deadline, Task task);
    TimerId postAfter(double seconds, Task task);
    // True when the timer was removed before it ran.
    bool cancel(TimerId id);
    size_t pendingTimers() const;

    // True on the executor's own thread.
    bool isCurrent() const;

    // Stops taking work; tasks already queued still run. Called by the destructor.
    void shutdown();

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> ready_;
    std::multimap<Clock::time_point, TimerId> deadlines_;
    std::map<TimerId, std::pair<Clock::time_point, Task>> timers_;
    TimerId nextTimer_ = 1;
    bool stopping_ = false;
    std::thread::id threadId_;
    std::thread thread_;
};

}  // namespace corvane
