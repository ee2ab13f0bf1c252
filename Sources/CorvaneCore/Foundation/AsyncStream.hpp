#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

// A thread-safe stream of values: push from any thread, pop on the consumer. Copies share one
// stream. After finish() the consumer drains what is left and then gets nullopt. Unbounded unless
// given a capacity: then a push waits while the stream is full, so a fast producer is held back
// instead of growing memory without end.
template <class T>
class AsyncStream {
public:
    AsyncStream() : state_(std::make_shared<State>()) {}

    void push(T value) const {
        if (pushQuietly(std::move(value))) notifyPushed();
    }

    // A push that does not call the push notification (a waiting pop() still wakes): for a
    // producer that pushes several values and then calls notifyPushed() once. False when the
    // stream had finished and the value was dropped.
    bool pushQuietly(T value) const {
        {
            std::unique_lock lock(state_->mutex);
            state_->room.wait(lock, [&] { return state_->items.size() < state_->capacity || state_->finished; });
            if (state_->finished) return false;
            state_->items.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return true;
    }

    // Calls the push notification, as a push does.
    void notifyPushed() const {
        std::function<void()> notify;
        {
            std::lock_guard lock(state_->mutex);
            notify = state_->onPush;
        }
        if (notify) notify();
    }

    void finish() const {
        std::function<void()> notify;
        {
            std::lock_guard lock(state_->mutex);
            state_->finished = true;
            notify = state_->onPush;
        }
        state_->ready.notify_all();
        state_->room.notify_all();
        if (notify) notify();
    }

    // From now on a push waits while `capacity` values are queued (0: unbounded again).
    void setCapacity(size_t capacity) const {
        std::lock_guard lock(state_->mutex);
        state_->capacity = capacity ? capacity : kUnbounded;
        state_->room.notify_all();
    }

    size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->items.size();
    }

    // Waits up to `timeout` until fewer than `limit` values are queued or the stream is finished;
    // whether that came about.
    template <class Rep, class Period>
    bool waitForRoom(size_t limit, std::chrono::duration<Rep, Period> timeout) const {
        std::unique_lock lock(state_->mutex);
        return state_->room.wait_for(lock, timeout, [&] { return state_->items.size() < limit || state_->finished; });
    }

    // The consumer is done: what is queued is dropped, later pushes are ignored and the producer
    // sees isCancelled(), so that it stops its own work.
    void cancel() const {
        std::function<void()> notify;
        {
            std::lock_guard lock(state_->mutex);
            state_->finished = true;
            state_->cancelled = true;
            state_->items.clear();
            notify = state_->onPush;
        }
        state_->ready.notify_all();
        state_->room.notify_all();
        if (notify) notify();
    }

    bool isCancelled() const {
        std::lock_guard lock(state_->mutex);
        return state_->cancelled;
    }

    bool isFinished() const {
        std::lock_guard lock(state_->mutex);
        return state_->finished;
    }

    // Blocks until a value arrives, the stream is finished and empty, or the consumer is woken.
    std::optional<T> pop() const {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->items.empty() || state_->finished || state_->woken; });
        return takeOrWake(lock);
    }

    template <class Rep, class Period>
    std::optional<T> popFor(std::chrono::duration<Rep, Period> timeout) const {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, timeout,
                               [&] { return !state_->items.empty() || state_->finished || state_->woken; });
        return takeOrWake(lock);
    }

    // Has the consumer's pop() or popFor() give nullopt once the stream is empty, at once or at its
    // next pop if it is not waiting, so that it looks at what it was told besides the values (a
    // stop, a pause asked for) without waking on a clock to look. Values queued come first.
    void wake() const {
        {
            std::lock_guard lock(state_->mutex);
            state_->woken = true;
        }
        state_->ready.notify_all();
    }

    std::optional<T> tryPop() const {
        std::unique_lock lock(state_->mutex);
        return take(lock);
    }

    // Called (on the pushing thread) after every push and at finish: lets an event loop wake up
    // and drain with tryPop().
    void setOnPush(std::function<void()> notify) const {
        std::lock_guard lock(state_->mutex);
        state_->onPush = std::move(notify);
    }

private:
    static constexpr size_t kUnbounded = static_cast<size_t>(-1);

    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::condition_variable room;  // a value was taken, or the stream finished
        size_t capacity = kUnbounded;
        std::deque<T> items;
        bool finished = false;
        bool cancelled = false;
        bool woken = false;
        std::function<void()> onPush;
    };

    std::optional<T> takeOrWake(std::unique_lock<std::mutex>& lock) const {
        if (state_->items.empty()) state_->woken = false;
        return take(lock);
    }

    std::optional<T> take(std::unique_lock<std::mutex>&) const {
        if (state_->items.empty()) return std::nullopt;
        T value = std::move(state_->items.front());
        state_->items.pop_front();
        state_->room.notify_all();
        return value;
    }

    std::shared_ptr<State> state_;
};

}  // namespace corvane
