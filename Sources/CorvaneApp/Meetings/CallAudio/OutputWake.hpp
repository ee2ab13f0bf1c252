#pragma once

#include <future>
#include <string>

#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

// Wakes a Bluetooth default output before the call's sound is heard, with a short stream of
// silence; any other output is left alone. The line it gives is for the meetings log.
struct OutputWake {
    static constexpr double kSeconds = 0.3;
    // Reads the default output on the calling (main) thread; plays, when it must, on a thread of
    // its own. Never fails: a failure is the line.
    static std::future<std::string> wakeIfBluetooth(AudioOutputs& devices);
};

}  // namespace corvane
