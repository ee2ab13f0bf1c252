#pragma once

#include <string_view>

namespace corvane {

// The call being taken. Only the marker of a meeting in the room is needed by the stored record
// so far; every rule that asks "is this a room" compares a bundle identifier with it exactly.
struct OngoingCall {
    static constexpr std::string_view inPersonAppId = "com.corvane.in-person";
};

}  // namespace corvane
