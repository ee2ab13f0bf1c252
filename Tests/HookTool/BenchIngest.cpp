// What the bridge's socket thread does with one realistic gate before any policy is asked, for
// scripts/bench-bridge: the envelope line read, the agent's payload decoded into events. Run under
// callgrind it gives instructions per call, which a busy machine does not blur.
//
//   corvane-bench-ingest COUNT

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchCalls.hpp"
#include "Integrations/AgentRegistry.hpp"

int main(int argc, char** argv) {
    long count = argc == 2 ? std::atol(argv[1]) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: corvane-bench-ingest COUNT\n");
        return 2;
    }
    const auto registry = corvane::AgentRegistry::builtIn();
    const auto integration = registry.integration("claude-code");
    const std::string lines =
        corvane::bench::hookCall("PreToolUse", corvane::bench::realisticGate("bench-gate-0"), true);
    size_t events = 0;
    const auto started = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        std::string buffer = lines;
        for (const auto& envelope : corvane::BridgeCodec::drainLines<corvane::BridgeEnvelope>(buffer))
            if (const auto* payload = envelope.asHookPayload())
                events += integration->decodeEvents(payload->payload, corvane::HookContext::from(*payload)).size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("calls=%ld events=%zu us_per_call=%.2f\n", count, events, seconds * 1e6 / static_cast<double>(count));
    return events == static_cast<size_t>(count) ? 0 : 1;
}
