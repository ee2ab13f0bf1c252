#include "Support/RunQueueWait.hpp"

#include <fstream>
#include <string>

namespace corvane::test {

namespace {

std::chrono::nanoseconds waitIn(const std::string& statsFile) {
    // Three numbers: time on a processor, time waiting for one, slices run (all in nanoseconds but
    // the last).
    std::ifstream stats(statsFile);
    long long running = 0, waiting = 0;
    if (!(stats >> running >> waiting)) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(waiting);
}

}  // namespace

std::chrono::nanoseconds runQueueWait() { return waitIn("/proc/thread-self/schedstat"); }

std::chrono::nanoseconds runQueueWait(pid_t process) {
    // A process's main thread has the process's own id.
    const std::string id = std::to_string(process);
    return waitIn("/proc/" + id + "/task/" + id + "/schedstat");
}

}  // namespace corvane::test
