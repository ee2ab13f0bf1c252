/*
 * Gives the log text for a kind of hold, and a pair of functions that succeed without calling the
 * system.
 */
#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

#include <memory>

namespace corvane {

std::string KeepAwakeHolds::callName(Kind kind) {
    return kind == Kind::displaySleep ? "Inhibit(sleep:idle, screen saver)" : "Inhibit(sleep:idle)";
}

KeepAwakeHolds KeepAwakeHolds::none() {
    // Shared by copies of `create`, so ids run on: 1, 2, 3.
    auto next = std::make_shared<uint32_t>(0);
    KeepAwakeHolds holds;
    holds.create = [next](Kind, const std::string&) { return std::pair<int32_t, uint32_t>(0, ++*next); };
    holds.release = [](uint32_t) { return 0; };
    return holds;
}

}  // namespace corvane
