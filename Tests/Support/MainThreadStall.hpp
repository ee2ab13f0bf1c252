#pragma once

// What the main-thread benches share: a timer on the main thread that measures how late it fires,
// so a bench can print the longest stall of the main thread beside its goal, and a way to run the
// event loop until a state holds.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace corvane::test {

inline constexpr double stallGoalMs = 100;
inline constexpr int stallTickMs = 5;

// The longest wait of the main thread beyond the probe's own interval since the last reset.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(stallTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double gap = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            clock_.restart();
            longest_ = std::max(longest_, gap - stallTickMs);
        });
        clock_.start();
        timer_.start();
    }
    double take() {
        const double longest = longest_;
        longest_ = 0;
        return longest;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

// Runs the event loop until `done` holds (checked every 10 ms), then for `settle` ms more.
inline bool runUntil(const std::function<bool()>& done, int settle, int deadline = 600000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > deadline) return false;
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 10) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < settle) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return true;
}

}  // namespace corvane::test
