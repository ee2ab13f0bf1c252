#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvane {

// Declares an agent session dead only after a number of consecutive liveness passes that saw its
// process gone, so that one missed look does not end a live session. A plain value; its owner
// feeds it one pass at a time.
struct LivenessTracker {
    int64_t strikesToDeath = 2;
    // Session id → failed observations in a row; no entry when the last one did not fail.
    std::map<std::string, int64_t> misses;

    explicit LivenessTracker(int64_t strikesToDeath) : strikesToDeath(strikesToDeath) {}

    bool operator==(const LivenessTracker&) const = default;

    // Session id → whether its agent process was seen alive on this pass. Returns the ids declared
    // dead on this pass in ascending order. Sessions not observed lose their run of misses.
    std::vector<std::string> update(const std::map<std::string, bool>& observations);
};

}  // namespace corvane
