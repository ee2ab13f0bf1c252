#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace corvane::test {

// The main thread's loop, sampled by a timer every 20 ms from the pulse's making: the longest gap
// between its start and its ticks, less the time a busy machine kept the thread waiting for a
// processor meanwhile, so that what is left is the thread's own work and its own waits; and its
// ticks, only those while `counted` holds where it is given (a main thread that waited for what a
// test holds would not turn until it let go).
struct LoopPulse {
    explicit LoopPulse(std::function<bool()> counted = {});

    QTimer timer;
    QElapsedTimer clock;
    std::function<bool()> counted;
    std::chrono::nanoseconds waited;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
};

}  // namespace corvane::test
