/*
 * Holds the shared count of sent events in one atomic.
 */
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"

#include <atomic>

namespace corvane::synthetickeys {
namespace {
std::atomic<unsigned> pending{0};
}

void noteSent(unsigned events) { pending.fetch_add(events); }

bool takeOne() {
    unsigned now = pending.load();
    // A failed exchange reloads `now`, so zero ends the loop.
    while (now > 0)
        if (pending.compare_exchange_weak(now, now - 1)) return true;
    return false;
}

}  // namespace corvane::synthetickeys
