#pragma once

#include <chrono>
#include <functional>

namespace corvane {

// Threads that nobody joins (a decoder's teardown, a feed that ends when its stream closes), all
// counted in one place. The program waits for them before it goes: a thread still freeing a
// decoder or posting to the application object while exit() tears down the program's objects
// corrupts the heap.
class BackgroundWork {
public:
    // Runs `task` on a thread of its own. It counts as running until the task has returned and
    // everything it captured is gone.
    static void start(std::function<void()> task);
    // Waits until none runs, at most `timeout`; whether none does.
    static bool waitForAll(std::chrono::milliseconds timeout);
    static int running();
};

}  // namespace corvane
