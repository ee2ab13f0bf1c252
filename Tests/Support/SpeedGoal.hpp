#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace corvane::test {

// How fast a test's scenario runs, measured only where the scenario is built as a bench (with
// CORVANE_BENCH_GOALS, by a scripts/bench-* script): there the time from construction to reached()
// is printed beside its goal and a missed goal fails the bench. In a test it is neither measured
// nor checked, since a busy machine stretches it; the test checks the scenario's outcome alone.
class SpeedGoal {
public:
    SpeedGoal(const char* what, std::chrono::duration<double> goal) : what_(what), goal_(goal) {
#ifdef CORVANE_BENCH_GOALS
        started_ = std::chrono::steady_clock::now();
#endif
    }

    void reached() {
#ifdef CORVANE_BENCH_GOALS
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started_;
        const bool met = took < goal_;
        std::printf("%s: %.2f s  (goal < %.0f s)  %s\n", what_, took.count(), goal_.count(), met ? "ok" : "MISSED");
        EXPECT_TRUE(met) << what_ << " took " << took.count() << " s";
#endif
    }

private:
    [[maybe_unused]] const char* what_;
    [[maybe_unused]] std::chrono::duration<double> goal_;
#ifdef CORVANE_BENCH_GOALS
    std::chrono::steady_clock::time_point started_;
#endif
};

}  // namespace corvane::test
