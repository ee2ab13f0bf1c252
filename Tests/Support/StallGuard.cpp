/*
 * Runs release on a thread that sleeps until end() or the time limit, whichever comes first.
 */
#include "Support/StallGuard.hpp"

namespace corvane::test {

StallGuard::StallGuard(std::chrono::milliseconds longest, std::function<void()> release)
    : thread_([this, longest, release = std::move(release)] {
          {
              std::unique_lock lock(mutex_);
              over_.wait_for(lock, longest, [this] { return done_; });
          }
          release();
      }) {}

StallGuard::~StallGuard() { end(); }

void StallGuard::end() {
    {
        // Setting done_ under the mutex keeps the wake-up from being missed between check and
        // sleep.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    over_.notify_all();
    if (thread_.joinable()) thread_.join();
}

}  // namespace corvane::test
