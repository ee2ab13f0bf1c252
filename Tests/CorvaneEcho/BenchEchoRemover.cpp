// The echo remover's processor time over a two-hour call with gaps, for scripts/bench-echo: the
// stream EchoStreamTests bounds in memory, timed on the process's processor clock. The figure is
// printed beside its goal (under 5 % of the call's length); the exit status is 1 when it is missed.
// Not a test: a busy machine stretches it.
//
//   corvane-bench-echo-remover [MINUTES]      (default: 120, the test's call)

#include <cstdio>
#include <string>

#include "EchoLongStream.hpp"

int main(int argc, char** argv) {
    corvane::test::LongCall call;
    if (argc > 1) call.minutes = std::stoul(argv[1]);
    const auto cost = corvane::test::streamLongCall(call, true);
    const double seconds = cost.processorSeconds.value_or(0);
    const double length = double(call.minutes * 60);
    const bool met = seconds < 0.05 * length && cost.returned == cost.given;
    std::printf("%zu-minute call with gaps: %.1f s of processor time, %.2f %% of the call  (goal < 5 %%)  %s\n",
                call.minutes, seconds, 100 * seconds / length, met ? "ok" : "MISSED");
    if (cost.returned != cost.given) std::printf("  %zu samples given, %zu handed back\n", cost.given, cost.returned);
    return met ? 0 : 1;
}
