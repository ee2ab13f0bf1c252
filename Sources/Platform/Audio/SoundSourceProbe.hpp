#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace corvane::probes {

// Whether the sound server `server` (none: the environment's) lists at least one input that is no
// output's monitor within `timeout`, asked on a short connection of its own: the microphone
// permission's probe, synchronous and bounded, called off the main thread.
bool soundSourceReachable(const std::optional<std::string>& server, std::chrono::milliseconds timeout);

}  // namespace corvane::probes
