// The processor time the policy engine takes to plan commands of 400,000 characters in the shapes
// that make its steps work hardest, for scripts/bench-policy. Each shape's figure (the best of
// three plans, on this thread's processor clock) is printed beside its goal, under a second; the
// exit status is 1 when a goal is missed. Not a test: a busy machine stretches it.
//
//   corvane-bench-huge-commands

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HugeCommands.hpp"
#include "Policy/PolicyEngine.hpp"
#include "PolicyTestSupport.hpp"

namespace {

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

int main() {
    char folder[] = "/tmp/cvbench-policy.XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("corvane-bench-huge-commands: mkdtemp");
        return 2;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / "policy.yaml";
    std::ofstream(file) << corvane::test::hugeCommandsPolicy();
    const corvane::PolicyEngine engine{corvane::PolicyStore(file)};
    constexpr double kGoal = 1.0;
    bool met = true;
    for (const auto& command : corvane::test::hugeCommands()) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            const double started = threadSeconds();
            (void)engine.plan(corvane::test::shellRequest(command), std::nullopt);
            best = std::min(best, threadSeconds() - started);
        }
        met = met && best < kGoal;
        std::string shown = command.substr(0, 20);
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
        std::printf("%-22s %7zu chars  %8.3f s of processor  (goal < %.1f s)  %s\n", ("\"" + shown + "\"").c_str(),
                    command.size(), best, kGoal, best < kGoal ? "ok" : "MISSED");
    }
    std::filesystem::remove_all(folder);
    return met ? 0 : 1;
}
