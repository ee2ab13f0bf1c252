#pragma once

#include <string_view>

namespace corvane {

class DefaultsStore;

// Whether the person wants the other side's voices told apart on a call.
class CallVoiceModel {
public:
    static constexpr std::string_view kSwitchKey = "meetings.voices.enabled";

    CallVoiceModel() = delete;

    // `meetings.voices.enabled` when it holds a Boolean, otherwise on.
    static bool isSwitchedOn(const DefaultsStore& settings);
};

}  // namespace corvane
