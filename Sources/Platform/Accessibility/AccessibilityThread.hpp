#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace corvane {

// A serial executor on a thread of its own: tasks posted from any thread run there one at a time,
// in the order posted. The program's accessibility bus calls all go through shared(), since
// libatspi keeps unguarded global state and must only ever be used from one thread.
class AccessibilityThread {
public:
    explicit AccessibilityThread(std::string name);
    ~AccessibilityThread();  // runs what is queued, then joins
    AccessibilityThread(const AccessibilityThread&) = delete;
    AccessibilityThread& operator=(const AccessibilityThread&) = delete;

    // The program's one thread for the accessibility bus, named "corvane-atspi"; made on first use,
    // it lasts until the program ends.
    static AccessibilityThread& shared();

    void post(std::function<void()> task);
    // Runs `task` there and hands back its result; called on the thread itself it runs at once.
    template <class F>
    auto run(F task) -> std::future<decltype(task())> {
        using Result = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        auto future = packaged->get_future();
        if (isCurrent())
            (*packaged)();
        else
            post([packaged] { (*packaged)(); });
        return future;
    }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& name() const { return name_; }

private:
    void loop();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace corvane
