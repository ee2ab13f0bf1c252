// One policy decision with an unchanged 200-rule file, for scripts/bench-bridge: the engine as the
// bridge uses it (both files looked at, the risk floor, the rules), timed over many decisions.
//
//   corvane-bench-policy FOLDER      (a private folder; the policy file is written there)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Policy/PolicyEngine.hpp"
#include "Sessions/PermissionRequest.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-bench-policy FOLDER\n");
        return 2;
    }
    const std::filesystem::path file = std::filesystem::path(argv[1]) / "policy.yaml";
    {
        std::ofstream out(file);
        out << "version: 1\nallow:\n";
        for (int i = 0; i < 190; ++i) out << "  - Bash(tool-" << i << " *)\n";
        out << "  - Bash(git status)\ndeny:\n";
        for (int i = 0; i < 9; ++i) out << "  - Bash(danger-" << i << " *)\n";
    }
    const corvane::PolicyEngine engine{corvane::PolicyStore(file)};
    corvane::PermissionRequest request;
    request.id = "bench";
    request.toolName = "Bash";
    request.command = "git status";
    request.target = request.command;
    request.summary = "Run git status";
    if (!engine.plan(request, std::nullopt).verdict.isAllow()) {
        std::fprintf(stderr, "corvane-bench-policy: the request was not allowed\n");
        return 1;
    }
    constexpr int kBatches = 7, kPerBatch = 5000;
    std::vector<double> micros;
    for (int batch = 0; batch < kBatches; ++batch) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < kPerBatch; ++i) (void)engine.plan(request, std::nullopt);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count() /
                         kPerBatch);
    }
    std::sort(micros.begin(), micros.end());
    std::printf("decision_us=%.2f best_us=%.2f\n", micros[micros.size() / 2], micros.front());
    return 0;
}
