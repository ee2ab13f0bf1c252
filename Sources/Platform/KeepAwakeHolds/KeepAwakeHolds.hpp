#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace corvane {

// The two functions through which every keep-awake hold is made and let go. A hold either keeps
// the computer from sleeping when idle (`systemSleep`) or, in addition, keeps the screen from
// blanking (`displaySleep`). `create` answers a result code (0 held, 1 no logind, 2 refused, 3 no
// answer in time) and the hold's id; `release` answers 0 or a failure code. Main thread only.
struct KeepAwakeHolds {
    enum class Kind { systemSleep, displaySleep };

    std::function<std::pair<int32_t, uint32_t>(Kind kind, const std::string& name)> create;
    std::function<int32_t(uint32_t id)> release;

    // The names of the system's call behind a kind, for the controls log.
    static std::string callName(Kind kind);

    // Holds that succeed and hold nothing, for pictures of canned states.
    static KeepAwakeHolds none();
};

}  // namespace corvane
