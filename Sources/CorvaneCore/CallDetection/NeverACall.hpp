#pragma once

#include <string_view>

namespace corvane {

// Applications that hold the microphone and play sound without ever being a call: this program,
// speech and assistant services, dictation tools, screen recorders, audio workstations and audio
// routers. Fixed; no setting changes it.
struct NeverACall {
    // Whether `appId` (any letter case) is an entry or lies below one in the dotted naming tree:
    // "com.corvane.app" matches "com.corvane", "com.apple.Siri2" does not match "com.apple.Siri".
    static bool matches(std::string_view appId);
};

}  // namespace corvane
