/*
 * Counts consecutive misses per session and reports those that reach the limit.
 */
#include "SessionTexts/LivenessTracker.hpp"

namespace corvane {

std::vector<std::string> LivenessTracker::update(const std::map<std::string, bool>& observations) {
    std::map<std::string, int64_t> next;
    std::vector<std::string> dead;
    for (const auto& [id, alive] : observations) {
        if (alive) continue;
        auto previous = misses.find(id);
        int64_t count = (previous == misses.end() ? 0 : previous->second) + 1;
        if (count >= strikesToDeath)
            dead.push_back(id);
        else
            next.emplace(id, count);
    }
    // Only ids missed on this pass and still below the limit are carried over, so being seen
    // alive, unobserved or declared dead clears the count.
    misses = std::move(next);
    return dead;  // the map's order is already ascending
}

}  // namespace corvane
