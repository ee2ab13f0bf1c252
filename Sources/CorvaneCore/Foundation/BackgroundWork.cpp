#include "Foundation/BackgroundWork.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

namespace {

struct Tally {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

// Never destroyed: a thread still ending while the program's statics go finds it intact.
Tally& tally() {
    static auto* shared = new Tally;
    return *shared;
}

}  // namespace

void BackgroundWork::start(std::function<void()> task) {
    Tally& counts = tally();
    {
        std::lock_guard lock(counts.mutex);
        ++counts.running;
    }
    try {
        std::thread([task = std::move(task), &counts]() mutable {
            try {
                task();
            } catch (...) {
                // A task's failure is its own; it still counts as ended.
            }
            // The captures go before the count drops: they may hold a decoder or a handler.
            task = nullptr;
            {
                std::lock_guard lock(counts.mutex);
                --counts.running;
            }
            counts.idle.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard lock(counts.mutex);
        --counts.running;
        throw;
    }
}

bool BackgroundWork::waitForAll(std::chrono::milliseconds timeout) {
    Tally& counts = tally();
    std::unique_lock lock(counts.mutex);
    return counts.idle.wait_for(lock, timeout, [&] { return counts.running == 0; });
}

int BackgroundWork::running() {
    Tally& counts = tally();
    std::lock_guard lock(counts.mutex);
    return counts.running;
}

}  // namespace corvane
