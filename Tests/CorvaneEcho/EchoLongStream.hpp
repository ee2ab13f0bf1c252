#pragma once

#include <cstddef>
#include <optional>

namespace corvane::test {

// The shape of a long call: `minutes` in all; the speakers play for the first `playing` minutes,
// then go silent (no chunks at all) until minute `silentUntil`, then play `playing` minutes more;
// after that the tap sends silence with gaps of 2 s every ten minutes.
struct LongCall {
    std::size_t minutes = 120;
    std::size_t playing = 2;
    std::size_t silentUntil = 62;
};

// What the echo remover held at most over the call and what it gave back, and, when the run was
// timed, the processor time the whole stream took. The tests check the bounds; scripts/bench-echo
// checks the processor time.
struct LongCallCost {
    std::size_t given = 0;     // microphone samples given
    std::size_t returned = 0;  // samples handed back, with those of finish()
    std::size_t mostReference = 0;
    std::size_t mostHistory = 0;
    std::size_t mostPending = 0;
    std::optional<double> processorSeconds;
};

LongCallCost streamLongCall(const LongCall& call, bool timed);

}  // namespace corvane::test
