/*
 * Measures how long the event loop goes without turning, comparing the clock and the thread's
 * running total of processor waits at each tick.
 */
#include "Support/Services/LoopPulse.hpp"

#include <algorithm>

#include "Support/RunQueueWait.hpp"

namespace corvane::test {

LoopPulse::LoopPulse(std::function<bool()> counted) : counted(std::move(counted)), waited(runQueueWait()) {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
        const qint64 now = clock.elapsed();
        const std::chrono::nanoseconds queued = runQueueWait();
        const qint64 kept = std::chrono::duration_cast<std::chrono::milliseconds>(queued - waited).count();
        waited = queued;
        // Ticks at 100 and 150 ms with 20 ms spent queued give 50 - 20 = 30. The timer's own
        // interval is included, so an idle loop still shows about 20.
        longest = std::max(longest, now - last - kept);
        last = now;
        if (!this->counted || this->counted()) ++ticks;
    });
    clock.start();
    timer.start();
}

}  // namespace corvane::test
