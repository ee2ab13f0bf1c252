#include "Support/RunQueueWait.hpp"

#include <fstream>

namespace corvane::test {

std::chrono::nanoseconds runQueueWait() {
    // Three numbers: time on a processor, time waiting for one, slices run (all in nanoseconds but
    // the last).
    std::ifstream stats("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    if (!(stats >> running >> waiting)) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(waiting);
}

}  // namespace corvane::test
